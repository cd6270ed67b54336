/*
 * Brings up a hidden window with an OpenGL 4.5 context, creates the device's objects through
 * factory functions, and copies finished textures to a window. The context moves between the
 * hidden window and the window being presented to, with currentWindow recording where it was last
 * put, so calls that need OpenGL go through makeCurrent first. Objects hold a reference to the
 * device, which keeps the context alive until the last of them is gone. Presenting changes some
 * OpenGL state directly and either restores it or marks it dirty for the next draw.
 */
#include "gpu/gl/device.h"

#include "gpu/device_wrapper.h"
#include "gpu/gl/checking.h"
#include "gpu/gl/renderer_name.h"

#include <cstdio>
#include <cstring>

// Creation of the device and its context, the Create* operations and the
// swap chain's present. The rest of the device: binding.cpp (the binding
// calls), apply.cpp (what a draw applies), state_cache.cpp (compare-before-
// call caches, and forgetting objects that die), work.cpp (draws, clears,
// copies).

namespace {

// A core profile offers extension names only one at a time, by index. The whole name is compared,
// so a longer name with the same beginning does not match.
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
// This may drop the last reference and destroy the device with its context, so it has to come
// after a derived class has deleted its OpenGL objects. Destructor order ensures that, since a
// base is destroyed after the derived body has run.
GLDeviceChild::~GLDeviceChild() { owner->Release(); }
// The caller receives a reference of its own and must release it.
void GLDeviceChild::getDevice(ID3D10Device** out) const {
    owner->AddRef();
    *out = owner;
}

// Starts SDL's video subsystem only if nobody else has. A device that fails halfway is released,
// so the destructor must cope with a missing window or context.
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
    // The window is created after the attributes because SDL reads them at creation. It gives the
    // context something to be current on before any real window exists and whenever a presented
    // window goes away.
    hiddenWindow = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!hiddenWindow) return false;
    context = SDL_GL_CreateContext(hiddenWindow);
    if (!context) return false;
    currentWindow = hiddenWindow;
    SDL_GL_MakeCurrent(hiddenWindow, context);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Checks what the driver actually delivered. The code below uses calls that entered core in
    // 4.5, such as glClipControl and the glCreate and glNamed functions.
    if (major < 4 || (major == 4 && minor < 5)) return false;
    recordRendererName(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // The combined limit is shared by all stages, and each stage needs its full number of units at
    // the same time, so the product is what must fit.
    if (units < GLint(stageCount * SHADER_TEXTURE_UNITS_PER_STAGE)) {
        std::fprintf(stderr, "graphics device: %d texture units, %u needed\n", units,
                     stageCount * SHADER_TEXTURE_UNITS_PER_STAGE);
        return false;
    }
    // 16 is the least that OpenGL guarantees, and it stands if the query writes nothing. The
    // result is then capped at maxAttributes.
    GLint attributes = 16;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    vertexAttributes = UINT(attributes) < maxAttributes ? UINT(attributes) : maxAttributes;
    hasAnisotropy =
        hasExtension("GL_ARB_texture_filter_anisotropic") || hasExtension("GL_EXT_texture_filter_anisotropic");
    GLint timestampBits = 0;
    glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &timestampBits);
    // A counter of 0 bits means that the driver accepts timestamp queries but cannot measure
    // anything.
    hasTimerQueries = timestampBits > 0;
    hasDisjointFlag = hasExtension("GL_EXT_disjoint_timer_query");

    // Uses Direct3D's conventions, with an upper-left origin and depth from 0 to 1. Row 0 of a
    // rendered texture is therefore its top, which is why presentTexture has to flip the image.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Rows are tightly packed in both directions. With OpenGL's default alignment of 4, a row of 3
    // one-byte texels would be taken as 4 bytes long and the rows after it would shift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_FRAMEBUFFER_SRGB);               // sRGB views encode on write, as in Direct3D
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);      // Direct3D filters across cube faces
    glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);  // strip cuts at index 0xffff / 0xffffffff
    glCreateProgramPipelines(1, &pipelineObject);
    glBindProgramPipeline(pipelineObject);
    // A core profile cannot draw without a vertex array object, so one is created and bound here.
    glCreateVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glCreateBuffers(1, &zeroConstants);
    std::vector<unsigned char> zeros(constantBufferBytes, 0);
    // With flags 0 the buffer cannot be updated or mapped afterwards, so its contents stay zero.
    glNamedBufferStorage(zeroConstants, GLsizeiptr(zeros.size()), zeros.data(), 0);
    defaultSampler = makeGLSampler(defaultSamplerDesc(), hasAnisotropy);
    // Differs from the default sampler in its filter only.
    D3D10_SAMPLER_DESC point = defaultSamplerDesc();
    point.Filter = D3D10_FILTER_MIN_MAG_MIP_POINT;
    pointSampler = makeGLSampler(point, hasAnisotropy);
    // Two reusable framebuffers for copies, one to read from and one to draw to. Both are fixed to
    // colour attachment 0, so a copy only has to attach its textures.
    glCreateFramebuffers(1, &blitRead);
    glCreateFramebuffers(1, &blitDraw);
    glNamedFramebufferReadBuffer(blitRead, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(blitDraw, GL_COLOR_ATTACHMENT0);
    for (auto& v : applied.viewports) v[2] = -1;  // unknown: the first draw sets them
    for (auto& s : applied.scissors) s[2] = -1;
    ClearState();
    // Errors stay pending in OpenGL until they are read, so this one check also covers the setup
    // calls above.
    return takeGLError() == GL_NO_ERROR;
}

