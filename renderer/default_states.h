#pragma once
// The render states the application keeps for its 2D and GUI drawing, made
// in one place for the device layer (D3D10App), the tests' renderers and the
// benchmarks. Made in the order the device layer makes them, on a renderer
// with empty state tables: cullNone is then rasterizer state 0, the
// renderer's fallback.

#include "renderer/renderer.h"

struct DefaultStates {
    SamplerStateID linearClamp = ID_NONE;  // linear filter, clamped, anisotropy up to 16
    BlendStateID blendSrcAlpha = ID_NONE;  // source alpha over the target
    DepthStateID noDepthTest = ID_NONE;    // no depth test, no depth write
    DepthStateID noDepthWrite = ID_NONE;   // depth test less-equal, no depth write
    RasterizerStateID cullNone = ID_NONE, cullBack = ID_NONE, cullFront = ID_NONE;
};

DefaultStates addDefaultStates(Renderer* renderer);
