/*
 * Translates Direct3D sampler, blend, depth-stencil and rasterizer descriptions into OpenGL values
 * and wraps them in state objects. Each creation function clears the result pointer, validates
 * while or before it maps, returns S_FALSE if there is nowhere to put an object, and only then
 * creates one. The mapping helpers answer invalidGL for an undefined value, and the creation
 * functions turn that into a refusal. A sampler becomes a real OpenGL object; the other three only
 * carry translated values. Each destructor has the device forget the state first.
 */
#include "gpu/gl/states.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/device.h"

namespace {

// The one "not valid" of every mapping below: GL_ZERO is 0, so it is a value
// no mapping produces.
constexpr GLenum invalidGL = GL_INVALID_ENUM;

// The bits of a filter value: linear mip, magnification and minification
// filtering, anisotropy (set with all three linear bits), comparison.
constexpr UINT FILTER_MIP_LINEAR = 0x01;
constexpr UINT FILTER_MAG_LINEAR = 0x04;
constexpr UINT FILTER_MIN_LINEAR = 0x10;
// The three linear bits (0x15) plus 0x40, so testing a single linear bit also succeeds for an
// anisotropic filter.
constexpr UINT FILTER_ANISOTROPIC = 0x55;
constexpr UINT FILTER_COMPARISON = 0x80;
constexpr UINT MAX_ANISOTROPY = 16;
constexpr UINT RENDER_TARGET_SLOTS = 8;
constexpr UINT8 WRITE_MASK_ALL = 0x0f;

// Takes the comparison bit off and looks the rest up: 0x95 is comparison plus 0x15 and passes,
// while 0x40, the anisotropic bit without the linear ones, is refused.
bool validFilter(UINT filter) {
    // clang-format off
    switch (filter & ~FILTER_COMPARISON) {
    case 0x00: case 0x01: case 0x04: case 0x05: case 0x10: case 0x11: case 0x14: case 0x15: case FILTER_ANISOTROPIC:
        return filter <= 0xff;
    default:
        return false;
    }
    // clang-format on
}

// Values outside the five modes, 0 included, give invalidGL, so a zeroed description does not pass
// as wrap.
GLenum glAddress(UINT mode) {
    switch (mode) {
    case D3D10_TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case D3D10_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3D10_TEXTURE_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3D10_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3D10_TEXTURE_ADDRESS_MIRROR_ONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return invalidGL;
    }
}

// invalidGL for values that are not blend factors; alpha factors may not name colours.
GLenum glBlendFactor(UINT factor, bool alpha) {
    switch (factor) {
    case D3D10_BLEND_ZERO: return GL_ZERO;
    case D3D10_BLEND_ONE: return GL_ONE;
    case D3D10_BLEND_SRC_COLOR: return alpha ? invalidGL : GL_SRC_COLOR;
    case D3D10_BLEND_INV_SRC_COLOR: return alpha ? invalidGL : GL_ONE_MINUS_SRC_COLOR;
    case D3D10_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case D3D10_BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3D10_BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case D3D10_BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3D10_BLEND_DEST_COLOR: return alpha ? invalidGL : GL_DST_COLOR;
    case D3D10_BLEND_INV_DEST_COLOR: return alpha ? invalidGL : GL_ONE_MINUS_DST_COLOR;
    case D3D10_BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    // Allowed for alpha too: in an alpha equation OpenGL takes the alpha component of the constant
    // colour.
    case D3D10_BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case D3D10_BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    case D3D10_BLEND_SRC1_COLOR: return alpha ? invalidGL : GL_SRC1_COLOR;
    case D3D10_BLEND_INV_SRC1_COLOR: return alpha ? invalidGL : GL_ONE_MINUS_SRC1_COLOR;
    case D3D10_BLEND_SRC1_ALPHA: return GL_SRC1_ALPHA;
    case D3D10_BLEND_INV_SRC1_ALPHA: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return invalidGL;
    }
}

GLenum glBlendOp(UINT op) {
    switch (op) {
    case D3D10_BLEND_OP_ADD: return GL_FUNC_ADD;
    case D3D10_BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3D10_BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3D10_BLEND_OP_MIN: return GL_MIN;
    case D3D10_BLEND_OP_MAX: return GL_MAX;
    default: return invalidGL;
    }
}

GLenum glStencilOp(UINT op) {
    switch (op) {
    case D3D10_STENCIL_OP_KEEP: return GL_KEEP;
    case D3D10_STENCIL_OP_ZERO: return GL_ZERO;
    case D3D10_STENCIL_OP_REPLACE: return GL_REPLACE;
    // The names cross over here: Direct3D's plain INCR and DECR wrap around, whereas OpenGL's
    // GL_INCR and GL_DECR clamp. The saturating operations therefore map to the plain OpenGL
    // names, and the plain ones to the _WRAP names.
    case D3D10_STENCIL_OP_INCR_SAT: return GL_INCR;
    case D3D10_STENCIL_OP_DECR_SAT: return GL_DECR;
    case D3D10_STENCIL_OP_INVERT: return GL_INVERT;
    case D3D10_STENCIL_OP_INCR: return GL_INCR_WRAP;
    case D3D10_STENCIL_OP_DECR: return GL_DECR_WRAP;
    default: return invalidGL;
    }
}

// Fills all four values before judging them, so `out` may hold invalidGL when the result is false
// and must then be dropped.
bool stencilFace(const D3D10_DEPTH_STENCILOP_DESC& d, StencilFaceValues& out) {
    out.fail = glStencilOp(d.StencilFailOp);
    out.depthFail = glStencilOp(d.StencilDepthFailOp);
    out.pass = glStencilOp(d.StencilPassOp);
    out.func = glComparison(d.StencilFunc);
    return out.fail != invalidGL && out.depthFail != invalidGL && out.pass != invalidGL && out.func != invalidGL;
}

}  // namespace

