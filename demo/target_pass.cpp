/*
 * Sets up and draws one triangle with fixed rasterizer and depth states, which makeStates creates
 * once and begin selects for each pass. makeStates must come first, since the other methods use
 * the renderer it stores.
 */
#include "demo/target_pass.h"

namespace {

constexpr uint8_t ALL_STENCIL_BITS = 0xFF;

}  // namespace

bool TargetPass::makeStates(Renderer* owner) {
    renderer = owner;
    cullNone = renderer->addRasterizerState(CULL_NONE, FILL_SOLID, false, false);
    noDepthTest = renderer->addDepthState(false, false, COMPARE_LEQUAL, false, ALL_STENCIL_BITS, COMPARE_ALWAYS,
                                          STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP);
    // Both states must exist; one failure alone makes the result false.
    return cullNone != ID_NONE && noDepthTest != ID_NONE;
}

void TargetPass::begin(TextureID target, ShaderID shader) {
    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    renderer->reset(RESET_ALL);
    renderer->setShader(shader);
    renderer->setRasterizerState(cullNone);
    renderer->setDepthState(noDepthTest, 0);
}

void TargetPass::draw() {
    renderer->apply();
    renderer->drawArrays(PRIM_TRIANGLES, 0, 3);
}
