#pragma once
// Renderer: the abstract rendering interface. It owns one table per kind of
// GPU resource, hands out integer handles into them, and caches pipeline
// state at two levels: the *selected* state (what the next draw wants) and
// the *current* state (what the device is known to have bound).
//
// Order of calls for one draw, as every caller makes it:
//   renderer->reset(RESET_ALL);
//   renderer->setShader(shader);                        // first: the named
//   renderer->setConstantBytes("color", &color, 16);    //  setters look their
//   renderer->setTexture("Base", texture);              //  names up in the
//   renderer->setSamplerState("base", linearClamp);     //  selected shader
//   renderer->setVertexFormat(format); renderer->setVertexBuffer(0, buffer, 0);
//   renderer->setBlendState(blendSrcAlpha); renderer->setDepthState(noDepthTest);
//   renderer->apply();                                  // binds what differs
//   renderer->drawArrays(PRIM_TRIANGLES, 0, 3);
// Render targets are not part of the selected state: bindRenderTargets and
// bindBackBuffer change them at once.
//
// Handles: a handle is the index at which its add operation appended the
// record. Records are never moved, compacted or reused (removing a texture
// or a shader empties its row and keeps it), so a handle stays valid for the
// renderer's life: a removed shader's handle binds no shader and its names
// select nothing, never another shader's. ID_NONE (-1) is every failed add's
// result and, as a binding, "nothing bound" (for the rasterizer state:
// rasterizer state 0). ID_KEEP (-2), in the selected state only, makes apply
// leave the item as the device has it (not allowed for the vertex format).
// ID_MAIN (-2), as a colour or depth target, is the window's back buffer or
// main depth buffer.
//
// Errors: add operations show their failure with errorMessage (a box titled
// "Error", also on stderr) and return ID_NONE, leaving the table unchanged.
// Handles passed to setters and binds are not validated.
//
// Ownership: the renderer owns every object made through it; the backend's
// destructor releases the device objects, the base destructor frees the
// tables. Tables live in memory from the C allocator and never shrink.

#include "gpu/d3d10_types.h"
#include "image/image.h"
#include "math/array.h"
#include "math/vector.h"

#include <cstdint>

typedef int TextureID;
typedef int ShaderID;
typedef int VertexFormatID;
typedef int VertexBufferID;
typedef int IndexBufferID;
typedef int SamplerStateID;
typedef int BlendStateID;
typedef int DepthStateID;
typedef int RasterizerStateID;
typedef int FontID;

constexpr int ID_NONE = -1;
constexpr int ID_KEEP = -2;  // selected state only
constexpr int ID_MAIN = -2;  // colour and depth targets only

// Groups of the selected state that reset() returns to their defaults.
enum : unsigned {
    RESET_SHADER = 0x01,
    RESET_VERTEX_FORMAT = 0x02,
    RESET_VERTEX_BUFFERS = 0x04,
    RESET_INDEX_BUFFER = 0x08,
    RESET_DEPTH_STATE = 0x10,
    RESET_BLEND_STATE = 0x20,
    RESET_RASTERIZER_STATE = 0x40,
    RESET_SAMPLER_STATES = 0x80,
    RESET_TEXTURES = 0x100,
    RESET_ALL = 0xFFFF,
};

constexpr int MAX_VERTEX_STREAMS = 8;
constexpr int MAX_RENDER_TARGETS = 8;

// Values 1, 3 and 6 keep their places in the numbering but name no primitive.
enum Primitive {
    PRIM_TRIANGLES = 0,
    PRIM_TRIANGLE_STRIP = 2,
    PRIM_LINES = 4,
    PRIM_LINE_STRIP = 5,
    PRIM_POINTS = 7,
};

enum BufferAccess {
    BUFFER_STATIC = 0,  // immutable: initial data required
    BUFFER_DEFAULT = 1,
    BUFFER_DYNAMIC = 2,  // written by mapping
};

