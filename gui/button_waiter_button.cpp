#include "gui/button_waiter_button.h"

#include "gui/waiter_click.h"

ButtonWaiterButton::ButtonWaiterButton(float left, float top, float w, float h, const char* caption, int* buttonBinding)
    : PushButton(left, top, w, h, caption), targetButton(buttonBinding), waiting(false) {}

bool ButtonWaiterButton::onMouseButton(int px, int py, MouseButton button, bool pressed) {
    return waiterMouseButton(this, waiting, px, py, button, pressed);
}

bool ButtonWaiterButton::onKey(unsigned int key, bool pressed) {
    if (!waiting) return waiterKeyboardStart(this, waiting, key, pressed);
    // Only a press of Delete is taken; everything else (Escape included)
    // goes on to the dialog and the wait continues.
    if (key != VK_DELETE || !pressed) return false;
    *targetButton = -1;
    endWait(this, waiting, UNBOUND_COLOR);
    return true;
}

bool ButtonWaiterButton::onJoystickButton(int button, bool /*pressed*/) {
    // The first event, press or release, is taken.
    if (!waiting) return false;
    *targetButton = button;
    endWait(this, waiting, REBOUND_COLOR);
    return true;
}

void ButtonWaiterButton::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                              DepthStateID depth) {
    drawButton(renderer, waiting ? "<Press button>" : text, font, sampler, blend, depth);
}
