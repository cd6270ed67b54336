// Sampler, blend, depth-stencil and rasterizer states: made once from a few
// parameters, selected by handle. The blend factors, operations, comparison
// functions, stencil operations, cull and fill modes are the device's own
// values and pass through unchanged.
//
// Rasterizer ID_NONE binds rasterizer state 0, not the device default: the
// device layer makes state 0 (no culling, solid) before anything is drawn.

#include "host/app_services.h"
#include "renderer/direct3d10_renderer.h"

namespace {

struct FilterMode {
    UINT filter;
    bool anisotropic;  // takes the caller's maxAniso
    bool allLevels;    // samples below the top level
};
const FilterMode filterModes[] = {
    {D3D10_FILTER_MIN_MAG_MIP_POINT, false, false},         // FILTER_NEAREST
    {D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, false, false},  // FILTER_LINEAR
    {D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, false, true},   // FILTER_BILINEAR
    {D3D10_FILTER_MIN_MAG_MIP_LINEAR, false, true},         // FILTER_TRILINEAR
    {D3D10_FILTER_ANISOTROPIC, true, true},                 // FILTER_BILINEAR_ANISOTROPIC
    {D3D10_FILTER_ANISOTROPIC, true, true},                 // FILTER_TRILINEAR_ANISOTROPIC
};

// The comparison form of a filter is the same filter with this bit.
constexpr UINT COMPARISON_FILTER_BIT = 0x80;

UINT addressMode(AddressMode mode) {
    return mode == ADDRESS_WRAP ? D3D10_TEXTURE_ADDRESS_WRAP : D3D10_TEXTURE_ADDRESS_CLAMP;
}

}  // namespace

SamplerStateID Direct3D10Renderer::addSamplerState(Filter filter, AddressMode s, AddressMode t, AddressMode r,
                                                   float lodBias, unsigned maxAniso, int compareFunc) {
    const FilterMode& mode = filterModes[filter];
    D3D10_SAMPLER_DESC desc = {};
    desc.Filter = mode.filter | (compareFunc != 0 ? COMPARISON_FILTER_BIT : 0);
    desc.AddressU = addressMode(s);
    desc.AddressV = addressMode(t);
    desc.AddressW = addressMode(r);
    desc.MipLODBias = lodBias;
    desc.MaxAnisotropy = mode.anisotropic ? maxAniso : 1;
    desc.ComparisonFunc = UINT(compareFunc);
    desc.MinLOD = 0;
    desc.MaxLOD = mode.allLevels ? D3D10_FLOAT32_MAX : 0;

    ID3D10SamplerState* state = nullptr;
    if (FAILED(device->CreateSamplerState(&desc, &state))) {
        errorMessage("Couldn't create samplerstate");
        return ID_NONE;
    }
    return SamplerStateID(samplerStates.add(state));
}

BlendStateID Direct3D10Renderer::addBlendState(int srcFactor, int destFactor, int blendMode, unsigned mask) {
    D3D10_BLEND_DESC desc = {};
    desc.AlphaToCoverageEnable = FALSE;
    // One for the source and zero for the destination replaces the target:
    // no blending needed.
    desc.BlendEnable[0] = !(srcFactor == BLEND_ONE && destFactor == BLEND_ZERO);
    desc.SrcBlend = desc.SrcBlendAlpha = UINT(srcFactor);
    desc.DestBlend = desc.DestBlendAlpha = UINT(destFactor);
    desc.BlendOp = desc.BlendOpAlpha = UINT(blendMode);
    // Targets 1 to 7 keep blending off and get no colour writes.
    desc.RenderTargetWriteMask[0] = UINT8(mask & 0xFF);

    ID3D10BlendState* state = nullptr;
    if (FAILED(device->CreateBlendState(&desc, &state))) {
        errorMessage("Couldn't create blendstate");
        return ID_NONE;
    }
    return BlendStateID(blendStates.add(state));
}

DepthStateID Direct3D10Renderer::addDepthState(bool depthTest, bool depthWrite, int depthFunc, bool stencilTest,
                                               uint8_t stencilMask, int stencilFunc, int stencilFail, int depthFail,
                                               int stencilPass) {
    D3D10_DEPTH_STENCIL_DESC desc = {};
    desc.DepthEnable = depthTest;
    desc.DepthWriteMask = depthWrite ? D3D10_DEPTH_WRITE_MASK_ALL : D3D10_DEPTH_WRITE_MASK_ZERO;
    desc.DepthFunc = UINT(depthFunc);
    desc.StencilEnable = stencilTest;
    desc.StencilReadMask = stencilMask;
    desc.StencilWriteMask = stencilMask;
    desc.FrontFace = {UINT(stencilFail), UINT(depthFail), UINT(stencilPass), UINT(stencilFunc)};
    desc.BackFace = desc.FrontFace;

    ID3D10DepthStencilState* state = nullptr;
    if (FAILED(device->CreateDepthStencilState(&desc, &state))) {
        errorMessage("Couldn't create depthstate");
        return ID_NONE;
    }
    return DepthStateID(depthStates.add(state));
}

RasterizerStateID Direct3D10Renderer::addRasterizerState(int cullMode, int fillMode, bool multiSample, bool scissor) {
    D3D10_RASTERIZER_DESC desc = {};
    desc.FillMode = UINT(fillMode);
    desc.CullMode = UINT(cullMode);
    desc.FrontCounterClockwise = FALSE;  // clockwise front faces
    desc.DepthBias = 0;
    desc.DepthBiasClamp = 0.0f;
    desc.SlopeScaledDepthBias = 0.0f;
    desc.DepthClipEnable = TRUE;
    desc.ScissorEnable = scissor;
    desc.MultisampleEnable = multiSample;
    desc.AntialiasedLineEnable = FALSE;

    ID3D10RasterizerState* state = nullptr;
    if (FAILED(device->CreateRasterizerState(&desc, &state))) {
        errorMessage("Couldn't create rasterizerstate");
        return ID_NONE;
    }
    return RasterizerStateID(rasterizerStates.add(state));
}

void Direct3D10Renderer::bindBlendState(BlendStateID blendState, unsigned sampleMask) {
    if (blendState == currentBlendState && sampleMask == currentSampleMask) return;
    const FLOAT blendFactor[4] = {0, 0, 0, 0};
    device->OMSetBlendState(blendState < 0 ? nullptr : blendStates[blendState], blendFactor, sampleMask);
    currentBlendState = blendState;
    currentSampleMask = sampleMask;
}

void Direct3D10Renderer::bindDepthState(DepthStateID depthState, unsigned stencilRef) {
    if (depthState == currentDepthState && stencilRef == currentStencilRef) return;
    device->OMSetDepthStencilState(depthState < 0 ? nullptr : depthStates[depthState], stencilRef);
    currentDepthState = depthState;
    currentStencilRef = stencilRef;
}

void Direct3D10Renderer::bindRasterizerState(RasterizerStateID rasterizerState) {
    if (rasterizerState == currentRasterizerState) return;
    RasterizerStateID bound = rasterizerState < 0 ? 0 : rasterizerState;
    // Before state 0 exists (the device layer makes it first) nothing can be read.
    device->RSSetState(unsigned(bound) < rasterizerStates.count ? rasterizerStates[bound] : nullptr);
    currentRasterizerState = rasterizerState;
}