enum Filter {
    FILTER_NEAREST = 0,  // top level only
    FILTER_LINEAR = 1,   // top level only
    FILTER_BILINEAR = 2,
    FILTER_TRILINEAR = 3,
    FILTER_BILINEAR_ANISOTROPIC = 4,
    FILTER_TRILINEAR_ANISOTROPIC = 5,
};

// Any value other than ADDRESS_WRAP clamps.
enum AddressMode {
    ADDRESS_WRAP = 0,
    ADDRESS_CLAMP = 1,
};

enum AttributeType {
    ATTRIB_GENERIC = 0,  // has no semantic name: no input layout can use it
    ATTRIB_POSITION = 1,
    ATTRIB_TEXCOORD = 2,
    ATTRIB_NORMAL = 3,
    ATTRIB_TANGENT = 4,
    ATTRIB_BINORMAL = 5,
};

enum AttributeFormat {
    ATTRIB_FORMAT_FLOAT = 0,  // 4 bytes per component
    ATTRIB_FORMAT_HALF = 1,   // 2 bytes; no 3-component form
    ATTRIB_FORMAT_UBYTE = 2,  // 1 byte, read normalised to 0..1; no 3-component form
};

// One vertex attribute: four ints in this order.
struct VertexAttribDesc {
    int stream;  // 0 to 7
    AttributeType type;
    AttributeFormat format;
    int size;  // components, 1 to 4
};

// A vertex of the textured 2D drawing and of text: position in the units of
// begin2D (pixels, y down), then the texture coordinate.
struct TexVertex {
    vec2 position;
    vec2 texCoord;
};

// Blend factors, blend operations, comparison functions, stencil operations,
// cull and fill modes are plain ints holding the graphics interface's own
// values, passed to the device unchanged. Named here for the callers.
enum : int {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOR = 3,
    BLEND_ONE_MINUS_SRC_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_ONE_MINUS_SRC_ALPHA = 6,
    BLEND_DST_ALPHA = 7,
    BLEND_ONE_MINUS_DST_ALPHA = 8,
    BLEND_DST_COLOR = 9,
    BLEND_ONE_MINUS_DST_COLOR = 10,
};
enum : int {
    BLENDMODE_ADD = 1,
    BLENDMODE_SUBTRACT = 2,
    BLENDMODE_REVERSE_SUBTRACT = 3,
    BLENDMODE_MIN = 4,
    BLENDMODE_MAX = 5,
};
// Colour write mask bits of addBlendState.
enum : unsigned {
    COLOR_MASK_RED = 0x1,
    COLOR_MASK_GREEN = 0x2,
    COLOR_MASK_BLUE = 0x4,
    COLOR_MASK_ALPHA = 0x8,
    COLOR_MASK_ALL = 0xF,
};
// Comparison functions; 0 as a sampler's compareFunc means no comparison.
enum : int {
    COMPARE_NONE = 0,
    COMPARE_NEVER = 1,
    COMPARE_LESS = 2,
    COMPARE_EQUAL = 3,
    COMPARE_LEQUAL = 4,
    COMPARE_GREATER = 5,
    COMPARE_NOTEQUAL = 6,
    COMPARE_GEQUAL = 7,
    COMPARE_ALWAYS = 8,
};
enum : int {
    STENCIL_KEEP = 1,
    STENCIL_ZERO = 2,
    STENCIL_REPLACE = 3,
    STENCIL_INCR_SAT = 4,
    STENCIL_DECR_SAT = 5,
    STENCIL_INVERT = 6,
    STENCIL_INCR = 7,
    STENCIL_DECR = 8,
};
enum : int {
    CULL_NONE = 1,
    CULL_FRONT = 2,
    CULL_BACK = 3,
};
enum : int {
    FILL_WIREFRAME = 2,
    FILL_SOLID = 3,
};

