/*
 * Turns a press and its matching release, by mouse or by Enter/Space, into one listener call, and
 * draws the button. Both input paths share `pushed`, so a mouse press is refused while a key holds
 * the button down.
 */
#include "gui/push_button.h"

#include "gui/widget_drawing.h"

#include <cstdlib>
#include <cstring>

PushButton::PushButton(float left, float top, float w, float h, const char* caption)
    : Widget(left, top, w, h), text(strdup(caption)), listener(nullptr), pushed(false) {
    color = vec4{0.5f, 0.75f, 1, 1};
}

PushButton::~PushButton() { free(text); }

void PushButton::click() {
    if (listener != nullptr) listener->onButtonClicked(this);
}

bool PushButton::onMouseButton(int px, int py, MouseButton button, bool pressed) {
    // A release without a press, or a second press, is not consumed.
    if (pressed == pushed) return false;
    if (button != MOUSE_LEFT) return true;
    if (pressed) {
        pushed = true;
        capturing = true;
        return true;
    }
    // A release outside the button cancels the click.
    if (containsPoint(px, py)) click();
    // Cleared after the click: the listener still sees `pushed` and `capturing` set, and must not
    // delete the button while it runs.
    pushed = false;
    capturing = false;
    return true;
}

bool PushButton::onKey(unsigned int key, bool pressed) {
    if (key != VK_RETURN && key != VK_SPACE) return false;
    // A repeated press leaves `pushed` true and clicks nothing; a release without a press is
    // consumed but clicks nothing either.
    if (pushed && !pressed) click();
    pushed = pressed;
    return true;
}

void PushButton::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    drawButton(renderer, text, font, sampler, blend, depth);
}

void PushButton::drawButton(Renderer* renderer, const char* caption, FontID font, SamplerStateID sampler,
                            BlendStateID blend, DepthStateID depth) {
    vec4 fill = color;
    if (pushed) {
        fill.x *= 0.5f;
        fill.y *= 0.5f;
        fill.z *= 0.5f;
    }
    drawFill(renderer, x, y, width, height, fill, blend, depth);
    drawOutline(renderer, x, y, x + width, y + height, 2, depth);

    float textWidth = renderer->getTextWidth(font, caption);
    float charWidth = fitCharWidth(TEXT_ASPECT * height, width, textWidth);
    // Centres the fitted text: with width 200, height 40 and text width 4, charWidth is 30, the
    // text covers 120 and starts at x + 40.
    float left = x + (width - textWidth * charWidth) / 2;
    renderer->drawText(font, caption, left, y, charWidth, height, sampler, blend, depth);
}
