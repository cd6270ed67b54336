#include "gui/key_waiter_button.h"

#include "gui/waiter_click.h"
#include "gui/widget_drawing.h"
#include "host/key_names.h"

#include <cstdio>

namespace {

// The caption's share of the button's height; the key's name has the rest.
const float CAPTION_SHARE = 0.55f;

}  // namespace

const char* boundKeyName(int key, char* buffer, size_t size) {
    if (key == 0) return "none";
    if (const char* name = virtualKeyName(UINT(key))) return name;
    std::snprintf(buffer, size, "#%d", key);
    return buffer;
}

KeyWaiterButton::KeyWaiterButton(float left, float top, float w, float h, const char* caption, int* binding)
    : PushButton(left, top, w, h, caption), targetKey(binding), waiting(false), guard(nullptr) {
    if (*targetKey == 0) color = UNBOUND_COLOR;
}

bool KeyWaiterButton::onMouseButton(int px, int py, MouseButton button, bool pressed) {
    return waiterMouseButton(this, waiting, px, py, button, pressed);
}

bool KeyWaiterButton::onKey(unsigned int key, bool pressed) {
    if (!waiting) return waiterKeyboardStart(this, waiting, key, pressed);
    // Only a press ends the wait. The release of a key that acted before the
    // wait saw it (a press the application took) would otherwise bind it.
    if (!pressed) return true;
    // Escape cancels, so it can never be bound; Enter and Space can.
    if (key == VK_ESCAPE) {
        endWait(this, waiting, color);  // binding and colour as they were
        return true;
    }
    int newKey = key == VK_DELETE && *targetKey != 0 ? 0 : int(key);
    if (newKey != *targetKey && guard != nullptr && !guard->acceptBinding(this, newKey)) {
        endWait(this, waiting, color);
    } else {
        *targetKey = newKey;
        endWait(this, waiting, newKey == 0 ? UNBOUND_COLOR : REBOUND_COLOR);
    }
    return true;
}

void KeyWaiterButton::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                           DepthStateID depth) {
    if (waiting) {
        drawButton(renderer, "<Press key>", font, sampler, blend, depth);
        return;
    }
    drawButton(renderer, "", font, sampler, blend, depth);  // fill and outline

    char number[16];
    const char* keyName = boundKeyName(*targetKey, number, sizeof(number));
    struct Line {
        const char* text;
        float top, height;
    } lines[] = {
        {text, y, height * CAPTION_SHARE},
        {keyName, y + height * CAPTION_SHARE, height * (1 - CAPTION_SHARE)},
    };
    for (const Line& line : lines) {
        float textWidth = renderer->getTextWidth(font, line.text);
        float charWidth = fitCharWidth(TEXT_ASPECT * line.height, width - 4, textWidth);
        float left = x + (width - textWidth * charWidth) / 2;
        renderer->drawText(font, line.text, left, line.top, charWidth, line.height, sampler, blend, depth);
    }
}
