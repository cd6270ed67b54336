#pragma once
// Immutable state objects: sampler, blend (the Direct3D 10.0 form),
// depth-stencil and rasterizer states. Creation checks the description and
// turns it into the values the draw applies; binding a null state means the
// Direct3D default of that kind.

#include "gpu/resource.h"

class ID3D10SamplerState : public ID3D10DeviceChild {
public:
    virtual void GetDesc(D3D10_SAMPLER_DESC* desc) = 0;
};

class ID3D10BlendState : public ID3D10DeviceChild {
public:
    virtual void GetDesc(D3D10_BLEND_DESC* desc) = 0;
};

class ID3D10DepthStencilState : public ID3D10DeviceChild {
public:
    virtual void GetDesc(D3D10_DEPTH_STENCIL_DESC* desc) = 0;
};

class ID3D10RasterizerState : public ID3D10DeviceChild {
public:
    virtual void GetDesc(D3D10_RASTERIZER_DESC* desc) = 0;
};

// The Direct3D default sampler (trilinear, clamped, no comparison), which
// slots bound to null sample with.
D3D10_SAMPLER_DESC defaultSamplerDesc();
