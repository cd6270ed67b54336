#pragma once
// KeyWaiterButton: rebinds a key. Clicked (or Enter/Space on it), it shows
// "<Press key>" and the next key event of any kind, press or release, becomes
// the binding: Escape cancels, Delete clears a set binding to 0, any other
// key (and Delete on a binding already 0) is bound. The caption names the
// action; the colour shows the binding's state.

#include "gui/push_button.h"

class KeyWaiterButton : public PushButton {
public:
    // Dark grey when the binding is 0 (unbound).
    KeyWaiterButton(float x, float y, float width, float height, const char* caption, int* targetKey);

    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
              DepthStateID depth) override;

    int* targetKey;  // the application's binding; 0 = unbound
    bool waiting;
};
