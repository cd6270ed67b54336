#pragma once
// The drawing conventions every widget shares, through the renderer's
// immediate 2D operations:
//   fill     a 4-vertex strip inset by 2 on every side, in the widget's fill
//            colour with the blend state given to draw (so its alpha blends);
//   outline  a 10-vertex strip of thickness t around a box, black, no
//            blending;
//   text     fitted: character height = the box's height, top edge = the
//            box's top edge, character width 0.75 x height, reduced to
//            available width / text width when that is smaller.

#include "math/vector.h"
#include "renderer/renderer.h"

// Character width of fitted text relative to its height.
const float TEXT_ASPECT = 0.75f;

extern const vec4 BLACK;

// A 4-vertex strip in the order top-left, bottom-left, top-right,
// bottom-right. A null colour draws white.
void drawQuad(Renderer* renderer, float x0, float y0, float x1, float y1, const vec4* color, BlendStateID blend,
              DepthStateID depth);

// The standard fill of the box (x, y, width, height), inset by 2.
void drawFill(Renderer* renderer, float x, float y, float width, float height, const vec4& color, BlendStateID blend,
              DepthStateID depth);

// Outline of thickness t inside the box (x0, y0)-(x1, y1): black, unblended.
void drawOutline(Renderer* renderer, float x0, float y0, float x1, float y1, float t, DepthStateID depth);

// The smaller of charWidth and availableWidth / textWidth. A text of width 0
// (empty, or no font) keeps charWidth.
float fitCharWidth(float charWidth, float availableWidth, float textWidth);
