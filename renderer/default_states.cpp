/*
 * Creates a fixed set of sampler, blend, depth and rasterizer states through the given renderer
 * and returns their handles by value. No result is checked here, so a caller that cares about a
 * failed state must test the handles itself.
 */
#include "renderer/default_states.h"

namespace {

const unsigned MAX_ANISOTROPY = 16;
const uint8_t STENCIL_MASK_ALL = 0xFF;

}  // namespace

DefaultStates addDefaultStates(Renderer* renderer) {
    DefaultStates s;
    s.linearClamp = renderer->addSamplerState(FILTER_LINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0,
                                              MAX_ANISOTROPY, COMPARE_NONE);
    s.blendSrcAlpha =
        renderer->addBlendState(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA, BLENDMODE_ADD, COLOR_MASK_ALL);
    s.noDepthTest = renderer->addDepthState(false, false, COMPARE_LEQUAL, false, STENCIL_MASK_ALL, COMPARE_ALWAYS,
                                            STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP);
    s.noDepthWrite = renderer->addDepthState(true, false, COMPARE_LEQUAL, false, STENCIL_MASK_ALL, COMPARE_ALWAYS,
                                             STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP);
    // Keep this ahead of the other two rasterizer calls, because the fallback role depends on
    // creation order.
    s.cullNone = renderer->addRasterizerState(CULL_NONE, FILL_SOLID, true, false);
    s.cullBack = renderer->addRasterizerState(CULL_BACK, FILL_SOLID, true, false);
    s.cullFront = renderer->addRasterizerState(CULL_FRONT, FILL_SOLID, true, false);
    return s;
}
