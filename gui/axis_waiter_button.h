#pragma once
// AxisWaiterButton: rebinds a joystick axis. While waiting ("<Push stick>")
// the first axis pushed beyond half its travel is bound, inverted when pushed
// negative; a press of Delete unbinds (-1, not inverted). Other keys pass on,
// so Escape reaches the dialog.

#include "gui/push_button.h"

class AxisWaiterButton : public PushButton {
public:
    // Dark grey when the axis binding is negative (unbound).
    AxisWaiterButton(float x, float y, float width, float height, const char* caption, int* targetAxis,
                     bool* targetInvert);

    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    bool onJoystickAxis(int axis, float value) override;
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    int* targetAxis;     // the application's axis binding; -1 = unbound
    bool* targetInvert;  // its invert flag
    bool waiting;
};