// The Direct3D comparison value is the index: 4 gives GL_LEQUAL. Entry 0 is a placeholder because
// the defined values run from 1 to 8, and 9 or more falls outside the table.
GLenum glComparison(UINT func) {
    static const GLenum table[] = {invalidGL,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < sizeof table / sizeof table[0] ? table[func] : invalidGL;
}

D3D10_SAMPLER_DESC defaultSamplerDesc() {
    D3D10_SAMPLER_DESC d = {};
    d.Filter = D3D10_FILTER_MIN_MAG_MIP_LINEAR;
    d.AddressU = d.AddressV = d.AddressW = D3D10_TEXTURE_ADDRESS_CLAMP;
    d.MaxAnisotropy = 16;
    d.ComparisonFunc = D3D10_COMPARISON_NEVER;
    d.BorderColor[0] = d.BorderColor[1] = d.BorderColor[2] = d.BorderColor[3] = 1.0f;
    // The widest range, so that the level of detail is not clamped.
    d.MinLOD = -D3D10_FLOAT32_MAX;
    d.MaxLOD = D3D10_FLOAT32_MAX;
    return d;
}

// Creates a sampler object that the caller owns and must delete. The description must have been
// validated, because the mapped values go to OpenGL unchecked, and the context must be current.
GLuint makeGLSampler(const D3D10_SAMPLER_DESC& d, bool anisotropySupported) {
    GLuint name = 0;
    glCreateSamplers(1, &name);
    const bool anisotropic = (d.Filter & ~FILTER_COMPARISON) == FILTER_ANISOTROPIC;
    const bool minLinear = d.Filter & FILTER_MIN_LINEAR, magLinear = d.Filter & FILTER_MAG_LINEAR,
               mipLinear = d.Filter & FILTER_MIP_LINEAR;
    // OpenGL packs the minification and mip filters into one value. Filter 0x14 has min and mag
    // linear but mip point, which gives GL_LINEAR_MIPMAP_NEAREST here and GL_LINEAR for
    // magnification.
    GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                 : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, GLint(glAddress(d.AddressU)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, GLint(glAddress(d.AddressV)));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, GLint(glAddress(d.AddressW)));
    glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, d.MinLOD);
    glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, d.MaxLOD);
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
    // Without support the parameter is not touched, as naming it would raise an error. OpenGL
    // refuses values below 1, so a MaxAnisotropy of 0 becomes 1, and filters that are not
    // anisotropic get 1, which turns it off.
    if (anisotropySupported)
        glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY,
                            anisotropic ? float(d.MaxAnisotropy ? d.MaxAnisotropy : 1) : 1.0f);
    // Without the comparison bit the new sampler keeps its initial compare mode of none, and
    // ComparisonFunc has no effect.
    if (d.Filter & FILTER_COMPARISON) {
        glSamplerParameteri(name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(name, GL_TEXTURE_COMPARE_FUNC, GLint(glComparison(d.ComparisonFunc)));
    }
    return name;
}

BlendValues defaultBlendValues() {
    BlendValues v = {};
    // One times source plus zero times destination: the source replaces what is there.
    v.srcColor = v.srcAlpha = GL_ONE;
    v.dstColor = v.dstAlpha = GL_ZERO;
    v.opColor = v.opAlpha = GL_FUNC_ADD;
    for (UINT8& mask : v.writeMask) mask = D3D10_COLOR_WRITE_ENABLE_ALL;
    return v;
}

