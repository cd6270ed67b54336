#pragma once
// Direct3D10Renderer: the renderer on the Direct3D 10.1 device of gpu/.
//
// Life: the device layer makes the device and swap chain, then
//   Direct3D10Renderer* renderer = new Direct3D10Renderer(device);
//   renderer->setFrameBuffer(backBufferRTV, depthBufferDSV);   // and after every resize
//   ... the default states (rasterizer state 0 first among the rasterizer
//       states: rasterizer ID_NONE means state 0), the font ...
//   per frame: setViewport(width, height); draws; the GUI's begin2D and 2D draws
//   delete renderer;   // before the device is released
// The renderer does not own the device or the two frame-buffer views; it owns
// everything made through it, and its destructor releases all of it.
//
// Shaders (d3d10_shaders.cpp): each stage is compiled for shader model 4.1
// with matrices packed row by row, so a mat4 set with setConstantBytes
// reaches the shader as the same rows. Reflection gives one name-sorted
// table of constants, one of textures and one of samplers per shader, merged
// across the stages; the setters of d3d10_constants.cpp look names up there.
// A stage that does not compile shows the compiler's text (file name and the
// file's own line numbers) with errorMessage.
//
// Constants are copied into system-memory copies of the constant buffers
// and uploaded, per buffer, only when their bytes changed. Textures and
// samplers are selected per stage and slot; each commit sends, per stage,
// one call covering the lowest to the highest changed slot.
//
// Modules: d3d10_shaders.cpp (compilation, reflection, findSlot),
// d3d10_constants.cpp (constants, texture and sampler slots, bindShader),
// d3d10_vertex.cpp (vertex formats and buffers), d3d10_states.cpp (sampler,
// blend, depth and rasterizer states), d3d10_frame.cpp (life, targets,
// clear, draws, 2D drawing, finish), d3d10_textures.cpp (textures, targets
// and views).

#include "gpu/device.h"
#include "renderer/renderer.h"

#include <cstring>

