#include "gui/axis_waiter_button.h"

#include "gui/waiter_click.h"

#include <cmath>

namespace {

// An axis must travel beyond half its range to be taken.
const float AXIS_THRESHOLD = 0.5f;

}  // namespace

AxisWaiterButton::AxisWaiterButton(float left, float top, float w, float h, const char* caption, int* axisBinding,
                                   bool* invertBinding)
    : PushButton(left, top, w, h, caption), targetAxis(axisBinding), targetInvert(invertBinding), waiting(false) {
    if (*targetAxis < 0) color = UNBOUND_COLOR;
}

bool AxisWaiterButton::onMouseButton(int px, int py, MouseButton button, bool pressed) {
    return waiterMouseButton(this, waiting, px, py, button, pressed);
}

bool AxisWaiterButton::onKey(unsigned int key, bool pressed) {
    if (!waiting) return waiterKeyboardStart(this, waiting, key, pressed);
    // Only a press of Delete is taken; everything else (Escape included)
    // goes on to the dialog and the wait continues.
    if (key != VK_DELETE || !pressed) return false;
    *targetAxis = -1;
    *targetInvert = false;
    endWait(this, waiting, UNBOUND_COLOR);
    return true;
}

bool AxisWaiterButton::onJoystickAxis(int axis, float value) {
    if (!waiting || !(std::fabs(value) > AXIS_THRESHOLD)) return false;
    *targetAxis = axis;
    *targetInvert = value < 0;
    endWait(this, waiting, REBOUND_COLOR);
    return true;
}

void AxisWaiterButton::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                            DepthStateID depth) {
    drawButton(renderer, waiting ? "<Push stick>" : text, font, sampler, blend, depth);
}