// Creation flags of textures and targets.
enum : unsigned {
    CUBEMAP = 0x1,         // targets: six slices and the cube flag
    SRGB = 0x4,            // addTexture: the sRGB variant of the format
    SAMPLE_DEPTH = 0x8,    // addDepthTarget: shaders can read the depth
    SAMPLE_SLICES = 0x10,  // with SAMPLE_DEPTH: one shader view per slice too
    RENDER_SLICES = 0x20,  // one render-target or depth view per slice too
};

class ID3D10Resource;
class ID3D10ShaderResourceView;
class ID3D10RenderTargetView;
class ID3D10DepthStencilView;
class ID3D10VertexShader;
class ID3D10GeometryShader;
class ID3D10PixelShader;
class ID3D10Blob;
class ID3D10Buffer;
class ID3D10InputLayout;
class ID3D10SamplerState;
class ID3D10BlendState;
class ID3D10DepthStencilState;
class ID3D10RasterizerState;

// The records of the tables. They hold what the backend made for each
// handle; every pointer in them is owned by the record (released by the
// backend's destructor, or by removeTexture).

// Textures, colour targets and depth targets share one table.
struct Texture {
    ID3D10Resource* texture;              // null after removal
    ID3D10ShaderResourceView* srv;        // all slices; null for unsampled depth targets
    ID3D10RenderTargetView* rtv;          // colour targets: all slices
    ID3D10DepthStencilView* dsv;          // depth targets: all slices
    ID3D10ShaderResourceView** srvArray;  // arraySize entries with SAMPLE_SLICES, else null
    ID3D10RenderTargetView** rtvArray;    // arraySize entries with RENDER_SLICES, else null
    ID3D10DepthStencilView** dsvArray;    // arraySize entries with RENDER_SLICES, else null
    DXGI_FORMAT texFormat;
    DXGI_FORMAT srvFormat;
    DXGI_FORMAT rtvFormat;
    DXGI_FORMAT dsvFormat;
    int32_t width, height;  // 0 for textures made from an Image
    int32_t arraySize;      // slices of a target: the length of the per-slice arrays
    uint32_t flags;         // creation flags of a target
};

// A constant of a shader: where the name lives in each stage's system-memory
// copy of its constant buffer (null / -1 where the stage lacks it).
struct ConstantRecord {
    char* name;
    unsigned char* vsData;
    unsigned char* gsData;
    unsigned char* psData;
    int vsBuffer, gsBuffer, psBuffer;
};

// A texture or sampler name and its bind point in each stage (-1: unused).
struct SlotBinding {
    char* name;
    int vsSlot, gsSlot, psSlot;
};

struct ShaderRecord {
    ID3D10VertexShader* vertexShader;  // null: no such stage
    ID3D10PixelShader* pixelShader;
    ID3D10GeometryShader* geometryShader;
    ID3D10Blob* inputSignature;  // of the vertex stage; null without one
    // Buffer i of a stage is bound to that stage's constant-buffer slot i.
    ID3D10Buffer** vsConstantBuffers;
    ID3D10Buffer** gsConstantBuffers;
    ID3D10Buffer** psConstantBuffers;
    unsigned nVSConstantBuffers, nGSConstantBuffers, nPSConstantBuffers;
    // The three tables are sorted by name with strcmp (see findSlot).
    ConstantRecord* constants;
    SlotBinding* textures;
    SlotBinding* samplers;
    unsigned nConstants, nTextures, nSamplers;
    // One system-memory copy per constant buffer, as large as the buffer, and
    // a flag per buffer: the copy changed since it was last uploaded.
    unsigned char** vsConstantMem;
    unsigned char** gsConstantMem;
    unsigned char** psConstantMem;
    bool* vsDirty;
    bool* gsDirty;
    bool* psDirty;
};

struct VertexBufferRecord {
    ID3D10Buffer* vertexBuffer;
    unsigned size;  // bytes
};

