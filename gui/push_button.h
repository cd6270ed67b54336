#pragma once
// PushButton: reports a completed click to its listener.
//
// Mouse (left button only; press and release must alternate):
//   event                    pushed    capturing  result
//   press, not pushed        true      true       true
//   release, pushed          false     false      true; clicks if the pointer is inside
//   press while pushed,
//   release while not        unchanged unchanged  false
//   other button, alternating unchanged unchanged true
// Keys Enter and Space: the press shows the button pushed, the release while
// pushed clicks; capturing is never touched by keys.

#include "gui/widget.h"

class PushButton : public Widget {
public:
    PushButton(float x, float y, float width, float height, const char* caption);
    ~PushButton() override;

    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    // Draws the button with `caption` in place of its own text (the binding
    // buttons show a prompt this way).
    void drawButton(Renderer* renderer, const char* caption, FontID font, SamplerStateID sampler, BlendStateID blend,
                    DepthStateID depth);

    char* text;  // owned copy of the caption
    PushButtonListener* listener;
    bool pushed;

protected:
    // Tells the listener, if any.
    void click();
};
