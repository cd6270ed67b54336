#pragma once
// The OpenGL side of the state objects: the OpenGL values each description
// turns into, and the defaults a null binding stands for.

#include "gpu/states.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"

class GLSamplerState final : public ID3D10SamplerState, public GLDeviceChild {
public:
    GLSamplerState(GLDevice* device, const D3D10_SAMPLER_DESC& desc);
    ~GLSamplerState() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void GetDesc(D3D10_SAMPLER_DESC* out) override { *out = desc; }

    const D3D10_SAMPLER_DESC desc;
    GLuint name = 0;
};

// The OpenGL values of a blend state (one set of factors, per-target
// enables and write masks).
struct BlendValues {
    bool alphaToCoverage;
    bool enable[8];
    GLenum srcColor, dstColor, opColor;
    GLenum srcAlpha, dstAlpha, opAlpha;
    UINT8 writeMask[8];
};

struct StencilFaceValues {
    GLenum fail, depthFail, pass, func;
};

struct DepthStencilValues {
    bool depthTest;
    bool depthWrite;
    GLenum depthFunc;
    bool stencilTest;
    GLuint readMask, writeMask;
    StencilFaceValues front, back;
};

struct RasterizerValues {
    GLenum polygonMode;
    bool cull;
    GLenum cullFace;
    bool frontCounterClockwise;
    float depthBias, slopeScaledDepthBias;
    bool depthClip;
    bool scissor;
    bool multisample;
    bool antialiasedLines;
};

// The values a null binding stands for (Direct3D's defaults).
BlendValues defaultBlendValues();
DepthStencilValues defaultDepthStencilValues();
RasterizerValues defaultRasterizerValues();

class GLBlendState final : public ID3D10BlendState, public GLDeviceChild {
public:
    GLBlendState(GLDevice* device, const D3D10_BLEND_DESC& desc, const BlendValues& values);
    ~GLBlendState() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void GetDesc(D3D10_BLEND_DESC* out) override { *out = desc; }
    const D3D10_BLEND_DESC desc;
    const BlendValues values;
};

class GLDepthStencilState final : public ID3D10DepthStencilState, public GLDeviceChild {
public:
    GLDepthStencilState(GLDevice* device, const D3D10_DEPTH_STENCIL_DESC& desc, const DepthStencilValues& values);
    ~GLDepthStencilState() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void GetDesc(D3D10_DEPTH_STENCIL_DESC* out) override { *out = desc; }
    const D3D10_DEPTH_STENCIL_DESC desc;
    const DepthStencilValues values;
};

class GLRasterizerState final : public ID3D10RasterizerState, public GLDeviceChild {
public:
    GLRasterizerState(GLDevice* device, const D3D10_RASTERIZER_DESC& desc, const RasterizerValues& values);
    ~GLRasterizerState() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void GetDesc(D3D10_RASTERIZER_DESC* out) override { *out = desc; }
    const D3D10_RASTERIZER_DESC desc;
    const RasterizerValues values;
};

HRESULT createGLSamplerState(GLDevice* device, const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state);
HRESULT createGLBlendState(GLDevice* device, const D3D10_BLEND_DESC* desc, ID3D10BlendState** state);
HRESULT createGLDepthStencilState(GLDevice* device, const D3D10_DEPTH_STENCIL_DESC* desc,
                                  ID3D10DepthStencilState** state);
HRESULT createGLRasterizerState(GLDevice* device, const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state);

// Makes the OpenGL sampler object of a checked description.
GLuint makeGLSampler(const D3D10_SAMPLER_DESC& desc, bool anisotropySupported);

// The OpenGL comparison of a Direct3D one (1 never ... 8 always);
// GL_INVALID_ENUM, the "not valid" of every state mapping, when the value is
// out of range.
GLenum glComparison(UINT func);