struct IndexBufferRecord {
    ID3D10Buffer* indexBuffer;
    unsigned nIndices;
    unsigned indexSize;  // bytes per index: 2 or 4
};

struct VertexFormatRecord {
    ID3D10InputLayout* inputLayout;
    unsigned stride[MAX_VERTEX_STREAMS];  // bytes per vertex of each stream; 0 where unused
};

// One glyph of a bitmap font: its rectangle in the font texture (normalised
// coordinates) and its advance in units of the character width.
struct Glyph {
    float left, top, right, bottom;
    float advance;
};

// A font: a glyph per byte value (taken unsigned) and the glyph texture.
struct Font {
    Glyph glyphs[256];
    TextureID texture;
};

class Renderer {
public:
    Renderer();

    // The virtual operations, in the order of their slots.
    virtual ~Renderer();
    // Describes a fresh device with the back buffer bound; called once, by
    // the backend's constructor.
    virtual void initStateCache();
    // Returns the selected state of every group named in `flags` to its
    // default; the current state is untouched.
    virtual void reset(unsigned flags = RESET_ALL);

    // The sampler state given to the three add operations is for backends
    // whose textures carry their sampler. Direct3D 10 binds samplers apart
    // from textures (setTexture's third argument, setSamplerState, the 2D
    // draws' sampler), so its backend does not use it: a texture is sampled
    // with the sampler bound at the draw. resizeRenderTarget's depth is for
    // 3D targets, which this backend does not make (addRenderTarget refuses
    // a depth above 1).
    virtual TextureID addTexture(Image& image, SamplerStateID samplerState, unsigned flags) = 0;
    virtual TextureID addRenderTarget(int width, int height, int depth, int arraySize, FORMAT format, int msaaSamples,
                                      SamplerStateID samplerState, unsigned flags) = 0;
    virtual TextureID addDepthTarget(int width, int height, int arraySize, FORMAT format, int msaaSamples,
                                     SamplerStateID samplerState, unsigned flags) = 0;
    virtual bool resizeRenderTarget(TextureID renderTarget, int width, int height, int depth, int arraySize) = 0;
    virtual void removeTexture(TextureID texture) = 0;

    // Compiles up to three stages (null text: no such stage). The line numbers
    // are the lines of the source file before each stage's text; `header` goes
    // in front of every stage, after `extra`. The last three parameters are
    // reserved and always 0.
    virtual ShaderID addShader(const char* vsText, const char* gsText, const char* fsText, int vsLine, int gsLine,
                               int fsLine, const char* header, const char* extra, const char* fileName,
                               int reserved0 = 0, int reserved1 = 0, int reserved2 = 0) = 0;
    // Releases the shader's device objects and keeps its empty row (see
    // Handles): a program that replaces its shaders as it runs (a shader file
    // edited live) holds on to no device objects for the old ones.
    // A shader that is bound is unbound first, and one that is selected is
    // deselected. ID_NONE, a handle out of the table and a shader already
    // removed are ignored.
    virtual void removeShader(ShaderID shader) = 0;
    virtual VertexFormatID addVertexFormat(const VertexAttribDesc* attribs, unsigned nAttribs, ShaderID shader) = 0;
    virtual VertexBufferID addVertexBuffer(unsigned size, BufferAccess access, const void* data) = 0;
    virtual IndexBufferID addIndexBuffer(unsigned nIndices, unsigned indexSize, BufferAccess access,
                                         const void* data) = 0;

    virtual SamplerStateID addSamplerState(Filter filter, AddressMode s, AddressMode t, AddressMode r, float lodBias,
                                           unsigned maxAniso, int compareFunc) = 0;
    virtual BlendStateID addBlendState(int srcFactor, int destFactor, int blendMode, unsigned mask) = 0;
    virtual DepthStateID addDepthState(bool depthTest, bool depthWrite, int depthFunc, bool stencilTest,
                                       uint8_t stencilMask, int stencilFunc, int stencilFail, int depthFail,
                                       int stencilPass) = 0;
    virtual RasterizerStateID addRasterizerState(int cullMode, int fillMode, bool multiSample, bool scissor) = 0;