// Depth testing with less and depth writes on, stencil off: the fields not set here stay zero from
// the initialiser.
DepthStencilValues defaultDepthStencilValues() {
    DepthStencilValues v = {};
    v.depthTest = v.depthWrite = true;
    v.depthFunc = GL_LESS;
    v.readMask = v.writeMask = 0xff;
    // Each outcome keeps the stored value and the test passes, so enabling stencil with these
    // values alone changes nothing.
    v.front = v.back = {GL_KEEP, GL_KEEP, GL_KEEP, GL_ALWAYS};
    return v;
}

// Fields not set here stay zero: no bias, no scissor test, and clockwise triangles are the front
// faces.
RasterizerValues defaultRasterizerValues() {
    RasterizerValues v = {};
    v.polygonMode = GL_FILL;
    v.cull = true;
    v.cullFace = GL_BACK;
    v.depthClip = true;
    return v;
}

GLSamplerState::GLSamplerState(GLDevice* device, const D3D10_SAMPLER_DESC& description)
    : GLDeviceChild(device), desc(description) {}
GLSamplerState::~GLSamplerState() {
    // Comes first because it makes the context current, which glDeleteSamplers needs;
    // forgetSamplerName does not do so itself.
    device()->forgetState(this);
    // The name is set after construction, so a state that was not given one has nothing to delete.
    if (name) {
        device()->forgetSamplerName(name);
        glDeleteSamplers(1, &name);
    }
}

// Keeps the description as it was given beside the translated values; the depth-stencil and
// rasterizer states do the same.
GLBlendState::GLBlendState(GLDevice* device, const D3D10_BLEND_DESC& description, const BlendValues& blend)
    : GLDeviceChild(device), desc(description), values(blend) {}
GLBlendState::~GLBlendState() { device()->forgetState(this); }

GLDepthStencilState::GLDepthStencilState(GLDevice* device, const D3D10_DEPTH_STENCIL_DESC& description,
                                         const DepthStencilValues& depthStencil)
    : GLDeviceChild(device), desc(description), values(depthStencil) {}
GLDepthStencilState::~GLDepthStencilState() { device()->forgetState(this); }

GLRasterizerState::GLRasterizerState(GLDevice* device, const D3D10_RASTERIZER_DESC& description,
                                     const RasterizerValues& rasterizer)
    : GLDeviceChild(device), desc(description), values(rasterizer) {}
GLRasterizerState::~GLRasterizerState() { device()->forgetState(this); }

HRESULT createGLSamplerState(GLDevice* device, const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** out) {
    if (out) *out = nullptr;
    const char* op = "CreateSamplerState";
    if (!desc) return refuse(op, "no description");
    if (!validFilter(desc->Filter)) return refuse(op, "the filter is not one of the defined values");
    if (glAddress(desc->AddressU) == invalidGL || glAddress(desc->AddressV) == invalidGL ||
        glAddress(desc->AddressW) == invalidGL)
        return refuse(op, "an address mode is not wrap, mirror, clamp, border or mirror-once");
    if (desc->MaxAnisotropy > MAX_ANISOTROPY) return refuse(op, "MaxAnisotropy is above 16");
    // The function matters only to comparison filters, so other filters may carry any value there,
    // even 0.
    if ((desc->Filter & FILTER_COMPARISON) && glComparison(desc->ComparisonFunc) == invalidGL)
        return refuse(op, "a comparison filter needs a comparison function from 1 to 8");
    // Written as a negation so that a NaN in either limit is refused as well: every ordered
    // comparison with NaN is false.
    if (!(desc->MinLOD <= desc->MaxLOD)) return refuse(op, "MinLOD is above MaxLOD");
    if (!out) return S_FALSE;
    auto* state = new GLSamplerState(device, *desc);
    // Calls OpenGL without making the context current, so the caller must have done that.
    state->name = makeGLSampler(*desc, device->anisotropySupported());
    *out = state;
    return S_OK;
}