GLDevice::~GLDevice() {
    // No context means that initialise stopped early and there are no OpenGL objects to delete.
    if (context) {
        // Deletes act on whichever context is current, so the device's own must be in place first.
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
    // The window goes last, after the context that was created on it.
    if (hiddenWindow) SDL_DestroyWindow(hiddenWindow);
}

// Taken back, the context always goes to its own window: a window it was
// presenting to may be gone (SDL releases the context when it destroys one).
void GLDevice::makeCurrent() {
    // Compares only the context, not the window. After a present the context may still be on the
    // presented window, and it is left there to spare a switch on each call.
    if (SDL_GL_GetCurrentContext() == context) return;
    SDL_GL_MakeCurrent(hiddenWindow, context);
    currentWindow = hiddenWindow;
}

// Answers from a cache keyed by format and count, so the driver is asked once for each pair. A
// single sample always counts as supported. If the driver lists 8, 4 and 2, then 4 gives true and
// 3 gives false, because only an exact match counts.
bool GLDevice::supportsSampleCount(GLenum internalFormat, UINT samples) {
    if (samples == 1) return true;
    auto key = std::make_pair(internalFormat, samples);
    auto found = sampleCounts.find(key);
    if (found != sampleCounts.end()) return found->second;
    makeCurrent();
    GLint count = 0;
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE_ARRAY, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
    // A format that the driver rejects leaves count at 0, so the list is empty and the answer is
    // no.
    std::vector<GLint> counts(size_t(count > 0 ? count : 0));
    if (count > 0)
        glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE_ARRAY, internalFormat, GL_SAMPLES, count, counts.data());
    // Discards an error caused by an unsuitable format, which would otherwise show up in a later,
    // unrelated check.
    takeGLError();
    bool supported = false;
    for (GLint c : counts) supported |= UINT(c) == samples;
    sampleCounts[key] = supported;
    return supported;
}

HRESULT D3D10CreateDevice1(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, void* software, UINT flags,
                           D3D10_FEATURE_LEVEL1 featureLevel, UINT sdkVersion, ID3D10Device1** device) {
    (void)adapter;
    // Comes before the argument checks, so the checking mode is switched on even when this call
    // then fails.
    if (flags & D3D10_CREATE_DEVICE_DEBUG) enableCheckingMode();
    if (!device) return E_INVALIDARG;
    *device = nullptr;
    if (driverType != D3D10_DRIVER_TYPE_HARDWARE || software || sdkVersion != D3D10_1_SDK_VERSION) return E_INVALIDARG;
    if (featureLevel != D3D10_FEATURE_LEVEL_10_1 && featureLevel != D3D10_FEATURE_LEVEL_10_0) return E_INVALIDARG;
    // The device's first reference passes to the caller, which is why there is no AddRef on
    // success.
    GLDevice* created = GLDevice::create();
    if (!created) return E_FAIL;
    *device = created;
    return S_OK;
}

// Follows a chain of wrappers down to the real device, and returns null for a null pointer, a
// foreign object or too deep a chain. No reference is added, so the result is good only while the
// caller keeps the device alive. The loop looks at 16 objects, so a device inside 15 wrappers is
// still found and one inside 16 is not.
GLDevice* glDeviceOf(IUnknown* device) {
    const int maxWrappers = 16;  // deeper is a cycle of wrappers, not a chain
    for (int depth = 0; device && depth < maxWrappers; ++depth) {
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
    // createGLBuffer issues OpenGL calls without making the context current itself, so it has to
    // happen here.
    makeCurrent();
    return createGLBuffer(this, desc, initialData, buffer);
}

HRESULT GLDevice::CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                  ID3D10Texture1D** texture) {
    if (texture) *texture = nullptr;
    if (!desc) return refuse("CreateTexture1D", "no description");
    makeCurrent();
    // The three texture calls translate their descriptions into one TextureShape and share
    // createGLTexture. Fields that a 1D description lacks, such as height and sample count, keep
    // the defaults of TextureShape.
    TextureShape shape;
    shape.dimension = D3D10_RESOURCE_DIMENSION_TEXTURE1D;
    shape.width = desc->Width;
    shape.mipLevels = desc->MipLevels;
    shape.arraySize = desc->ArraySize;
    shape.format = desc->Format;
    shape.usage = desc->Usage, shape.bindFlags = desc->BindFlags;
    shape.cpuAccessFlags = desc->CPUAccessFlags, shape.miscFlags = desc->MiscFlags;
    ID3D10Resource* resource = nullptr;
    // A null texture is passed on as a null pointer, not as the address of the local, so the
    // factory can see that the caller wants no object.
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
    // Of the three descriptions only the 2D one carries a sample count and quality.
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
    // A volume has a depth but no array size, so arraySize is left at its default.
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
    // The context is not made current here, so createGLInputLayout must not count on it. The same
    // holds for the blend, depth-stencil, rasterizer and query calls below.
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
    // The timer support found in initialise is handed over, so the factory need not ask the driver
    // again.
    return createGLQuery(this, desc, query, hasTimerQueries);
}

