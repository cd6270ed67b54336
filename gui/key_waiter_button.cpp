#include "gui/key_waiter_button.h"

#include "gui/waiter_click.h"

KeyWaiterButton::KeyWaiterButton(float left, float top, float w, float h, const char* caption, int* binding)
    : PushButton(left, top, w, h, caption), targetKey(binding), waiting(false) {
    if (*targetKey == 0) color = UNBOUND_COLOR;
}

bool KeyWaiterButton::onMouseButton(int px, int py, MouseButton button, bool pressed) {
    return waiterMouseButton(this, waiting, px, py, button, pressed);
}

bool KeyWaiterButton::onKey(unsigned int key, bool pressed) {
    if (!waiting) return waiterKeyboardStart(this, waiting, key, pressed);
    // The first key event of any kind ends the wait. Escape cancels, so it
    // can never be bound; Enter and Space can.
    if (key == KEY_ESCAPE) {
        endWait(this, waiting, color);  // binding and colour as they were
    } else if (key == KEY_DELETE && *targetKey != 0) {
        *targetKey = 0;
        endWait(this, waiting, UNBOUND_COLOR);
    } else {
        *targetKey = int(key);
        endWait(this, waiting, REBOUND_COLOR);
    }
    return true;
}

void KeyWaiterButton::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                           DepthStateID depth) {
    drawButton(renderer, waiting ? "<Press key>" : text, font, sampler, blend, depth);
}
