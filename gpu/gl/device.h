#pragma once
// The device on OpenGL 4.5 core: what D3D10CreateDevice1 returns.
//
// Conventions kept (the reason for each setting made at creation):
// glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE) gives Direct3D's clip depth
// 0 to 1 and puts clip-space y = +1 on the first row of a render target, so
// texture row 0 is the top row everywhere; pixel centres are at .5; front
// faces are clockwise unless a rasterizer state says otherwise.
//
// Binding is lazy: the binding calls write the pipeline record below and
// mark what they changed; a draw applies the changed parts through
// compare-before-call caches of the OpenGL state, so unchanged state costs no
// OpenGL call. Objects dying while bound are removed from the record and the
// caches (see the forget* calls their destructors make).

#include "gpu/device.h"
#include "gpu/device_wrapper.h"
#include "gpu/gl/buffer.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/input_layout.h"
#include "gpu/gl/query.h"
#include "gpu/gl/shaders.h"
#include "gpu/gl/states.h"
#include "gpu/gl/texture.h"
#include "gpu/gl/views.h"

#include <SDL2/SDL.h>

#include <array>
#include <map>
#include <vector>

// The views the output merger draws into: up to 8 colour views and one
// depth-stencil view; a key of the device's framebuffers.
struct TargetSet {
    const GLRenderTargetView* colour[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT] = {};
    const GLDepthStencilView* depth = nullptr;

    bool empty() const;
    bool operator==(const TargetSet& other) const;
    bool operator<(const TargetSet& other) const;
};

// The program-pipeline stage bit of each stage, in ShaderStage order.
inline constexpr GLbitfield stageBits[3] = {GL_VERTEX_SHADER_BIT, GL_GEOMETRY_SHADER_BIT, GL_FRAGMENT_SHADER_BIT};

class GLDevice final : public ID3D10Device1 {
public:
    // Makes the context; null where no OpenGL 4.5 core context can be had.
    static GLDevice* create();
    ~GLDevice() override;

    // ID3D10Device
    void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void VSSetShader(ID3D10VertexShader* shader) override;
    void VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void GSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void GSSetShader(ID3D10GeometryShader* shader) override;
    void GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void PSSetShader(ID3D10PixelShader* shader) override;
    void PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void IASetInputLayout(ID3D10InputLayout* layout) override;
    void IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) override;
    void OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views, ID3D10DepthStencilView* depth) override;
    void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) override;
    void RSSetState(ID3D10RasterizerState* state) override;
    void RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT count, const D3D10_RECT* rects) override;
    void Draw(UINT vertexCount, UINT startVertex) override;
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
    void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) override;
    void CopyResource(ID3D10Resource* destination, ID3D10Resource* source) override;
    void UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;
    void ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource, ID3D10Resource* source,
                            UINT sourceSubresource, DXGI_FORMAT format) override;
    void ClearState() override;
    void Flush() override;
    HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                         ID3D10Buffer** buffer) override;
    HRESULT CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture1D** texture) override;
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture2D** texture) override;
    HRESULT CreateTexture3D(const D3D10_TEXTURE3D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture3D** texture) override;
    HRESULT CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D10RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D10DepthStencilView** view) override;
    HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                              SIZE_T signatureSize, ID3D10InputLayout** layout) override;
    HRESULT CreateVertexShader(const void* code, SIZE_T size, ID3D10VertexShader** shader) override;
    HRESULT CreateGeometryShader(const void* code, SIZE_T size, ID3D10GeometryShader** shader) override;
    HRESULT CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) override;
    HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) override;
    HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) override;
    HRESULT CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) override;
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) override;
    // ID3D10Device1
    HRESULT CreateShaderResourceView1(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc,
                                      ID3D10ShaderResourceView1** view) override;
    D3D10_FEATURE_LEVEL1 GetFeatureLevel() override { return D3D10_FEATURE_LEVEL_10_1; }

    // For the objects of the layer.
    void makeCurrent();
    bool supportsSampleCount(GLenum internalFormat, UINT samples);
    bool anisotropySupported() const { return hasAnisotropy; }
    // Timer queries: a timestamp counter of at least one bit (OpenGL may
    // give none); the disjoint flag of EXT_disjoint_timer_query.
    bool timerQueriesSupported() const { return hasTimerQueries; }
    bool disjointFlagSupported() const { return hasDisjointFlag; }
    void forgetResource(GLTexture* texture);
    void forgetResource(GLBuffer* buffer);
    void forgetView(const GLShaderResourceView* view);
    void forgetView(const GLRenderTargetView* view);
    void forgetView(const GLDepthStencilView* view);
    void forgetState(const GLInputLayout* layout);
    void forgetState(const GLSamplerState* state);
    void forgetState(const GLBlendState* state);
    void forgetState(const GLDepthStencilState* state);
    void forgetState(const GLRasterizerState* state);
    void forgetShader(GLShaderStage* shader);
    // OpenGL unbinds a deleted texture or sampler from every unit; the
    // caches follow.
    void forgetTextureName(GLuint name);
    void forgetSamplerName(GLuint name);

    // For the swap chain: copies level 0, slice 0 of a 2D texture into the
    // window's framebuffer, flipped (the window's first row is at the
    // bottom), resolving it first when it is multisampled, and swaps.
    // resolveInto is a single-sample texture of the same size and format,
    // needed only when the texture is multisampled.
    void presentTexture(GLTexture* texture, GLTexture* resolveInto, SDL_Window* window, int windowWidth,
                        int windowHeight, UINT syncInterval);
    // Makes the context current on its own hidden window again (before the
    // window it presented to goes away).
    void releaseWindow(SDL_Window* window);

