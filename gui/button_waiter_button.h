#pragma once
// ButtonWaiterButton: rebinds a joystick button. While waiting
// ("<Press button>") the first joystick-button event, press or release, is
// bound; a press of Delete unbinds (-1). Other keys pass on, so Escape reaches
// the dialog. It keeps the push-button colour whatever the binding.

#include "gui/push_button.h"

class ButtonWaiterButton : public PushButton {
public:
    ButtonWaiterButton(float x, float y, float width, float height, const char* caption, int* targetButton);

    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    bool onJoystickButton(int button, bool pressed) override;
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    int* targetButton;  // the application's button binding; -1 = unbound
    bool waiting;
};
