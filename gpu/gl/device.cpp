#include "gpu/gl/device.h"

#include "gpu/device_wrapper.h"
#include "gpu/gl/checking.h"
#include "gpu/gl/renderer_name.h"

#include <cstdio>
#include <cstring>

// Sections: creation and context; objects; bindings; draw-time application;
// work (draws, clears, copies); the swap chain's present; forgetting.

namespace {

const GLbitfield stageBits[3] = {GL_VERTEX_SHADER_BIT, GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT};

// With the upper-left clip origin, OpenGL's orientation is that of the
// triangle as it appears in the target (row 0 at the top), so Direct3D's
// clockwise fronts are OpenGL's GL_CW (checked by the culling tests).
const GLenum clockwiseFront = GL_CW;
const GLenum counterClockwiseFront = GL_CCW;

// GL_POINTS is 0, so an undefined topology needs another value.
const GLenum noTopology = GL_INVALID_ENUM;

GLenum glTopology(UINT topology) {
    switch (topology) {
    case D3D10_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case D3D10_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ: return GL_LINES_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ: return GL_LINE_STRIP_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ: return GL_TRIANGLES_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ: return GL_TRIANGLE_STRIP_ADJACENCY;
    default: return noTopology;
    }
}

void attach(GLuint framebuffer, GLenum point, const AttachmentTarget& target) {
    if (target.layer < 0)
        glNamedFramebufferTexture(framebuffer, point, target.texture, target.level);
    else
        glNamedFramebufferTextureLayer(framebuffer, point, target.texture, target.level, target.layer);
}

bool hasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and context

GLDeviceChild::GLDeviceChild(GLDevice* device) : owner(device) { owner->AddRef(); }
GLDeviceChild::~GLDeviceChild() { owner->Release(); }
void GLDeviceChild::getDevice(ID3D10Device** out) const {
    owner->AddRef();
    *out = owner;
}

GLDevice* GLDevice::create() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    GLDevice* device = new GLDevice;
    if (!device->initialise()) {
        device->Release();
        return nullptr;
    }
    return device;
}

bool GLDevice::initialise() {
    // Only the context attributes are set: the framebuffer attributes stay
    // SDL's defaults, which the host layer's windows are made with too, so
    // the context can be made current on them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    hiddenWindow = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!hiddenWindow) return false;
    context = SDL_GL_CreateContext(hiddenWindow);
    if (!context) return false;
    currentWindow = hiddenWindow;
    SDL_GL_MakeCurrent(hiddenWindow, context);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 4 || (major == 4 && minor < 5)) return false;
    recordRendererName(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    if (units < GLint(stageCount * SHADER_TEXTURE_UNITS_PER_STAGE)) {
        std::fprintf(stderr, "graphics device: %d texture units, %u needed\n", units,
                     stageCount * SHADER_TEXTURE_UNITS_PER_STAGE);
        return false;
    }
    GLint attributes = 16;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    vertexAttributes = UINT(attributes) < maxAttributes ? UINT(attributes) : maxAttributes;
    hasAnisotropy = hasExtension("GL_ARB_texture_filter_anisotropic") || hasExtension("GL_EXT_texture_filter_anisotropic");

    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_FRAMEBUFFER_SRGB);             // sRGB views encode on write, as in Direct3D
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);    // Direct3D filters across cube faces
    glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);  // strip cuts at index 0xffff / 0xffffffff
    glCreateProgramPipelines(1, &pipelineObject);
    glBindProgramPipeline(pipelineObject);
    glCreateVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glCreateBuffers(1, &zeroConstants);
    std::vector<unsigned char> zeros(65536, 0);
    glNamedBufferStorage(zeroConstants, GLsizeiptr(zeros.size()), zeros.data(), 0);
    defaultSampler = makeGLSampler(defaultSamplerDesc(), hasAnisotropy);
    D3D10_SAMPLER_DESC point = defaultSamplerDesc();
    point.Filter = D3D10_FILTER_MIN_MAG_MIP_POINT;
    pointSampler = makeGLSampler(point, hasAnisotropy);
    glCreateFramebuffers(1, &blitRead);
    glCreateFramebuffers(1, &blitDraw);
    glNamedFramebufferReadBuffer(blitRead, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(blitDraw, GL_COLOR_ATTACHMENT0);
    for (auto& v : applied.viewports) v[2] = -1;  // unknown: the first draw sets them
    for (auto& s : applied.scissors) s[2] = -1;
    ClearState();
    return takeGLError() == GL_NO_ERROR;
}

GLDevice::~GLDevice() {
    if (context) {
        makeCurrent();
        for (auto& entry : framebuffers) glDeleteFramebuffers(1, &entry.second.first);
        glDeleteFramebuffers(1, &blitRead);
        glDeleteFramebuffers(1, &blitDraw);
        glDeleteSamplers(1, &defaultSampler);
        glDeleteSamplers(1, &pointSampler);
        glDeleteBuffers(1, &zeroConstants);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgramPipelines(1, &pipelineObject);
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (hiddenWindow) SDL_DestroyWindow(hiddenWindow);
}

// Taken back, the context always goes to its own window: a window it was
// presenting to may be gone (SDL releases the context when it destroys one).
void GLDevice::makeCurrent() {
    if (SDL_GL_GetCurrentContext() == context) return;
    SDL_GL_MakeCurrent(hiddenWindow, context);
    currentWindow = hiddenWindow;
}

bool GLDevice::supportsSampleCount(GLenum internalFormat, UINT samples) {
    if (samples == 1) return true;
    auto key = std::make_pair(internalFormat, samples);
    auto found = sampleCounts.find(key);
    if (found != sampleCounts.end()) return found->second;
    makeCurrent();
    GLint count = 0;
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE_ARRAY, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
    std::vector<GLint> counts(size_t(count > 0 ? count : 0));
    if (count > 0) glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE_ARRAY, internalFormat, GL_SAMPLES, count, counts.data());
    takeGLError();
    bool supported = false;
    for (GLint c : counts) supported |= UINT(c) == samples;
    sampleCounts[key] = supported;
    return supported;
}

HRESULT D3D10CreateDevice1(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, void* software, UINT flags,
                           D3D10_FEATURE_LEVEL1 featureLevel, UINT sdkVersion, ID3D10Device1** device) {
    (void)adapter;
    if (flags & D3D10_CREATE_DEVICE_DEBUG) enableCheckingMode();
    if (!device) return E_INVALIDARG;
    *device = nullptr;
    if (driverType != D3D10_DRIVER_TYPE_HARDWARE || software || sdkVersion != D3D10_1_SDK_VERSION) return E_INVALIDARG;
    if (featureLevel != D3D10_FEATURE_LEVEL_10_1 && featureLevel != D3D10_FEATURE_LEVEL_10_0) return E_INVALIDARG;
    GLDevice* created = GLDevice::create();
    if (!created) return E_FAIL;
    *device = created;
    return S_OK;
}