private:
    GLDevice() = default;
    bool initialise();

    enum : uint32_t {
        DIRTY_TARGETS = 1u << 0,
        DIRTY_PROGRAMS = 1u << 1,
        DIRTY_INPUT = 1u << 2,
        DIRTY_VERTEX_BUFFERS = 1u << 3,
        DIRTY_INDEX_BUFFER = 1u << 4,
        DIRTY_BLEND = 1u << 5,
        DIRTY_DEPTH_STENCIL = 1u << 6,
        DIRTY_RASTERIZER = 1u << 7,
        DIRTY_VIEWPORTS = 1u << 8,
        DIRTY_SCISSORS = 1u << 9,
        DIRTY_ALL = 0x3ff,
    };

    static constexpr UINT stageCount = 3;
    static constexpr UINT resourceSlots = D3D10_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
    static constexpr UINT samplerSlots = D3D10_COMMONSHADER_SAMPLER_SLOT_COUNT;
    static constexpr UINT constantSlots = D3D10_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT;
    static constexpr UINT vertexSlots = D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;
    static constexpr UINT maxAttributes = 32;
    static constexpr UINT targetSlots = D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT;
    static constexpr UINT viewportSlots = 16;           // viewports and scissor rectangles
    static constexpr UINT constantBufferBytes = 65536;  // the largest constant buffer

    // What the application has bound.
    struct Stage {
        GLShaderStage* shader = nullptr;
        GLBuffer* constantBuffers[constantSlots] = {};
        GLShaderResourceView* resources[resourceSlots] = {};
        GLSamplerState* samplers[samplerSlots] = {};
        uint32_t dirtyConstantBuffers = 0;  // bit per slot
        bool texturesDirty = true;          // views, samplers or shader changed
    };
    struct VertexBinding {
        GLBuffer* buffer = nullptr;
        UINT stride = 0, offset = 0;
    };
    struct Pipeline {
        Stage stages[stageCount];
        GLInputLayout* layout = nullptr;
        VertexBinding vertexBuffers[vertexSlots];
        uint32_t dirtyVertexBuffers = 0;
        GLBuffer* indexBuffer = nullptr;
        UINT indexFormat = DXGI_FORMAT_UNKNOWN, indexOffset = 0;
        UINT topology = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
        TargetSet targets;
        GLBlendState* blend = nullptr;
        FLOAT blendFactor[4] = {1, 1, 1, 1};
        UINT sampleMask = 0xffffffffu;
        GLDepthStencilState* depthStencil = nullptr;
        UINT stencilRef = 0;
        GLRasterizerState* rasterizer = nullptr;
        UINT viewportCount = 0;
        D3D10_VIEWPORT viewports[viewportSlots] = {};
        UINT scissorCount = 0;
        D3D10_RECT scissors[viewportSlots] = {};
    };

    // What OpenGL has, as far as this device set it.
    struct Applied {
        GLuint framebuffer = 0;
        bool framebufferComplete = false;
        GLuint programs[stageCount] = {};
        GLuint uniformBuffers[stageCount * constantSlots] = {};
        GLuint unitTextures[stageCount * SHADER_TEXTURE_UNITS_PER_STAGE] = {};
        GLuint unitSamplers[stageCount * SHADER_TEXTURE_UNITS_PER_STAGE] = {};
        struct Attribute {
            bool enabled = false;
            // OpenGL starts attribute i on binding i, not 0: unknown until set.
            UINT slot = ~0u, offset = 0;
            GLint components = 4;
            GLenum type = GL_FLOAT;
            bool normalized = false, integer = false;
        } attributes[maxAttributes];
        struct Binding {
            GLuint buffer = 0;
            UINT stride = 0, offset = 0, divisor = 0;
        } bindings[vertexSlots];
        GLuint elementBuffer = 0;
        // Blend.
        bool blend[targetSlots] = {};
        GLenum blendFunc[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
        GLenum blendEquation[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
        UINT8 colorMask[targetSlots] = {15, 15, 15, 15, 15, 15, 15, 15};
        FLOAT blendColor[4] = {0, 0, 0, 0};
        bool alphaToCoverage = false;
        bool sampleMaskEnabled = false;
        UINT sampleMask = 0xffffffffu;
        // Depth and stencil.
        bool depthTest = false, depthMask = true;
        GLenum depthFunc = GL_LESS;
        bool stencilTest = false;
        GLenum stencilFunc[2] = {GL_ALWAYS, GL_ALWAYS};
        GLint stencilRef[2] = {0, 0};
        GLuint stencilReadMask[2] = {~0u, ~0u};
        GLuint stencilWriteMask[2] = {~0u, ~0u};
        GLenum stencilOps[2][3] = {{GL_KEEP, GL_KEEP, GL_KEEP}, {GL_KEEP, GL_KEEP, GL_KEEP}};
        // Rasterizer.
        GLenum polygonMode = GL_FILL;
        bool cull = false;
        GLenum cullFace = GL_BACK, frontFace = GL_CCW;
        bool polygonOffset = false;
        float offsetFactor = 0, offsetUnits = 0;
        bool depthClamp = false, scissorTest = false, multisample = true, lineSmooth = false;
        float viewports[viewportSlots][6] = {};
        GLint scissors[viewportSlots][4] = {};
    };

    void setConstantBuffers(UINT stage, UINT start, UINT count, ID3D10Buffer* const* buffers);
    void setShaderResources(UINT stage, UINT start, UINT count, ID3D10ShaderResourceView* const* views);
    void setSamplers(UINT stage, UINT start, UINT count, ID3D10SamplerState* const* samplers);
    void setShader(UINT stage, GLShaderStage* shader);

    // Draw-time application; false when nothing can be drawn.
    bool applyState();
    const char* emptyDrawReason(GLenum mode) const;
    void applyTargets();
    void applyPrograms();
    void applyConstantBuffers(UINT stage);
    void applyTextures(UINT stage);
    void applyInput();
    void applyVertexBuffers();
    void applyBlend();
    void applyDepthStencil();
    void applyRasterizer();
    void applyViewports();
    void applyScissors();

    // Cached OpenGL calls.
    void enable(GLenum capability, bool on, bool& applied);
    void setColorMask(UINT target, UINT8 mask);
    void setScissorTest(bool on);
    void setDepthMask(bool on);
    void setStencilWriteMask(GLuint mask);
    void bindFramebuffer(GLuint framebuffer);

    // The framebuffer object for a set of views, made on first use; complete
    // says whether OpenGL can draw into it.
    GLuint framebufferFor(const TargetSet& views, bool& complete);
    // Drops framebuffers and bindings of an output view that dies.
    void forgetTarget(const GLRenderTargetView* colour, const GLDepthStencilView* depth);
    // Attaches one subresource to a scratch framebuffer for a blit.
    void attachForBlit(GLuint framebuffer, GLTexture* texture, UINT subresource);
    void forgetName(GLuint* names, size_t count, GLuint name);

    SDL_Window* hiddenWindow = nullptr;
    SDL_Window* currentWindow = nullptr;
    SDL_GLContext context = nullptr;
    bool hasAnisotropy = false;
    bool hasTimerQueries = false;
    bool hasDisjointFlag = false;
    UINT vertexAttributes = 16;  // the driver's limit, at most maxAttributes
    GLuint pipelineObject = 0;
    GLuint vertexArray = 0;
    GLuint zeroConstants = 0;   // read by constant-buffer slots bound to null
    GLuint defaultSampler = 0;  // sampler slots bound to null
    GLuint pointSampler = 0;    // textures read only with Load
    GLuint blitRead = 0, blitDraw = 0;
    int swapInterval = -1;

    Pipeline pipeline;
    Applied applied;
    uint32_t dirty = DIRTY_ALL;
    std::map<TargetSet, std::pair<GLuint, bool>> framebuffers;
    std::map<std::pair<GLenum, UINT>, bool> sampleCounts;
};

// The OpenGL device behind a device or a chain of wrappers; null for
// anything else.
GLDevice* glDeviceOf(IUnknown* device);