HRESULT createGLBlendState(GLDevice* device, const D3D10_BLEND_DESC* desc, ID3D10BlendState** out) {
    const char* op = "CreateBlendState";
    if (out) *out = nullptr;
    if (!desc) return refuse(op, "no description");
    BlendValues v = defaultBlendValues();
    v.alphaToCoverage = desc->AlphaToCoverageEnable != 0;
    // Factors and operations are checked even if no target enables blending. A zeroed description
    // is therefore refused, as 0 is not a defined factor.
    v.srcColor = glBlendFactor(desc->SrcBlend, false);
    v.dstColor = glBlendFactor(desc->DestBlend, false);
    v.opColor = glBlendOp(desc->BlendOp);
    // `true` bars the colour factors: D3D10_BLEND_SRC_COLOR is valid two assignments up but gives
    // invalidGL here.
    v.srcAlpha = glBlendFactor(desc->SrcBlendAlpha, true);
    v.dstAlpha = glBlendFactor(desc->DestBlendAlpha, true);
    v.opAlpha = glBlendOp(desc->BlendOpAlpha);
    for (GLenum value : {v.srcColor, v.dstColor})
        if (value == invalidGL) return refuse(op, "a colour blend factor is not one of the defined values");
    for (GLenum value : {v.srcAlpha, v.dstAlpha})
        if (value == invalidGL) return refuse(op, "an alpha blend factor is not an alpha or constant factor");
    for (GLenum value : {v.opColor, v.opAlpha})
        if (value == invalidGL)
            return refuse(op, "a blend operation is not add, subtract, reverse subtract, min or max");
    // Factors and operations are shared by all eight targets; only the enable flag and write mask
    // are per target. A mask of 0x10 is refused, 0x0f writes all four channels.
    for (UINT i = 0; i < RENDER_TARGET_SLOTS; ++i) {
        if (desc->RenderTargetWriteMask[i] > WRITE_MASK_ALL)
            return refuse(op, "a write mask has bits above the four channels");
        v.enable[i] = desc->BlendEnable[i] != 0;
        v.writeMask[i] = desc->RenderTargetWriteMask[i];
    }
    if (!out) return S_FALSE;
    *out = new GLBlendState(device, *desc, v);
    return S_OK;
}

HRESULT createGLDepthStencilState(GLDevice* device, const D3D10_DEPTH_STENCIL_DESC* desc,
                                  ID3D10DepthStencilState** out) {
    const char* op = "CreateDepthStencilState";
    if (out) *out = nullptr;
    if (!desc) return refuse(op, "no description");
    if (desc->DepthWriteMask > D3D10_DEPTH_WRITE_MASK_ALL) return refuse(op, "the depth write mask is not zero or all");
    DepthStencilValues v = defaultDepthStencilValues();
    v.depthTest = desc->DepthEnable != 0;
    v.depthWrite = desc->DepthWriteMask == D3D10_DEPTH_WRITE_MASK_ALL;
    // Has to be a defined comparison even with the depth test disabled.
    v.depthFunc = glComparison(desc->DepthFunc);
    v.stencilTest = desc->StencilEnable != 0;
    v.readMask = desc->StencilReadMask;
    v.writeMask = desc->StencilWriteMask;
    if (v.depthFunc == invalidGL) return refuse(op, "the depth function is not a comparison from 1 to 8");
    // Both faces must be valid even when stencil is off, so a caller has to fill them in
    // regardless.
    if (!stencilFace(desc->FrontFace, v.front) || !stencilFace(desc->BackFace, v.back))
        return refuse(op, "a stencil operation or function is not one of the defined values");
    if (!out) return S_FALSE;
    *out = new GLDepthStencilState(device, *desc, v);
    return S_OK;
}

HRESULT createGLRasterizerState(GLDevice* device, const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** out) {
    const char* op = "CreateRasterizerState";
    if (out) *out = nullptr;
    if (!desc) return refuse(op, "no description");
    RasterizerValues v = defaultRasterizerValues();
    switch (desc->FillMode) {
    case D3D10_FILL_SOLID: v.polygonMode = GL_FILL; break;
    case D3D10_FILL_WIREFRAME: v.polygonMode = GL_LINE; break;
    default: return refuse(op, "the fill mode is not wireframe or solid");
    }
    switch (desc->CullMode) {
    // The cull face stays at its default of back, which has no effect while culling is off.
    case D3D10_CULL_NONE: v.cull = false; break;
    case D3D10_CULL_FRONT: v.cull = true, v.cullFace = GL_FRONT; break;
    case D3D10_CULL_BACK: v.cull = true, v.cullFace = GL_BACK; break;
    default: return refuse(op, "the cull mode is not none, front or back");
    }
    v.frontCounterClockwise = desc->FrontCounterClockwise != 0;
    // The integer bias becomes a float, exact up to 16777216 in magnitude; 16777217 would round to
    // 16777216.
    v.depthBias = float(desc->DepthBias);
    v.slopeScaledDepthBias = desc->SlopeScaledDepthBias;
    v.depthClip = desc->DepthClipEnable != 0;
    v.scissor = desc->ScissorEnable != 0;
    v.multisample = desc->MultisampleEnable != 0;
    v.antialiasedLines = desc->AntialiasedLineEnable != 0;
    // Reached only after the whole description was accepted, so S_FALSE tells the caller that it
    // is valid.
    if (!out) return S_FALSE;
    *out = new GLRasterizerState(device, *desc, v);
    return S_OK;
}