    // Name-based selection in the selected shader; unknown names are ignored.
    virtual void setTexture(const char* name, TextureID texture, SamplerStateID samplerState) = 0;
    virtual void setTexture(const char* name, TextureID texture) = 0;
    virtual void setTextureSlice(const char* name, TextureID texture, int slice) = 0;
    virtual void commitTextures() = 0;
    virtual void setSamplerState(const char* name, SamplerStateID samplerState) = 0;
    virtual void commitSamplerStates() = 0;
    virtual void setConstantBytes(const char* name, const void* data, int size) = 0;
    virtual void commitConstants() = 0;

    virtual void bindRenderTargets(const TextureID* colorRTs, unsigned nRenderTargets, TextureID depthRT,
                                   int depthSlice, const int* slices) = 0;
    virtual void bindBackBuffer() = 0;

    // Each bind talks to the device only when the value differs from the current one.
    virtual void bindShader(ShaderID shader) = 0;
    virtual void bindVertexFormat(VertexFormatID vertexFormat) = 0;
    virtual void bindVertexBuffer(int stream, VertexBufferID vertexBuffer, int offset) = 0;
    virtual void bindIndexBuffer(IndexBufferID indexBuffer) = 0;
    virtual void bindBlendState(BlendStateID blendState, unsigned sampleMask) = 0;
    virtual void bindDepthState(DepthStateID depthState, unsigned stencilRef) = 0;
    virtual void bindRasterizerState(RasterizerStateID rasterizerState) = 0;

    virtual void clear(bool clearColor, bool clearDepth, bool clearStencil, const float* color, float depth,
                       unsigned stencil) = 0;
    virtual void drawArrays(Primitive primitive, int firstVertex, int nVertices) = 0;
    virtual void drawElements(Primitive primitive, int firstIndex, int nIndices, int firstVertex, int nVertices) = 0;

    // 2D drawing in the units given to begin2D (the GUI passes the client
    // size: pixels, origin top left). A null colour draws white.
    virtual void begin2D(float left, float right, float top, float bottom) = 0;
    virtual void drawSolid2D(Primitive primitive, const vec2* vertices, unsigned nVertices, BlendStateID blendState,
                             DepthStateID depthState, const vec4* color) = 0;
    virtual void drawTextured2D(Primitive primitive, const TexVertex* vertices, unsigned nVertices, TextureID texture,
                                SamplerStateID samplerState, BlendStateID blendState, DepthStateID depthState,
                                const vec4* color) = 0;

    virtual void flush() = 0;
    // Waits until the device has executed all submitted work.
    virtual void finish() = 0;

    // Selected-state setters: they store and do nothing else.
    void setShader(ShaderID shader) { selectedShader = shader; }
    void setVertexFormat(VertexFormatID vertexFormat) { selectedVertexFormat = vertexFormat; }
    void setVertexBuffer(int stream, VertexBufferID vertexBuffer, int offset) {
        selectedVertexBuffers[stream] = vertexBuffer;
        selectedOffsets[stream] = offset;
    }
    void setIndexBuffer(IndexBufferID indexBuffer) { selectedIndexBuffer = indexBuffer; }
    void setDepthState(DepthStateID depthState, unsigned stencilRef = 0) {
        selectedDepthState = depthState;
        selectedStencilRef = stencilRef;
    }
    void setBlendState(BlendStateID blendState, unsigned sampleMask = 0xFFFFFFFF) {
        selectedBlendState = blendState;
        selectedSampleMask = sampleMask;
    }
    void setRasterizerState(RasterizerStateID rasterizerState) { selectedRasterizerState = rasterizerState; }