HRESULT GLDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) {
    if (!qualityLevels) return E_INVALIDARG;
    *qualityLevels = 0;
    const FormatInfo* info = lookupFormat(format);
    // An unknown format, or one without an OpenGL equivalent, is an error. A known format with an
    // unusable sample count is not: it succeeds with 0 quality levels.
    if (!info || !info->internalFormat) return E_INVALIDARG;
    if (sampleCount == 0 || sampleCount > 32 || info->compressed) return S_OK;
    *qualityLevels = supportsSampleCount(info->internalFormat, sampleCount) ? 1 : 0;
    return S_OK;
}

// ---------------------------------------------------------------------------
// The swap chain's present

void GLDevice::presentTexture(GLTexture* texture, GLTexture* resolveInto, SDL_Window* window, int windowWidth,
                              int windowHeight, UINT syncInterval) {
    // The device's own record is not enough: other code may have made a different context or
    // window current through SDL, so SDL is asked as well.
    if (currentWindow != window || SDL_GL_GetCurrentContext() != context || SDL_GL_GetCurrentWindow() != window) {
        SDL_GL_MakeCurrent(window, context);
        currentWindow = window;
        // No real interval is -1, so the comparison below fails and the interval is set again for
        // the new window.
        swapInterval = -1;
    }
    // Any sync interval above 0 becomes 1, so a request for 2 still waits for a single refresh.
    const int interval = syncInterval ? 1 : 0;
    if (swapInterval != interval) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval = interval;
    }
    GLTexture* shown = texture;
    const GLint width = GLint(texture->shape.width), height = GLint(texture->shape.height);
    // A blit is clipped by the scissor rectangle, so the test must be off here. The dirty bit
    // makes the next draw put the rasterizer's own setting back.
    setScissorTest(false);
    dirty |= DIRTY_RASTERIZER;
    // Samples are resolved at equal size first, because OpenGL does not allow a multisampled
    // source to be scaled in a blit. The copy to the window then reads the resolved texture.
    if (texture->shape.samples > 1 && resolveInto) {
        attachForBlit(blitRead, texture, 0);
        attachForBlit(blitDraw, resolveInto, 0);
        glBlitNamedFramebuffer(blitRead, blitDraw, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
        // Detaches the texture again; a texture left attached would keep its storage alive after
        // being deleted.
        glNamedFramebufferTextureLayer(blitDraw, GL_COLOR_ATTACHMENT0, 0, 0, 0);
        shown = resolveInto;
    }
    attachForBlit(blitRead, shown, 0);
    // Texture row 0 is the top; the window's row 0 is the bottom. The bytes
    // go to the window as they are, whatever encoding either side has.
    glDisable(GL_FRAMEBUFFER_SRGB);
    // The destination runs from windowHeight down to 0, which turns the image over. In a window
    // 600 high, texture row 0 lands at the edge where y is 600, the top. Nearest filtering copies
    // texels exactly when the sizes match; linear smooths the result when they differ.
    glBlitNamedFramebuffer(blitRead, 0, 0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
                           width == windowWidth && height == windowHeight ? GL_NEAREST : GL_LINEAR);
    // Draws count on this staying enabled since initialise, and no dirty bit would bring it back.
    glEnable(GL_FRAMEBUFFER_SRGB);
    glNamedFramebufferTextureLayer(blitRead, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    debugCheckGL("Present");
    SDL_GL_SwapWindow(window);
}

// To be called before a window is destroyed, so the context is not left on a dead one. A window
// that is not the current one needs nothing.
void GLDevice::releaseWindow(SDL_Window* window) {
    if (currentWindow != window) return;
    currentWindow = hiddenWindow;
    SDL_GL_MakeCurrent(hiddenWindow, context);
}
