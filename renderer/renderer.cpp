#include "renderer/renderer.h"

#include <cstdlib>

Renderer::Renderer() : nMRTs(1), viewportWidth(0), viewportHeight(0), textVertices(nullptr), textVertexCapacity(0) {
    // The cache gets its real starting values from initStateCache, which the
    // backend's constructor calls; until then it holds the same values, so
    // that nothing is ever read uninitialised.
    currentShader = selectedShader = ID_NONE;
    currentVertexFormat = selectedVertexFormat = ID_NONE;
    for (int i = 0; i < MAX_VERTEX_STREAMS; i++) {
        currentVertexBuffers[i] = selectedVertexBuffers[i] = ID_NONE;
        currentOffsets[i] = selectedOffsets[i] = 0;
    }
    currentIndexBuffer = selectedIndexBuffer = ID_NONE;
    currentDepthState = selectedDepthState = ID_NONE;
    currentStencilRef = selectedStencilRef = 0;
    currentBlendState = selectedBlendState = ID_NONE;
    currentSampleMask = selectedSampleMask = 0xFFFFFFFF;
    currentRasterizerState = selectedRasterizerState = ID_NONE;
    for (int i = 0; i < MAX_RENDER_TARGETS; i++) {
        currentColorRT[i] = ID_NONE;
        currentColorRTSlice[i] = -1;
    }
    currentColorRT[0] = ID_MAIN;
    currentDepthRT = ID_MAIN;
    currentDepthSlice = -1;
}

// The tables free their storage as members, from the rasterizer states back
// to the textures; the backend has released the objects in them already.
Renderer::~Renderer() { std::free(textVertices); }

void Renderer::initStateCache() {
    currentShader = ID_NONE;
    currentVertexFormat = ID_NONE;
    currentIndexBuffer = ID_NONE;
    currentDepthState = ID_NONE;
    currentBlendState = ID_NONE;
    currentRasterizerState = ID_NONE;
    for (int i = 0; i < MAX_VERTEX_STREAMS; i++) {
        currentVertexBuffers[i] = ID_NONE;
        currentOffsets[i] = 0;
    }
    currentStencilRef = 0;
    currentSampleMask = 0xFFFFFFFF;

    currentColorRT[0] = ID_MAIN;
    currentColorRTSlice[0] = -1;
    for (int i = 1; i < nMRTs; i++) {
        currentColorRT[i] = ID_NONE;
        currentColorRTSlice[i] = -1;
    }
    currentDepthRT = ID_MAIN;
    currentDepthSlice = -1;

    reset(RESET_ALL);  // through the virtual table: the backend resets its slots too
}

void Renderer::reset(unsigned flags) {
    if (flags & RESET_SHADER) selectedShader = ID_NONE;
    if (flags & RESET_VERTEX_FORMAT) selectedVertexFormat = ID_NONE;
    if (flags & RESET_VERTEX_BUFFERS) {
        for (int i = 0; i < MAX_VERTEX_STREAMS; i++) {
            selectedVertexBuffers[i] = ID_NONE;
            selectedOffsets[i] = 0;
        }
    }
    if (flags & RESET_INDEX_BUFFER) selectedIndexBuffer = ID_NONE;
    if (flags & RESET_DEPTH_STATE) {
        selectedDepthState = ID_NONE;
        selectedStencilRef = 0;
    }
    if (flags & RESET_BLEND_STATE) {
        selectedBlendState = ID_NONE;
        selectedSampleMask = 0xFFFFFFFF;
    }
    if (flags & RESET_RASTERIZER_STATE) selectedRasterizerState = ID_NONE;
}

void Renderer::apply() {
    if (selectedShader != ID_KEEP) {
        bindShader(selectedShader);
        commitConstants();
    }
    commitTextures();
    commitSamplerStates();

    // Before the buffers: each stream's stride comes from the current format.
    bindVertexFormat(selectedVertexFormat);
    for (int i = 0; i < MAX_VERTEX_STREAMS; i++) {
        if (selectedVertexBuffers[i] != ID_KEEP) bindVertexBuffer(i, selectedVertexBuffers[i], selectedOffsets[i]);
    }
    if (selectedIndexBuffer != ID_KEEP) bindIndexBuffer(selectedIndexBuffer);
    if (selectedDepthState != ID_KEEP) bindDepthState(selectedDepthState, selectedStencilRef);
    if (selectedBlendState != ID_KEEP) bindBlendState(selectedBlendState, selectedSampleMask);
    if (selectedRasterizerState != ID_KEEP) bindRasterizerState(selectedRasterizerState);
}