    // Binds the selected state through the bind operations, in the order
    // shader (and its constants), textures, samplers, vertex format, vertex
    // buffers, index buffer, depth, blend, rasterizer; skips ID_KEEP items.
    // The selected state is left as it is.
    void apply();

    // The size of the window's back buffer, given every frame.
    void setViewport(int width, int height) {
        viewportWidth = width;
        viewportHeight = height;
    }
    int getViewportWidth() const { return viewportWidth; }
    int getViewportHeight() const { return viewportHeight; }

    // A shader file: an optional header, then sections opened by the lines
    // "[Vertex shader]", "[Geometry shader]" and "[Fragment shader]", in any
    // order. `extraDefines` is placed in front of every stage's source.
    // A file that cannot be opened shows: Couldn't load "<file name>".
    ShaderID addShaderFromFile(const char* fileName, const char* extraDefines = nullptr);
    // Loads the top level of an image file (a Radiance picture arrives as
    // RGB32F). A file that cannot be loaded shows: Couldn't open "<file name>".
    TextureID addTextureFromFile(const char* fileName, SamplerStateID samplerState);

    // Fonts and text. addFont loads "../Textures/Fonts/Future.font" and its
    // texture "../Textures/Fonts/Future.dds"; ID_NONE when either is missing.
    FontID addFont(SamplerStateID samplerState);
    // In units of the character width; a line feed adds its own glyph's advance.
    float getTextWidth(FontID font, const char* text) const;
    // Six vertices (two triangles) per byte other than line feed; a line feed
    // moves the pen back to x, one character height down.
    void buildTextVertices(FontID font, const char* text, float x, float y, float charWidth, float charHeight,
                           TexVertex* out) const;
    // Draws the text with its top-left corner at (x, y) in the font texture's
    // own colours. False (nothing drawn) for font ID_NONE.
    bool drawText(FontID font, const char* text, float x, float y, float charWidth, float charHeight,
                  SamplerStateID samplerState, BlendStateID blendState, DepthStateID depthState);

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

protected:
    // The ten tables, in declaration order.
    Array<Texture> textures;
    Array<ShaderRecord> shaders;
    Array<VertexBufferRecord> vertexBuffers;
    Array<IndexBufferRecord> indexBuffers;
    Array<Font> fonts;
    Array<VertexFormatRecord> vertexFormats;
    Array<ID3D10SamplerState*> samplerStates;
    Array<ID3D10BlendState*> blendStates;
    Array<ID3D10DepthStencilState*> depthStates;
    Array<ID3D10RasterizerState*> rasterizerStates;

    int nMRTs;  // simultaneous colour targets of the backend
    int viewportWidth, viewportHeight;

    // Scratch space for building text quads; grows only, to the size asked for.
    TexVertex* textVertices;
    unsigned textVertexCapacity;  // vertices

    // The state cache.
    ShaderID currentShader, selectedShader;
    VertexFormatID currentVertexFormat, selectedVertexFormat;
    VertexBufferID currentVertexBuffers[MAX_VERTEX_STREAMS], selectedVertexBuffers[MAX_VERTEX_STREAMS];
    int currentOffsets[MAX_VERTEX_STREAMS], selectedOffsets[MAX_VERTEX_STREAMS];
    IndexBufferID currentIndexBuffer, selectedIndexBuffer;
    DepthStateID currentDepthState, selectedDepthState;
    unsigned currentStencilRef, selectedStencilRef;
    BlendStateID currentBlendState, selectedBlendState;
    unsigned currentSampleMask, selectedSampleMask;
    RasterizerStateID currentRasterizerState, selectedRasterizerState;

    // Bound targets (changed directly by bindRenderTargets / bindBackBuffer).
    TextureID currentColorRT[MAX_RENDER_TARGETS];
    int currentColorRTSlice[MAX_RENDER_TARGETS];
    TextureID currentDepthRT;
    int currentDepthSlice;
};
