#include "gui/waiter_click.h"

const vec4 UNBOUND_COLOR = {0.1f, 0.1f, 0.1f, 1};
const vec4 REBOUND_COLOR = {0.5f, 0.1f, 1, 1};

bool waiterMouseButton(PushButton* button, bool& waiting, int px, int py, MouseButton mouseButton, bool pressed) {
    if (pressed == button->pushed) return false;
    if (mouseButton != MOUSE_LEFT) return true;
    if (pressed) {
        button->pushed = true;
        button->capturing = true;
        return true;
    }
    if (button->containsPoint(px, py)) {
        // The wait holds the capture until its input arrives.
        if (button->listener != nullptr) button->listener->onButtonClicked(button);
        waiting = true;
    } else {
        // No wait started: let go, or the dialog would keep handing this
        // button every later press.
        button->capturing = false;
    }
    button->pushed = false;
    return true;
}

bool waiterKeyboardStart(PushButton* button, bool& waiting, unsigned int key, bool pressed) {
    if (key != VK_RETURN && key != VK_SPACE) return false;
    if (button->pushed && !pressed) {
        if (button->listener != nullptr) button->listener->onButtonClicked(button);
        waiting = true;
    }
    button->pushed = pressed;
    return true;
}

void endWait(PushButton* button, bool& waiting, const vec4& newColor) {
    button->color = newColor;
    waiting = false;
    button->capturing = false;
}
