/*
 * Builds the boxes and frames of the widgets as triangle strips, and fits text to a width.
 */
#include "gui/widget_drawing.h"

const vec4 BLACK = {0, 0, 0, 1};

void drawQuad(Renderer* renderer, float x0, float y0, float x1, float y1, const vec4* color, BlendStateID blend,
              DepthStateID depth) {
    const vec2 quad[4] = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
    renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, quad, 4, blend, depth, color);
}

void drawFill(Renderer* renderer, float x, float y, float width, float height, const vec4& color, BlendStateID blend,
              DepthStateID depth) {
    // The inset equals the outline thickness of 2 that buttons and sliders use, so their fill ends
    // where the outline begins.
    drawQuad(renderer, x + 2, y + 2, x + width - 2, y + height - 2, &color, blend, depth);
}

void drawOutline(Renderer* renderer, float x0, float y0, float x1, float y1, float t, DepthStateID depth) {
    // Outer and inner corners alternate around the box; the first pair is repeated to close the
    // ring.
    const vec2 strip[10] = {
        {x0, y0},         {x0 + t, y0 + t}, {x1, y0},         {x1 - t, y0 + t}, {x1, y1},
        {x1 - t, y1 - t}, {x0, y1},         {x0 + t, y1 - t}, {x0, y0},         {x0 + t, y0 + t},
    };
    renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, strip, 10, ID_NONE, depth, &BLACK);
}

float fitCharWidth(float charWidth, float availableWidth, float textWidth) {
    if (textWidth <= 0) return charWidth;
    // For example, charWidth 30 with text width 10 in 200 available gives 20.
    float fitted = availableWidth / textWidth;
    return fitted < charWidth ? fitted : charWidth;
}