GLDevice* glDeviceOf(IUnknown* device) {
    for (int depth = 0; device && depth < 16; ++depth) {
        if (GLDevice* gl = dynamic_cast<GLDevice*>(device)) return gl;
        DeviceWrapper* wrapper = dynamic_cast<DeviceWrapper*>(device);
        device = wrapper ? wrapper->wrappedDevice() : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Objects

HRESULT GLDevice::CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                               ID3D10Buffer** buffer) {
    makeCurrent();
    return createGLBuffer(this, desc, initialData, buffer);
}

HRESULT GLDevice::CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                  ID3D10Texture1D** texture) {
    if (texture) *texture = nullptr;
    if (!desc) return refuse("CreateTexture1D", "no description");
    makeCurrent();
    TextureShape shape;
    shape.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE1D;
    shape.width = desc->Width;
    shape.mipLevels = desc->MipLevels;
    shape.arraySize = desc->ArraySize;
    shape.format = desc->Format;
    shape.usage = desc->Usage, shape.bindFlags = desc->BindFlags;
    shape.cpuAccessFlags = desc->CPUAccessFlags, shape.miscFlags = desc->MiscFlags;
    ID3D10Resource* resource = nullptr;
    HRESULT hr = createGLTexture(this, shape, initialData, texture ? &resource : nullptr);
    if (texture) *texture = static_cast<ID3D10Texture1D*>(resource);
    return hr;
}

HRESULT GLDevice::CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                  ID3D10Texture2D** texture) {
    if (texture) *texture = nullptr;
    if (!desc) return refuse("CreateTexture2D", "no description");
    makeCurrent();
    TextureShape shape;
    shape.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE2D;
    shape.width = desc->Width, shape.height = desc->Height;
    shape.mipLevels = desc->MipLevels;
    shape.arraySize = desc->ArraySize;
    shape.format = desc->Format;
    shape.samples = desc->SampleDesc.Count, shape.quality = desc->SampleDesc.Quality;
    shape.usage = desc->Usage, shape.bindFlags = desc->BindFlags;
    shape.cpuAccessFlags = desc->CPUAccessFlags, shape.miscFlags = desc->MiscFlags;
    ID3D10Resource* resource = nullptr;
    HRESULT hr = createGLTexture(this, shape, initialData, texture ? &resource : nullptr);
    if (texture) *texture = static_cast<ID3D10Texture2D*>(resource);
    return hr;
}

HRESULT GLDevice::CreateTexture3D(const D3D10_TEXTURE3D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                  ID3D10Texture3D** texture) {
    if (texture) *texture = nullptr;
    if (!desc) return refuse("CreateTexture3D", "no description");
    makeCurrent();
    TextureShape shape;
    shape.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE3D;
    shape.width = desc->Width, shape.height = desc->Height, shape.depth = desc->Depth;
    shape.mipLevels = desc->MipLevels;
    shape.format = desc->Format;
    shape.usage = desc->Usage, shape.bindFlags = desc->BindFlags;
    shape.cpuAccessFlags = desc->CPUAccessFlags, shape.miscFlags = desc->MiscFlags;
    ID3D10Resource* resource = nullptr;
    HRESULT hr = createGLTexture(this, shape, initialData, texture ? &resource : nullptr);
    if (texture) *texture = static_cast<ID3D10Texture3D*>(resource);
    return hr;
}

HRESULT GLDevice::CreateShaderResourceView1(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc,
                                            ID3D10ShaderResourceView1** view) {
    makeCurrent();
    return createGLShaderResourceView(this, resource, desc, view);
}

HRESULT GLDevice::CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                         ID3D10RenderTargetView** view) {
    makeCurrent();
    return createGLRenderTargetView(this, resource, desc, view);
}

HRESULT GLDevice::CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                         ID3D10DepthStencilView** view) {
    makeCurrent();
    return createGLDepthStencilView(this, resource, desc, view);
}

HRESULT GLDevice::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                                    SIZE_T signatureSize, ID3D10InputLayout** layout) {
    return createGLInputLayout(this, elements, count, signature, signatureSize, layout);
}

HRESULT GLDevice::CreateVertexShader(const void* code, SIZE_T size, ID3D10VertexShader** shader) {
    makeCurrent();
    return createGLVertexShader(this, code, size, shader);
}

HRESULT GLDevice::CreateGeometryShader(const void* code, SIZE_T size, ID3D10GeometryShader** shader) {
    makeCurrent();
    return createGLGeometryShader(this, code, size, shader);
}

HRESULT GLDevice::CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) {
    makeCurrent();
    return createGLPixelShader(this, code, size, shader);
}

HRESULT GLDevice::CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) {
    return createGLBlendState(this, desc, state);
}

HRESULT GLDevice::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) {
    return createGLDepthStencilState(this, desc, state);
}

HRESULT GLDevice::CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) {
    return createGLRasterizerState(this, desc, state);
}

HRESULT GLDevice::CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) {
    makeCurrent();
    return createGLSamplerState(this, desc, state);
}

HRESULT GLDevice::CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) {
    return createGLQuery(this, desc, query);
}