// Binary search of a table sorted by `name` with strcmp (exact, case-sensitive).
// Null when the name is not there; a table of count 0 is never read.
template <class Entry>
Entry* findSlot(unsigned count, Entry* table, const char* name) {
    int lo = 0;
    int hi = int(count) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(name, table[mid].name);
        if (c == 0) return &table[mid];
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// Shader stages of the per-stage slot arrays.
enum PipelineStage {
    STAGE_VERTEX = 0,
    STAGE_GEOMETRY = 1,
    STAGE_PIXEL = 2,
    STAGE_COUNT = 3,
};

constexpr int MAX_TEXTURE_SLOTS = 16;  // t0 to t15 per stage
constexpr int MAX_SAMPLER_SLOTS = 16;  // s0 to s15 per stage

// Size of the dynamic vertex buffer every 2D draw streams through.
constexpr unsigned ROLLING_BUFFER_SIZE = 65536;
// copyToRollingBuffer's result for a block it could not write (larger than
// the buffer, or the buffer could not be made or mapped).
constexpr unsigned ROLLING_BUFFER_FAILED = ~0u;

class Direct3D10Renderer : public Renderer {
public:
    explicit Direct3D10Renderer(ID3D10Device1* device);
    ~Direct3D10Renderer() override;

    void reset(unsigned flags = RESET_ALL) override;

    TextureID addTexture(Image& image, SamplerStateID samplerState, unsigned flags) override;
    TextureID addRenderTarget(int width, int height, int depth, int arraySize, FORMAT format, int msaaSamples,
                              SamplerStateID samplerState, unsigned flags) override;
    TextureID addDepthTarget(int width, int height, int arraySize, FORMAT format, int msaaSamples,
                             SamplerStateID samplerState, unsigned flags) override;
    bool resizeRenderTarget(TextureID renderTarget, int width, int height, int depth, int arraySize) override;
    void removeTexture(TextureID texture) override;

    ShaderID addShader(const char* vsText, const char* gsText, const char* fsText, int vsLine, int gsLine, int fsLine,
                       const char* header, const char* extra, const char* fileName, int reserved0 = 0,
                       int reserved1 = 0, int reserved2 = 0) override;
    // The 2D drawing's own shaders are not removed either.
    void removeShader(ShaderID shader) override;
    VertexFormatID addVertexFormat(const VertexAttribDesc* attribs, unsigned nAttribs, ShaderID shader) override;
    VertexBufferID addVertexBuffer(unsigned size, BufferAccess access, const void* data) override;
    IndexBufferID addIndexBuffer(unsigned nIndices, unsigned indexSize, BufferAccess access, const void* data) override;

    SamplerStateID addSamplerState(Filter filter, AddressMode s, AddressMode t, AddressMode r, float lodBias,
                                   unsigned maxAniso, int compareFunc) override;
    BlendStateID addBlendState(int srcFactor, int destFactor, int blendMode, unsigned mask) override;
    DepthStateID addDepthState(bool depthTest, bool depthWrite, int depthFunc, bool stencilTest, uint8_t stencilMask,
                               int stencilFunc, int stencilFail, int depthFail, int stencilPass) override;
    RasterizerStateID addRasterizerState(int cullMode, int fillMode, bool multiSample, bool scissor) override;

    void setTexture(const char* name, TextureID texture, SamplerStateID samplerState) override;
    void setTexture(const char* name, TextureID texture) override;
    void setTextureSlice(const char* name, TextureID texture, int slice) override;
    void commitTextures() override;
    void setSamplerState(const char* name, SamplerStateID samplerState) override;
    void commitSamplerStates() override;
    void setConstantBytes(const char* name, const void* data, int size) override;
    void commitConstants() override;

    void bindRenderTargets(const TextureID* colorRTs, unsigned nRenderTargets, TextureID depthRT, int depthSlice,
                           const int* slices) override;
    void bindBackBuffer() override;

    void bindShader(ShaderID shader) override;
    void bindVertexFormat(VertexFormatID vertexFormat) override;
    void bindVertexBuffer(int stream, VertexBufferID vertexBuffer, int offset) override;
    void bindIndexBuffer(IndexBufferID indexBuffer) override;
    void bindBlendState(BlendStateID blendState, unsigned sampleMask) override;
    void bindDepthState(DepthStateID depthState, unsigned stencilRef) override;
    void bindRasterizerState(RasterizerStateID rasterizerState) override;

    void clear(bool clearColor, bool clearDepth, bool clearStencil, const float* color, float depth,
               unsigned stencil) override;
    void drawArrays(Primitive primitive, int firstVertex, int nVertices) override;
    void drawElements(Primitive primitive, int firstIndex, int nIndices, int firstVertex, int nVertices) override;

    void begin2D(float left, float right, float top, float bottom) override;
    void drawSolid2D(Primitive primitive, const vec2* vertices, unsigned nVertices, BlendStateID blendState,
                     DepthStateID depthState, const vec4* color) override;
    void drawTextured2D(Primitive primitive, const TexVertex* vertices, unsigned nVertices, TextureID texture,
                        SamplerStateID samplerState, BlendStateID blendState, DepthStateID depthState,
                        const vec4* color) override;

    void flush() override;
    void finish() override;

    // The back buffer's view and the main depth buffer's view (may be null);
    // not owned. Given after creation and after every resize of the swap chain.
    void setFrameBuffer(ID3D10RenderTargetView* rtv, ID3D10DepthStencilView* dsv);

    // Puts a resource made by the caller into the texture table; the table
    // now owns it (removeTexture releases it).
    TextureID addTextureResource(ID3D10Resource* resource);
    // The device resource behind a texture handle (null after removal).
    ID3D10Resource* getResource(TextureID texture) const { return textures[texture].texture; }
    // The size of a texture's first level in texels (a 1D texture is 1 high).
    int getTextureWidth(TextureID texture) const { return textures[texture].width; }
    int getTextureHeight(TextureID texture) const { return textures[texture].height; }

    // Views of a resource: format 0 means the resource's own format, slice -1
    // all slices, otherwise that one slice. Null (after a message) on failure.
    ID3D10ShaderResourceView* createSRV(ID3D10Resource* resource, DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN,
                                        int slice = -1);
    ID3D10RenderTargetView* createRTV(ID3D10Resource* resource, DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN,
                                      int slice = -1);
    ID3D10DepthStencilView* createDSV(ID3D10Resource* resource, DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN,
                                      int slice = -1);

    ID3D10Device1* getDevice() const { return device; }

protected:
    // Copies a block of vertices into the rolling buffer and returns its byte
    // offset there; the buffer starts again from 0 (discarding) when the block
    // does not fit.
    unsigned copyToRollingBuffer(unsigned size, const void* data);
    // Make the 2D drawing's shader and vertex format on first use; false while
    // either cannot be made (the draw is then skipped and tried again next time).
    bool makePlain2D();
    bool makeTextured2D();
    // Streams the vertices through the rolling buffer and draws them with one
    // of the two 2D shaders (the texture and sampler go to "Base" and "base").
    void draw2D(ShaderID shader, VertexFormatID vertexFormat, Primitive primitive, const void* vertices,
                unsigned nVertices, unsigned vertexSize, TextureID texture, SamplerStateID samplerState,
                BlendStateID blendState, DepthStateID depthState, const vec4* color);
    // The three texture setters: selects the texture and slice in every stage
    // that binds the name, and with a sampler state also that sampler in the
    // sampler slot of the same number.
    void selectTexture(const char* name, TextureID texture, int slice, const SamplerStateID* samplerState);
    // Shows, once per renderer, that finish could not wait for the device.
    void reportQueryFailure();

    ID3D10Device1* device;                   // not owned
    ID3D10RenderTargetView* frameBufferRTV;  // not owned
    ID3D10DepthStencilView* frameBufferDSV;  // not owned; may be null

    // Per stage and slot: -1 = nothing. A slice of -1 is the texture's
    // whole-resource view, otherwise an index into its srvArray.
    TextureID selectedTextures[STAGE_COUNT][MAX_TEXTURE_SLOTS];
    TextureID currentTextures[STAGE_COUNT][MAX_TEXTURE_SLOTS];
    int selectedTextureSlices[STAGE_COUNT][MAX_TEXTURE_SLOTS];
    int currentTextureSlices[STAGE_COUNT][MAX_TEXTURE_SLOTS];
    SamplerStateID selectedSamplers[STAGE_COUNT][MAX_SAMPLER_SLOTS];
    SamplerStateID currentSamplers[STAGE_COUNT][MAX_SAMPLER_SLOTS];

    // The built-in 2D drawing, made on first use.
    VertexBufferID rollingBuffer;
    unsigned rollingOffset;  // next free byte of the rolling buffer
    ShaderID plainShader;
    VertexFormatID plainVertexFormat;
    ShaderID texShader;
    VertexFormatID texVertexFormat;
    float scaleBias2D[4];  // pixel-to-clip mapping, set by begin2D

    ID3D10Query* eventQuery;  // made by the first finish; owned
    bool queryFailureReported;
};
