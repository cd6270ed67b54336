/*
 * Draws one line of text from a heap copy the label owns, narrowing the characters when the line
 * would overrun the box.
 */
#include "gui/label.h"

#include "gui/widget_drawing.h"

#include <cstdlib>
#include <cstring>

Label::Label(float left, float top, float w, float h, const char* caption)
    : Widget(left, top, w, h), text(strdup(caption)) {
    enabled = false;
}

Label::~Label() { free(text); }

void Label::setText(const char* caption) {
    // Copied before the old text is freed, so `caption` may point into `text` itself.
    char* copy = strdup(caption);
    free(text);
    text = copy;
}

void Label::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    float charWidth = fitCharWidth(TEXT_ASPECT * height, width, renderer->getTextWidth(font, text));
    renderer->drawText(font, text, x, y, charWidth, height, sampler, blend, depth);
}
