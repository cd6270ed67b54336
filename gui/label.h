#pragma once
// Label: one line of fitted text. Constructed disabled, so it never receives
// mouse input or the Tab focus.

#include "gui/widget.h"

class Label : public Widget {
public:
    Label(float x, float y, float width, float height, const char* caption);
    ~Label() override;

    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    // Replaces the text with a copy of `caption`.
    void setText(const char* caption);

    char* text;  // owned copy of the caption
};
