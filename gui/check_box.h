#pragma once
// CheckBox: a flag that toggles on a left press (not on the release) or on a
// press of Enter or Space, and tells its listener each time. It never
// captures the mouse.

#include "gui/widget.h"

class CheckBox : public Widget {
public:
    CheckBox(float x, float y, float width, float height, const char* caption, bool checked);
    ~CheckBox() override;

    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    // Box of side 0.6 x height at the left, caption from 0.7 x height; no
    // background. Creates checkTexture on first use.
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    char* text;  // owned copy of the caption
    CheckBoxListener* listener;
    bool checked;

private:
    void toggle();
};

// The 16 x 16 grey check-mark bitmap, rows top to bottom (0xFF white).
extern const unsigned char CHECK_MARK_BITMAP[16 * 16];