HRESULT GLDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) {
    if (!qualityLevels) return E_INVALIDARG;
    *qualityLevels = 0;
    const FormatInfo* info = lookupFormat(format);
    if (!info || !info->internalFormat) return E_INVALIDARG;
    if (sampleCount == 0 || sampleCount > 32 || info->compressed) return S_OK;
    *qualityLevels = supportsSampleCount(info->internalFormat, sampleCount) ? 1 : 0;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Bindings: record, mark dirty, nothing else.

void GLDevice::setConstantBuffers(UINT s, UINT start, UINT count, ID3D10Buffer* const* buffers) {
    if (start >= constantSlots || count > constantSlots - start) return;
    Stage& stage = pipeline.stages[s];
    for (UINT i = 0; i < count; ++i) {
        GLBuffer* buffer = buffers ? static_cast<GLBuffer*>(buffers[i]) : nullptr;
        if (stage.constantBuffers[start + i] != buffer) {
            stage.constantBuffers[start + i] = buffer;
            stage.dirtyConstantBuffers |= 1u << (start + i);
        }
    }
}

void GLDevice::setShaderResources(UINT s, UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    if (start >= resourceSlots || count > resourceSlots - start) return;
    Stage& stage = pipeline.stages[s];
    for (UINT i = 0; i < count; ++i) {
        GLShaderResourceView* view = views ? static_cast<GLShaderResourceView*>(views[i]) : nullptr;
        if (stage.resources[start + i] != view) {
            stage.resources[start + i] = view;
            stage.texturesDirty = true;
        }
    }
}

void GLDevice::setSamplers(UINT s, UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    if (start >= samplerSlots || count > samplerSlots - start) return;
    Stage& stage = pipeline.stages[s];
    for (UINT i = 0; i < count; ++i) {
        GLSamplerState* sampler = samplers ? static_cast<GLSamplerState*>(samplers[i]) : nullptr;
        if (stage.samplers[start + i] != sampler) {
            stage.samplers[start + i] = sampler;
            stage.texturesDirty = true;
        }
    }
}

void GLDevice::setShader(UINT s, GLShaderStage* shader) {
    if (pipeline.stages[s].shader == shader) return;
    pipeline.stages[s].shader = shader;
    dirty |= DIRTY_PROGRAMS;
}

void GLDevice::VSSetConstantBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers) {
    setConstantBuffers(SHADER_STAGE_VERTEX, start, count, buffers);
}
void GLDevice::GSSetConstantBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers) {
    setConstantBuffers(SHADER_STAGE_GEOMETRY, start, count, buffers);
}
void GLDevice::PSSetConstantBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers) {
    setConstantBuffers(SHADER_STAGE_PIXEL, start, count, buffers);
}
void GLDevice::VSSetShaderResources(UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    setShaderResources(SHADER_STAGE_VERTEX, start, count, views);
}
void GLDevice::GSSetShaderResources(UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    setShaderResources(SHADER_STAGE_GEOMETRY, start, count, views);
}
void GLDevice::PSSetShaderResources(UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    setShaderResources(SHADER_STAGE_PIXEL, start, count, views);
}
void GLDevice::VSSetSamplers(UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    setSamplers(SHADER_STAGE_VERTEX, start, count, samplers);
}
void GLDevice::GSSetSamplers(UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    setSamplers(SHADER_STAGE_GEOMETRY, start, count, samplers);
}
void GLDevice::PSSetSamplers(UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    setSamplers(SHADER_STAGE_PIXEL, start, count, samplers);
}
void GLDevice::VSSetShader(ID3D10VertexShader* shader) {
    setShader(SHADER_STAGE_VERTEX, shader ? &static_cast<GLVertexShader*>(shader)->stage : nullptr);
}
void GLDevice::GSSetShader(ID3D10GeometryShader* shader) {
    setShader(SHADER_STAGE_GEOMETRY, shader ? &static_cast<GLGeometryShader*>(shader)->stage : nullptr);
}
void GLDevice::PSSetShader(ID3D10PixelShader* shader) {
    setShader(SHADER_STAGE_PIXEL, shader ? &static_cast<GLPixelShader*>(shader)->stage : nullptr);
}

void GLDevice::IASetInputLayout(ID3D10InputLayout* layout) {
    GLInputLayout* l = static_cast<GLInputLayout*>(layout);
    if (pipeline.layout == l) return;
    pipeline.layout = l;
    dirty |= DIRTY_INPUT;
}

void GLDevice::IASetVertexBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                  const UINT* offsets) {
    if (start >= vertexSlots || count > vertexSlots - start) return;
    for (UINT i = 0; i < count; ++i) {
        VertexBinding binding;
        binding.buffer = buffers ? static_cast<GLBuffer*>(buffers[i]) : nullptr;
        binding.stride = strides && binding.buffer ? strides[i] : 0;
        binding.offset = offsets && binding.buffer ? offsets[i] : 0;
        VertexBinding& slot = pipeline.vertexBuffers[start + i];
        if (slot.buffer != binding.buffer || slot.stride != binding.stride || slot.offset != binding.offset) {
            slot = binding;
            pipeline.dirtyVertexBuffers |= 1u << (start + i);
            dirty |= DIRTY_VERTEX_BUFFERS;
        }
    }
}

void GLDevice::IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) {
    pipeline.indexBuffer = static_cast<GLBuffer*>(buffer);
    pipeline.indexFormat = buffer ? format : DXGI_FORMAT_UNKNOWN;
    pipeline.indexOffset = buffer ? offset : 0;
    dirty |= DIRTY_INDEX_BUFFER;
}

void GLDevice::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) { pipeline.topology = topology; }

void GLDevice::OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views, ID3D10DepthStencilView* depth) {
    if (count > D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT) return;
    const void* targets[9] = {};
    for (UINT i = 0; i < count; ++i)
        targets[i] = views && views[i] ? static_cast<const GLRenderTargetView*>(views[i]) : nullptr;
    targets[8] = depth ? static_cast<const GLDepthStencilView*>(depth) : nullptr;
    if (std::memcmp(targets, pipeline.targets, sizeof targets) == 0) return;
    std::memcpy(pipeline.targets, targets, sizeof targets);
    dirty |= DIRTY_TARGETS;
}

void GLDevice::OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) {
    pipeline.blend = static_cast<GLBlendState*>(state);
    for (int i = 0; i < 4; ++i) pipeline.blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
    pipeline.sampleMask = sampleMask;
    dirty |= DIRTY_BLEND;
}

void GLDevice::OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) {
    pipeline.depthStencil = static_cast<GLDepthStencilState*>(state);
    pipeline.stencilRef = stencilRef;
    dirty |= DIRTY_DEPTH_STENCIL;
}

void GLDevice::RSSetState(ID3D10RasterizerState* state) {
    pipeline.rasterizer = static_cast<GLRasterizerState*>(state);
    dirty |= DIRTY_RASTERIZER;
}

void GLDevice::RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) {
    if (count > 16 || (count && !viewports)) return;
    pipeline.viewportCount = count;
    std::memcpy(pipeline.viewports, viewports, count * sizeof(D3D10_VIEWPORT));
    dirty |= DIRTY_VIEWPORTS;
}

void GLDevice::RSSetScissorRects(UINT count, const D3D10_RECT* rects) {
    if (count > 16 || (count && !rects)) return;
    pipeline.scissorCount = count;
    std::memcpy(pipeline.scissors, rects, count * sizeof(D3D10_RECT));
    dirty |= DIRTY_SCISSORS;
}

void GLDevice::ClearState() {
    pipeline = Pipeline();
    for (Stage& stage : pipeline.stages) stage.dirtyConstantBuffers = (1u << constantSlots) - 1;
    pipeline.dirtyVertexBuffers = (1u << vertexSlots) - 1;
    dirty = DIRTY_ALL;
}

// ---------------------------------------------------------------------------
// Cached OpenGL calls

void GLDevice::enable(GLenum capability, bool on, bool& current) {
    if (current == on) return;
    current = on;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void GLDevice::setColorMask(UINT target, UINT8 mask) {
    if (applied.colorMask[target] == mask) return;
    applied.colorMask[target] = mask;
    glColorMaski(target, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
}

void GLDevice::setScissorTest(bool on) { enable(GL_SCISSOR_TEST, on, applied.scissorTest); }

void GLDevice::setDepthMask(bool on) {
    if (applied.depthMask == on) return;
    applied.depthMask = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GLDevice::setStencilWriteMask(GLuint mask) {
    if (applied.stencilWriteMask[0] == mask && applied.stencilWriteMask[1] == mask) return;
    applied.stencilWriteMask[0] = applied.stencilWriteMask[1] = mask;
    glStencilMask(mask);
}

void GLDevice::bindFramebuffer(GLuint framebuffer) {
    if (applied.framebuffer == framebuffer) return;
    applied.framebuffer = framebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

GLuint GLDevice::framebufferFor(const std::array<const void*, 9>& views, bool& complete) {
    auto found = framebuffers.find(views);
    if (found != framebuffers.end()) {
        complete = found->second.second;
        return found->second.first;
    }
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    GLenum drawBuffers[8];
    for (int i = 0; i < 8; ++i) {
        drawBuffers[i] = GL_NONE;
        if (!views[i]) continue;
        attach(framebuffer, GL_COLOR_ATTACHMENT0 + i, static_cast<const GLRenderTargetView*>(views[i])->attachment);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    glNamedFramebufferDrawBuffers(framebuffer, 8, drawBuffers);
    glNamedFramebufferReadBuffer(framebuffer, views[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (views[8]) {
        const AttachmentTarget& depth = static_cast<const GLDepthStencilView*>(views[8])->attachment;
        attach(framebuffer, depth.format->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
    }
    complete = glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    debugCheckGL("framebuffer creation");
    framebuffers[views] = {framebuffer, complete};
    return framebuffer;
}

// ---------------------------------------------------------------------------
// Draw-time application

void GLDevice::applyTargets() {
    std::array<const void*, 9> views;
    bool any = false;
    for (int i = 0; i < 9; ++i) any |= (views[i] = pipeline.targets[i]) != nullptr;
    if (!any) {
        applied.framebufferComplete = false;
        return;
    }
    bool complete = false;
    GLuint framebuffer = framebufferFor(views, complete);
    bindFramebuffer(framebuffer);
    applied.framebufferComplete = complete;
}

void GLDevice::applyPrograms() {
    for (UINT s = 0; s < stageCount; ++s) {
        GLuint program = pipeline.stages[s].shader ? pipeline.stages[s].shader->program : 0;
        if (applied.programs[s] == program) continue;
        applied.programs[s] = program;
        glUseProgramStages(pipelineObject, stageBits[s], program);
        pipeline.stages[s].texturesDirty = true;
        if (s == SHADER_STAGE_VERTEX) dirty |= DIRTY_INPUT;
    }
}

void GLDevice::applyConstantBuffers(UINT s) {
    Stage& stage = pipeline.stages[s];
    for (uint32_t mask = stage.dirtyConstantBuffers; mask; mask &= mask - 1) {
        UINT slot = UINT(__builtin_ctz(mask));
        GLuint name = stage.constantBuffers[slot] ? stage.constantBuffers[slot]->name : zeroConstants;
        GLuint& current = applied.uniformBuffers[s * constantSlots + slot];
        if (current == name) continue;
        current = name;
        glBindBufferBase(GL_UNIFORM_BUFFER, shaderUniformBlockBinding(ShaderStage(s), slot), name);
    }
    stage.dirtyConstantBuffers = 0;
}

void GLDevice::applyTextures(UINT s) {
    Stage& stage = pipeline.stages[s];
    if (!stage.texturesDirty) return;
    stage.texturesDirty = false;
    if (!stage.shader) return;
    for (const ShaderCombinedSampler& combined : stage.shader->code.combinedSamplers) {
        const UINT unit = combined.glUnit;
        if (unit >= stageCount * SHADER_TEXTURE_UNITS_PER_STAGE) continue;
        GLShaderResourceView* view = combined.textureSlot < resourceSlots ? stage.resources[combined.textureSlot] : nullptr;
        GLuint texture = view ? view->name : 0;
        GLuint sampler = pointSampler;
        if (combined.samplerSlot >= 0 && UINT(combined.samplerSlot) < samplerSlots) {
            GLSamplerState* state = stage.samplers[combined.samplerSlot];
            sampler = state ? state->name : defaultSampler;
        }
        if (applied.unitTextures[unit] != texture) {
            applied.unitTextures[unit] = texture;
            glBindTextureUnit(unit, texture);
        }
        if (applied.unitSamplers[unit] != sampler) {
            applied.unitSamplers[unit] = sampler;
            glBindSampler(unit, sampler);
        }
    }
}

void GLDevice::applyInput() {
    uint32_t used = 0;
    UINT divisors[vertexSlots] = {};
    GLShaderStage* vertex = pipeline.stages[SHADER_STAGE_VERTEX].shader;
    const GLInputLayout* layout = pipeline.layout;
    if (layout)
        for (const VertexAttribute& a : layout->attributes)
            if (a.perInstance) divisors[a.slot] = a.stepRate;
    if (vertex) {
        for (const ShaderSignatureElement& input : vertex->code.inputs) {
            if (input.systemValue || input.location >= vertexAttributes) continue;
            const GLuint location = input.location;
            Applied::Attribute& current = applied.attributes[location];
            const VertexAttribute* a = layout ? layout->find(input.semanticName, input.semanticIndex) : nullptr;
            if (!a) {
                // Not fed: the input reads the constant (0, 0, 0, 1).
                if (current.enabled) {
                    current.enabled = false;
                    glDisableVertexArrayAttrib(vertexArray, location);
                }
                if (input.componentType == SHADER_COMPONENT_UINT32)
                    glVertexAttribI4ui(location, 0, 0, 0, 1);
                else if (input.componentType == SHADER_COMPONENT_SINT32)
                    glVertexAttribI4i(location, 0, 0, 0, 1);
                else
                    glVertexAttrib4f(location, 0, 0, 0, 1);
                continue;
            }
            used |= 1u << location;
            if (current.slot != a->slot || current.offset != a->offset || current.components != a->components ||
                current.type != a->type || current.normalized != a->normalized || current.integer != a->integer) {
                if (a->integer)
                    glVertexArrayAttribIFormat(vertexArray, location, a->components, a->type, a->offset);
                else
                    glVertexArrayAttribFormat(vertexArray, location, a->components, a->type,
                                              a->normalized ? GL_TRUE : GL_FALSE, a->offset);
                if (current.slot != a->slot) glVertexArrayAttribBinding(vertexArray, location, a->slot);
                current.slot = a->slot, current.offset = a->offset, current.components = a->components;
                current.type = a->type, current.normalized = a->normalized, current.integer = a->integer;
            }
            if (!current.enabled) {
                current.enabled = true;
                glEnableVertexArrayAttrib(vertexArray, location);
            }
        }
    }
    for (GLuint location = 0; location < vertexAttributes; ++location)
        if (applied.attributes[location].enabled && !(used & (1u << location))) {
            applied.attributes[location].enabled = false;
            glDisableVertexArrayAttrib(vertexArray, location);
        }
    for (UINT slot = 0; slot < vertexSlots; ++slot)
        if (applied.bindings[slot].divisor != divisors[slot]) {
            applied.bindings[slot].divisor = divisors[slot];
            glVertexArrayBindingDivisor(vertexArray, slot, divisors[slot]);
        }
}

void GLDevice::applyVertexBuffers() {
    for (uint32_t mask = pipeline.dirtyVertexBuffers; mask; mask &= mask - 1) {
        UINT slot = UINT(__builtin_ctz(mask));
        const VertexBinding& binding = pipeline.vertexBuffers[slot];
        GLuint name = binding.buffer ? binding.buffer->name : 0;
        Applied::Binding& current = applied.bindings[slot];
        if (current.buffer == name && current.stride == binding.stride && current.offset == binding.offset) continue;
        current.buffer = name, current.stride = binding.stride, current.offset = binding.offset;
        glVertexArrayVertexBuffer(vertexArray, slot, name, binding.offset, GLsizei(binding.stride));
    }
    pipeline.dirtyVertexBuffers = 0;
}

void GLDevice::applyBlend() {
    static const BlendValues defaults = defaultBlendValues();
    const BlendValues& v = pipeline.blend ? pipeline.blend->values : defaults;
    for (UINT i = 0; i < 8; ++i) {
        if (applied.blend[i] != v.enable[i]) {
            applied.blend[i] = v.enable[i];
            if (v.enable[i])
                glEnablei(GL_BLEND, i);
            else
                glDisablei(GL_BLEND, i);
        }
        setColorMask(i, v.writeMask[i]);
    }
    GLenum funcs[4] = {v.srcColor, v.dstColor, v.srcAlpha, v.dstAlpha};
    if (std::memcmp(funcs, applied.blendFunc, sizeof funcs) != 0) {
        std::memcpy(applied.blendFunc, funcs, sizeof funcs);
        glBlendFuncSeparate(funcs[0], funcs[1], funcs[2], funcs[3]);
    }
    if (applied.blendEquation[0] != v.opColor || applied.blendEquation[1] != v.opAlpha) {
        applied.blendEquation[0] = v.opColor, applied.blendEquation[1] = v.opAlpha;
        glBlendEquationSeparate(v.opColor, v.opAlpha);
    }
    if (std::memcmp(applied.blendColor, pipeline.blendFactor, sizeof applied.blendColor) != 0) {
        std::memcpy(applied.blendColor, pipeline.blendFactor, sizeof applied.blendColor);
        glBlendColor(pipeline.blendFactor[0], pipeline.blendFactor[1], pipeline.blendFactor[2], pipeline.blendFactor[3]);
    }
    enable(GL_SAMPLE_ALPHA_TO_COVERAGE, v.alphaToCoverage, applied.alphaToCoverage);
    const bool masked = pipeline.sampleMask != 0xffffffffu;
    enable(GL_SAMPLE_MASK, masked, applied.sampleMaskEnabled);
    if (masked && applied.sampleMask != pipeline.sampleMask) {
        applied.sampleMask = pipeline.sampleMask;
        glSampleMaski(0, pipeline.sampleMask);
    }
}

void GLDevice::applyDepthStencil() {
    static const DepthStencilValues defaults = defaultDepthStencilValues();
    const DepthStencilValues& v = pipeline.depthStencil ? pipeline.depthStencil->values : defaults;
    enable(GL_DEPTH_TEST, v.depthTest, applied.depthTest);
    setDepthMask(v.depthWrite);
    if (applied.depthFunc != v.depthFunc) {
        applied.depthFunc = v.depthFunc;
        glDepthFunc(v.depthFunc);
    }
    enable(GL_STENCIL_TEST, v.stencilTest, applied.stencilTest);
    setStencilWriteMask(v.writeMask);
    const StencilFaceValues* faces[2] = {&v.front, &v.back};
    const GLenum faceNames[2] = {GL_FRONT, GL_BACK};
    const GLint ref = GLint(pipeline.stencilRef & 0xff);
    for (int f = 0; f < 2; ++f) {
        const StencilFaceValues& face = *faces[f];
        if (applied.stencilFunc[f] != face.func || applied.stencilRef[f] != ref || applied.stencilReadMask[f] != v.readMask) {
            applied.stencilFunc[f] = face.func, applied.stencilRef[f] = ref, applied.stencilReadMask[f] = v.readMask;
            glStencilFuncSeparate(faceNames[f], face.func, ref, v.readMask);
        }
        GLenum* ops = applied.stencilOps[f];
        if (ops[0] != face.fail || ops[1] != face.depthFail || ops[2] != face.pass) {
            ops[0] = face.fail, ops[1] = face.depthFail, ops[2] = face.pass;
            glStencilOpSeparate(faceNames[f], face.fail, face.depthFail, face.pass);
        }
    }
}

void GLDevice::applyRasterizer() {
    static const RasterizerValues defaults = defaultRasterizerValues();
    const RasterizerValues& v = pipeline.rasterizer ? pipeline.rasterizer->values : defaults;
    if (applied.polygonMode != v.polygonMode) {
        applied.polygonMode = v.polygonMode;
        glPolygonMode(GL_FRONT_AND_BACK, v.polygonMode);
    }
    enable(GL_CULL_FACE, v.cull, applied.cull);
    if (v.cull && applied.cullFace != v.cullFace) {
        applied.cullFace = v.cullFace;
        glCullFace(v.cullFace);
    }
    const GLenum front = v.frontCounterClockwise ? counterClockwiseFront : clockwiseFront;
    if (applied.frontFace != front) {
        applied.frontFace = front;
        glFrontFace(front);
    }
    const bool offset = v.depthBias != 0 || v.slopeScaledDepthBias != 0;
    if (applied.polygonOffset != offset) {
        applied.polygonOffset = offset;
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
        }
    }
    if (offset && (applied.offsetFactor != v.slopeScaledDepthBias || applied.offsetUnits != v.depthBias)) {
        applied.offsetFactor = v.slopeScaledDepthBias, applied.offsetUnits = v.depthBias;
        glPolygonOffset(v.slopeScaledDepthBias, v.depthBias);
    }
    enable(GL_DEPTH_CLAMP, !v.depthClip, applied.depthClamp);
    setScissorTest(v.scissor);
    enable(GL_MULTISAMPLE, v.multisample, applied.multisample);
    enable(GL_LINE_SMOOTH, v.antialiasedLines, applied.lineSmooth);
}

void GLDevice::applyViewports() {
    // No viewport set: nothing is drawn, as in Direct3D.
    const UINT count = pipeline.viewportCount ? pipeline.viewportCount : 1;
    for (UINT i = 0; i < count; ++i) {
        float v[6] = {0, 0, 0, 0, 0, 1};
        if (pipeline.viewportCount) {
            const D3D10_VIEWPORT& vp = pipeline.viewports[i];
            v[0] = float(vp.TopLeftX), v[1] = float(vp.TopLeftY), v[2] = float(vp.Width), v[3] = float(vp.Height);
            v[4] = vp.MinDepth, v[5] = vp.MaxDepth;
        }
        if (std::memcmp(v, applied.viewports[i], sizeof v) == 0) continue;
        std::memcpy(applied.viewports[i], v, sizeof v);
        glViewportIndexedf(i, v[0], v[1], v[2], v[3]);
        glDepthRangeIndexed(i, v[4], v[5]);
    }
}

void GLDevice::applyScissors() {
    const UINT count = pipeline.scissorCount ? pipeline.scissorCount : 1;
    for (UINT i = 0; i < count; ++i) {
        GLint s[4] = {0, 0, 0, 0};
        if (pipeline.scissorCount) {
            const D3D10_RECT& r = pipeline.scissors[i];
            s[0] = r.left, s[1] = r.top;
            s[2] = r.right > r.left ? r.right - r.left : 0;
            s[3] = r.bottom > r.top ? r.bottom - r.top : 0;
        }
        if (std::memcmp(s, applied.scissors[i], sizeof s) == 0) continue;
        std::memcpy(applied.scissors[i], s, sizeof s);
        glScissorIndexed(i, s[0], s[1], s[2], s[3]);
    }
}

bool GLDevice::applyState() {
    makeCurrent();
    if (dirty) {
        if (dirty & DIRTY_TARGETS) applyTargets();
        if (dirty & DIRTY_PROGRAMS) applyPrograms();
        if (dirty & DIRTY_INPUT) applyInput();
        if (dirty & DIRTY_VERTEX_BUFFERS) applyVertexBuffers();
        if ((dirty & DIRTY_INDEX_BUFFER)) {
            GLuint name = pipeline.indexBuffer ? pipeline.indexBuffer->name : 0;
            if (applied.elementBuffer != name) {
                applied.elementBuffer = name;
                glVertexArrayElementBuffer(vertexArray, name);
            }
        }
        if (dirty & DIRTY_BLEND) applyBlend();
        if (dirty & DIRTY_DEPTH_STENCIL) applyDepthStencil();
        if (dirty & DIRTY_RASTERIZER) applyRasterizer();
        if (dirty & DIRTY_VIEWPORTS) applyViewports();
        if (dirty & DIRTY_SCISSORS) applyScissors();
        dirty = 0;
    }
    for (UINT s = 0; s < stageCount; ++s) {
        if (pipeline.stages[s].dirtyConstantBuffers) applyConstantBuffers(s);
        applyTextures(s);
    }
    return applied.framebufferComplete && pipeline.stages[SHADER_STAGE_VERTEX].shader;
}

// ---------------------------------------------------------------------------
// Work

// Why a draw would draw nothing, for the checking mode; null when it draws.
const char* GLDevice::emptyDrawReason(GLenum mode) const {
    if (!pipeline.stages[SHADER_STAGE_VERTEX].shader) return "no vertex shader is bound";
    if (!applied.framebufferComplete)
        return "the bound render targets and depth view make no complete target (none bound, or sizes differ)";
    if (mode == noTopology) return "no primitive topology is set";
    return nullptr;
}

void GLDevice::Draw(UINT vertexCount, UINT startVertex) {
    const GLenum mode = glTopology(pipeline.topology);
    if (!applyState() || mode == noTopology) return reportIgnored("Draw", emptyDrawReason(mode));
    if (vertexCount == 0) return;
    glDrawArrays(mode, GLint(startVertex), GLsizei(vertexCount));
    debugCheckGL("Draw");
}

void GLDevice::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
    const GLenum mode = glTopology(pipeline.topology);
    if (!applyState() || mode == noTopology) return reportIgnored("DrawIndexed", emptyDrawReason(mode));
    if (indexCount == 0) return;
    if (!pipeline.indexBuffer) return reportIgnored("DrawIndexed", "no index buffer is bound");
    GLenum type;
    UINT size;
    if (pipeline.indexFormat == DXGI_FORMAT_R16_UINT)
        type = GL_UNSIGNED_SHORT, size = 2;
    else if (pipeline.indexFormat == DXGI_FORMAT_R32_UINT)
        type = GL_UNSIGNED_INT, size = 4;
    else
        return reportIgnored("DrawIndexed", "the index format is not R16_UINT or R32_UINT");
    const uintptr_t offset = uintptr_t(pipeline.indexOffset) + uintptr_t(startIndex) * size;
    glDrawElementsBaseVertex(mode, GLsizei(indexCount), type, reinterpret_cast<const void*>(offset), baseVertex);
    debugCheckGL("DrawIndexed");
}

// Clears ignore the scissor test and the write masks, as in Direct3D; the
// groups they touch are re-applied by the next draw.
void GLDevice::ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) {
    if (!view || !color) return;
    makeCurrent();
    const GLRenderTargetView* target = static_cast<const GLRenderTargetView*>(view);
    bool complete = false;
    GLuint framebuffer = framebufferFor({target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                                        complete);
    if (!complete) return;
    setScissorTest(false);
    setColorMask(0, 15);
    dirty |= DIRTY_BLEND | DIRTY_RASTERIZER;
    switch (target->attachment.format->kind) {
    case FORMAT_KIND_UINT: {
        GLuint values[4] = {GLuint(color[0]), GLuint(color[1]), GLuint(color[2]), GLuint(color[3])};
        glClearNamedFramebufferuiv(framebuffer, GL_COLOR, 0, values);
        break;
    }
    case FORMAT_KIND_SINT: {
        GLint values[4] = {GLint(color[0]), GLint(color[1]), GLint(color[2]), GLint(color[3])};
        glClearNamedFramebufferiv(framebuffer, GL_COLOR, 0, values);
        break;
    }
    default:
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, color);
        break;
    }
    debugCheckGL("ClearRenderTargetView");
}

void GLDevice::ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) {
    if (!view || !(flags & (D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL))) return;
    makeCurrent();
    const GLDepthStencilView* target = static_cast<const GLDepthStencilView*>(view);
    bool complete = false;
    GLuint framebuffer = framebufferFor({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, target},
                                        complete);
    if (!complete) return;
    setScissorTest(false);
    dirty |= DIRTY_DEPTH_STENCIL | DIRTY_RASTERIZER;
    const bool clearDepth = flags & D3D10_CLEAR_DEPTH;
    const bool clearStencil = (flags & D3D10_CLEAR_STENCIL) && target->attachment.format->hasStencil;
    if (clearDepth) setDepthMask(true);
    if (clearStencil) setStencilWriteMask(0xff);
    if (clearDepth && clearStencil) {
        glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, GLint(stencil));
    } else if (clearDepth) {
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
    } else if (clearStencil) {
        GLint value = stencil;
        glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &value);
    }
    debugCheckGL("ClearDepthStencilView");
}

namespace {

// Whether two textures have the same layout for a raw copy: the same kind,
// levels, slices and samples, the same bytes per texel or block (and the same
// format where one side is depth), and sizes
// that match, where a block-compressed side counts 4 x 4 texels per texel of
// the other side.
bool copyCompatible(const GLTexture& a, const GLTexture& b) {
    const TextureShape &s = a.shape, &t = b.shape;
    if (s.dimension != t.dimension || s.mipLevels != t.mipLevels || s.arraySize != t.arraySize ||
        s.samples != t.samples || s.depth != t.depth)
        return false;
    if (a.storage->bytes != b.storage->bytes) return false;
    // Depth data is copied only into the same depth format.
    if ((a.storage->kind == FORMAT_KIND_DEPTH || b.storage->kind == FORMAT_KIND_DEPTH) &&
        a.storage->internalFormat != b.storage->internalFormat)
        return false;
    if (a.storage->compressed == b.storage->compressed) return s.width == t.width && s.height == t.height;
    const TextureShape& blocks = a.storage->compressed ? s : t;
    const TextureShape& texels = a.storage->compressed ? t : s;
    return (blocks.width + 3) / 4 == texels.width && (blocks.height + 3) / 4 == texels.height;
}

}  // namespace

void GLDevice::CopyResource(ID3D10Resource* destination, ID3D10Resource* source) {
    const char* op = "CopyResource";
    if (!destination || !source) return reportIgnored(op, "a resource is null");
    if (destination == source) return reportIgnored(op, "the source is the destination");
    makeCurrent();
    if (GLBuffer* to = glBufferOf(destination)) {
        GLBuffer* from = glBufferOf(source);
        if (!from) return reportIgnored(op, "a buffer is copied only from a buffer");
        if (from->desc.ByteWidth != to->desc.ByteWidth) return reportIgnored(op, "the buffers differ in size");
        if (to->desc.Usage == D3D10_USAGE_IMMUTABLE) return reportIgnored(op, "the destination is immutable");
        const GLsizeiptr size = to->desc.ByteWidth;
        if (to->name && from->name)
            glCopyNamedBufferSubData(from->name, to->name, 0, 0, size);
        else if (from->name)
            glGetNamedBufferSubData(from->name, 0, size, to->staging.data());
        else if (to->name)
            glNamedBufferSubData(to->name, 0, size, from->staging.data());
        else
            std::memcpy(to->staging.data(), from->staging.data(), size_t(size));
        debugCheckGL("CopyResource (buffer)");
        return;
    }
    GLTexture* to = glTextureOf(destination);
    GLTexture* from = glTextureOf(source);
    if (!to || !from) return reportIgnored(op, "a texture is copied only from a texture");
    if (to->shape.usage == D3D10_USAGE_IMMUTABLE) return reportIgnored(op, "the destination is immutable");
    if (!copyCompatible(*to, *from))
        return reportIgnored(op, "the textures differ in kind, size, levels, slices, samples or bytes per texel or block");
    const TextureShape& shape = from->shape;
    if (to->name && from->name) {
        for (UINT level = 0; level < shape.mipLevels; ++level) {
            UINT width = shape.levelWidth(level), height = shape.levelHeight(level), depth = shape.levelDepth(level);
            if (shape.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D)
                height = shape.arraySize;  // a 1D array holds its slices as rows
            else if (shape.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D)
                depth = shape.arraySize;
            glCopyImageSubData(from->name, from->target, GLint(level), 0, 0, 0, to->name, to->target, GLint(level), 0, 0,
                               0, GLsizei(width), GLsizei(height), GLsizei(depth));
        }
    } else {
        for (UINT i = 0; i < shape.subresourceCount(); ++i) {
            const UINT level = i % shape.mipLevels;
            if (from->name) {
                from->download(i, to->staging.data() + to->stagingOffset[i]);
            } else if (to->name) {
                to->upload(i, nullptr, from->staging.data() + from->stagingOffset[i], from->rowPitch(level),
                           from->depthPitch(level));
            } else {
                const size_t size = size_t(from->depthPitch(level)) * shape.levelDepth(level);
                std::memcpy(to->staging.data() + to->stagingOffset[i], from->staging.data() + from->stagingOffset[i],
                            size);
            }
        }
    }
    debugCheckGL("CopyResource");
}

void GLDevice::UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box, const void* data,
                                 UINT rowPitch, UINT depthPitch) {
    if (!destination || !data) return;
    makeCurrent();
    if (GLBuffer* buffer = glBufferOf(destination)) {
        if (buffer->desc.Usage != D3D10_USAGE_DEFAULT || subresource != 0) return;
        UINT begin = box ? box->left : 0, end = box ? box->right : buffer->desc.ByteWidth;
        if (begin >= end || end > buffer->desc.ByteWidth) return;
        glNamedBufferSubData(buffer->name, begin, end - begin, data);
        debugCheckGL("UpdateSubresource (buffer)");
        return;
    }
    GLTexture* texture = glTextureOf(destination);
    if (!texture || texture->shape.usage != D3D10_USAGE_DEFAULT || texture->shape.samples > 1 ||
        subresource >= texture->shape.subresourceCount())
        return;
    if (box) {
        const UINT level = subresource % texture->shape.mipLevels;
        if (box->left >= box->right || box->top >= box->bottom || box->front >= box->back ||
            box->right > texture->shape.levelWidth(level) || box->bottom > texture->shape.levelHeight(level) ||
            box->back > texture->shape.levelDepth(level))
            return;
        // Whole blocks only; a partial block is allowed only at the level's edge.
        if (texture->storage->compressed &&
            (((box->left | box->top) & 3) || ((box->right & 3) && box->right != texture->shape.levelWidth(level)) ||
             ((box->bottom & 3) && box->bottom != texture->shape.levelHeight(level))))
            return;
    }
    texture->upload(subresource, box, data, rowPitch, depthPitch);
    debugCheckGL("UpdateSubresource");
}

void GLDevice::attachForBlit(GLuint framebuffer, GLTexture* texture, UINT subresource) {
    const UINT level = subresource % texture->shape.mipLevels, layer = subresource / texture->shape.mipLevels;
    glNamedFramebufferTextureLayer(framebuffer, GL_COLOR_ATTACHMENT0, texture->name, GLint(level), GLint(layer));
}

void GLDevice::ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource, ID3D10Resource* source,
                                  UINT sourceSubresource, DXGI_FORMAT format) {
    GLTexture* to = glTextureOf(destination);
    GLTexture* from = glTextureOf(source);
    if (!to || !from || !to->name || !from->name) return;
    if (from->shape.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D || to->shape.dimension != from->shape.dimension ||
        from->shape.samples < 2 || to->shape.samples != 1 || sourceSubresource >= from->shape.subresourceCount() ||
        destinationSubresource >= to->shape.subresourceCount())
        return;
    const FormatInfo* resolved = lookupFormat(format);
    if (!resolved || resolved->kind != FORMAT_KIND_FLOAT || resolved->bytes != from->storage->bytes ||
        to->storage->bytes != from->storage->bytes)
        return;
    const UINT level = destinationSubresource % to->shape.mipLevels;
    const GLint width = GLint(to->shape.levelWidth(level)), height = GLint(to->shape.levelHeight(level));
    if (width != GLint(from->shape.width) || height != GLint(from->shape.height)) return;
    makeCurrent();
    attachForBlit(blitRead, from, sourceSubresource);
    attachForBlit(blitDraw, to, destinationSubresource);
    setScissorTest(false);
    dirty |= DIRTY_RASTERIZER;
    glBlitNamedFramebuffer(blitRead, blitDraw, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glNamedFramebufferTextureLayer(blitRead, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    glNamedFramebufferTextureLayer(blitDraw, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    debugCheckGL("ResolveSubresource");
}

void GLDevice::Flush() {
    makeCurrent();
    glFlush();
}

// ---------------------------------------------------------------------------
// The swap chain's present

void GLDevice::presentTexture(GLTexture* texture, GLTexture* resolveInto, SDL_Window* window, int windowWidth,
                              int windowHeight, UINT syncInterval) {
    if (currentWindow != window || SDL_GL_GetCurrentContext() != context || SDL_GL_GetCurrentWindow() != window) {
        SDL_GL_MakeCurrent(window, context);
        currentWindow = window;
        swapInterval = -1;
    }
    const int interval = syncInterval ? 1 : 0;
    if (swapInterval != interval) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval = interval;
    }
    GLTexture* shown = texture;
    const GLint width = GLint(texture->shape.width), height = GLint(texture->shape.height);
    setScissorTest(false);
    dirty |= DIRTY_RASTERIZER;
    if (texture->shape.samples > 1 && resolveInto) {
        attachForBlit(blitRead, texture, 0);
        attachForBlit(blitDraw, resolveInto, 0);
        glBlitNamedFramebuffer(blitRead, blitDraw, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        glNamedFramebufferTextureLayer(blitDraw, GL_COLOR_ATTACHMENT0, 0, 0, 0);
        shown = resolveInto;
    }
    attachForBlit(blitRead, shown, 0);
    // Texture row 0 is the top; the window's row 0 is the bottom. The bytes
    // go to the window as they are, whatever encoding either side has.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitNamedFramebuffer(blitRead, 0, 0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                           width == windowWidth && height == windowHeight ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glNamedFramebufferTextureLayer(blitRead, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    debugCheckGL("Present");
    SDL_GL_SwapWindow(window);
}

void GLDevice::releaseWindow(SDL_Window* window) {
    if (currentWindow != window) return;
    currentWindow = hiddenWindow;
    SDL_GL_MakeCurrent(hiddenWindow, context);
}

// ---------------------------------------------------------------------------
// Forgetting objects that die

void GLDevice::forgetName(GLuint* names, size_t count, GLuint name) {
    // OpenGL unbinds a deleted object everywhere in the current context.
    for (size_t i = 0; i < count; ++i)
        if (names[i] == name) names[i] = 0;
}

void GLDevice::forgetResource(GLTexture*) { makeCurrent(); }

void GLDevice::forgetResource(GLBuffer* buffer) {
    makeCurrent();
    for (UINT s = 0; s < stageCount; ++s)
        for (UINT slot = 0; slot < constantSlots; ++slot)
            if (pipeline.stages[s].constantBuffers[slot] == buffer) {
                pipeline.stages[s].constantBuffers[slot] = nullptr;
                pipeline.stages[s].dirtyConstantBuffers |= 1u << slot;
            }
    for (UINT slot = 0; slot < vertexSlots; ++slot)
        if (pipeline.vertexBuffers[slot].buffer == buffer) {
            pipeline.vertexBuffers[slot] = VertexBinding();
            pipeline.dirtyVertexBuffers |= 1u << slot;
            dirty |= DIRTY_VERTEX_BUFFERS;
        }
    if (pipeline.indexBuffer == buffer) {
        pipeline.indexBuffer = nullptr;
        dirty |= DIRTY_INDEX_BUFFER;
    }
    if (!buffer->name) return;
    forgetName(applied.uniformBuffers, stageCount * constantSlots, buffer->name);
    for (Applied::Binding& binding : applied.bindings)
        if (binding.buffer == buffer->name) binding.buffer = 0;
    if (applied.elementBuffer == buffer->name) applied.elementBuffer = 0;
}

void GLDevice::forgetView(const void* view) {
    makeCurrent();
    for (Stage& stage : pipeline.stages)
        for (GLShaderResourceView*& slot : stage.resources)
            if (slot && static_cast<const void*>(slot) == view) {
                slot = nullptr;
                stage.texturesDirty = true;
            }
    for (const void*& target : pipeline.targets)
        if (target == view) {
            target = nullptr;
            dirty |= DIRTY_TARGETS;
        }
    for (auto entry = framebuffers.begin(); entry != framebuffers.end();) {
        bool uses = false;
        for (const void* v : entry->first) uses |= v == view;
        if (!uses) {
            ++entry;
            continue;
        }
        if (applied.framebuffer == entry->second.first) {
            applied.framebuffer = 0;
            dirty |= DIRTY_TARGETS;
        }
        glDeleteFramebuffers(1, &entry->second.first);
        entry = framebuffers.erase(entry);
    }
}

void GLDevice::forgetTextureName(GLuint name) {
    forgetName(applied.unitTextures, stageCount * SHADER_TEXTURE_UNITS_PER_STAGE, name);
}

void GLDevice::forgetSamplerName(GLuint name) {
    forgetName(applied.unitSamplers, stageCount * SHADER_TEXTURE_UNITS_PER_STAGE, name);
}

void GLDevice::forgetState(const void* state) {
    makeCurrent();
    if (pipeline.blend == state) pipeline.blend = nullptr, dirty |= DIRTY_BLEND;
    if (pipeline.depthStencil == state) pipeline.depthStencil = nullptr, dirty |= DIRTY_DEPTH_STENCIL;
    if (pipeline.rasterizer == state) pipeline.rasterizer = nullptr, dirty |= DIRTY_RASTERIZER;
    if (pipeline.layout == state) pipeline.layout = nullptr, dirty |= DIRTY_INPUT;
    for (Stage& stage : pipeline.stages)
        for (GLSamplerState*& slot : stage.samplers)
            if (slot && static_cast<const void*>(slot) == state) {
                slot = nullptr;
                stage.texturesDirty = true;
            }
}

void GLDevice::forgetShader(GLShaderStage* shader) {
    makeCurrent();
    for (UINT s = 0; s < stageCount; ++s) {
        if (pipeline.stages[s].shader == shader) {
            pipeline.stages[s].shader = nullptr;
            dirty |= DIRTY_PROGRAMS;
        }
        if (applied.programs[s] == shader->program) {
            applied.programs[s] = 0;
            glUseProgramStages(pipelineObject, stageBits[s], 0);
        }
    }
}
