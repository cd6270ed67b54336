// Direct3D10Renderer: its life, the frame operations and the built-in 2D
// drawing.
//
//   construction and destruction
//   render targets and the back buffer, clear
//   draws, flush, finish
//   2D drawing: begin2D, the rolling vertex buffer, drawSolid2D, drawTextured2D

#include "renderer/builtin_2d_shaders.h"
#include "renderer/direct3d10_renderer.h"
#include "renderer/shader_stages.h"

#include "gpu/event_wait.h"
#include "gpu/ref.h"
#include "host/app_services.h"

#include <cstring>

namespace {

// Primitive values index this table; 1, 3 and 6 have no topology here.
const D3D10_PRIMITIVE_TOPOLOGY topologyTable[] = {
    D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED, D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP,
    D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED,    D3D10_PRIMITIVE_TOPOLOGY_LINELIST,  D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP,
    D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED,    D3D10_PRIMITIVE_TOPOLOGY_POINTLIST,
};

const float WHITE[4] = {1, 1, 1, 1};

}  // namespace

// ---- construction and destruction

Direct3D10Renderer::Direct3D10Renderer(ID3D10Device1* d3dDevice)
    : device(d3dDevice),
      frameBufferRTV(nullptr),
      frameBufferDSV(nullptr),
      rollingBuffer(ID_NONE),
      rollingOffset(0),
      plainShader(ID_NONE),
      plainVertexFormat(ID_NONE),
      texShader(ID_NONE),
      texVertexFormat(ID_NONE),
      scaleBias2D{2, -2, -1, 1},  // until begin2D: the unit square
      eventQuery(nullptr),
      queryFailureReported(false) {
    nMRTs = 8;
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (int slot = 0; slot < MAX_TEXTURE_SLOTS; ++slot) {
            selectedTextures[stage][slot] = currentTextures[stage][slot] = ID_NONE;
            selectedTextureSlices[stage][slot] = currentTextureSlices[stage][slot] = -1;
        }
        for (int slot = 0; slot < MAX_SAMPLER_SLOTS; ++slot)
            selectedSamplers[stage][slot] = currentSamplers[stage][slot] = ID_NONE;
    }
    initStateCache();
    // A fresh device has its own default rasterizer state, which is not
    // rasterizer state 0: -2 (never selected, since apply skips ID_KEEP)
    // makes the first apply bind state 0.
    currentRasterizerState = -2;
}

Direct3D10Renderer::~Direct3D10Renderer() {
    device->ClearState();
    release(eventQuery);

    for (unsigned i = 0; i < shaders.count; ++i) releaseShaderRecord(shaders[i]);
    for (unsigned i = 0; i < vertexFormats.count; ++i) release(vertexFormats[i].inputLayout);
    for (unsigned i = 0; i < vertexBuffers.count; ++i) release(vertexBuffers[i].vertexBuffer);
    for (unsigned i = 0; i < indexBuffers.count; ++i) release(indexBuffers[i].indexBuffer);
    for (unsigned i = 0; i < samplerStates.count; ++i) release(samplerStates[i]);
    for (unsigned i = 0; i < blendStates.count; ++i) release(blendStates[i]);
    for (unsigned i = 0; i < depthStates.count; ++i) release(depthStates[i]);
    for (unsigned i = 0; i < rasterizerStates.count; ++i) release(rasterizerStates[i]);
    for (unsigned i = 0; i < textures.count; ++i) removeTexture(TextureID(i));
    // The back buffer's views belong to the device layer.
}

void Direct3D10Renderer::setFrameBuffer(ID3D10RenderTargetView* rtv, ID3D10DepthStencilView* dsv) {
    frameBufferRTV = rtv;
    frameBufferDSV = dsv;
}

// ---- render targets and the back buffer, clear

void Direct3D10Renderer::bindRenderTargets(const TextureID* colorRTs, unsigned nRenderTargets, TextureID depthRT,
                                           int depthSlice, const int* slices) {
    // No texture may stay bound for reading while it may become a target.
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        for (int slot = 0; slot < MAX_TEXTURE_SLOTS; ++slot) selectedTextures[stage][slot] = -1;
    commitTextures();

    ID3D10DepthStencilView* dsv = nullptr;
    if (depthRT == ID_MAIN)
        dsv = frameBufferDSV;
    else if (depthRT >= 0)
        dsv = depthSlice == -1 ? textures[depthRT].dsv : textures[depthRT].dsvArray[depthSlice];
    currentDepthRT = depthRT;
    currentDepthSlice = depthSlice;

    ID3D10RenderTargetView* rtvs[MAX_RENDER_TARGETS];
    for (unsigned i = 0; i < nRenderTargets; ++i) {
        const int slice = slices == nullptr || slices[i] == -1 ? -1 : slices[i];
        const Texture& t = textures[colorRTs[i]];
        rtvs[i] = slice == -1 ? t.rtv : t.rtvArray[slice];
        currentColorRT[i] = colorRTs[i];
        currentColorRTSlice[i] = slice;
    }
    for (unsigned i = nRenderTargets; i < MAX_RENDER_TARGETS; ++i) {
        currentColorRT[i] = -1;
        currentColorRTSlice[i] = -1;
    }
    device->OMSetRenderTargets(nRenderTargets, rtvs, dsv);

    const Texture& sized = textures[nRenderTargets != 0 ? colorRTs[0] : depthRT];
    D3D10_VIEWPORT viewport = {0, 0, UINT(sized.width), UINT(sized.height), 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
}

void Direct3D10Renderer::bindBackBuffer() {
    device->OMSetRenderTargets(1, &frameBufferRTV, frameBufferDSV);
    D3D10_VIEWPORT viewport = {0, 0, UINT(viewportWidth), UINT(viewportHeight), 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
    currentColorRT[0] = ID_MAIN;
    currentColorRTSlice[0] = -1;
    for (unsigned i = 1; i < MAX_RENDER_TARGETS; ++i) {
        currentColorRT[i] = -1;
        currentColorRTSlice[i] = -1;
    }
    currentDepthRT = ID_MAIN;
    currentDepthSlice = -1;
}

void Direct3D10Renderer::clear(bool clearColor, bool clearDepth, bool clearStencil, const float* color, float depth,
                               unsigned stencil) {
    if (clearColor) {
        if (currentColorRT[0] == ID_MAIN) device->ClearRenderTargetView(frameBufferRTV, color);
        for (unsigned i = 0; i < MAX_RENDER_TARGETS; ++i) {
            if (currentColorRT[i] < 0) continue;
            const Texture& t = textures[currentColorRT[i]];
            const int slice = currentColorRTSlice[i];
            device->ClearRenderTargetView(slice == -1 ? t.rtv : t.rtvArray[slice], color);
        }
    }
    if (clearDepth || clearStencil) {
        const UINT flags =
            (clearDepth ? UINT(D3D10_CLEAR_DEPTH) : 0u) | (clearStencil ? UINT(D3D10_CLEAR_STENCIL) : 0u);
        const UINT8 stencilByte = UINT8(stencil & 0xFF);
        if (currentDepthRT == ID_MAIN) {
            device->ClearDepthStencilView(frameBufferDSV, flags, depth, stencilByte);
        } else if (currentDepthRT >= 0) {
            const Texture& t = textures[currentDepthRT];
            device->ClearDepthStencilView(currentDepthSlice == -1 ? t.dsv : t.dsvArray[currentDepthSlice], flags, depth,
                                          stencilByte);
        }
    }
}

// ---- draws, flush, finish

void Direct3D10Renderer::drawArrays(Primitive primitive, int firstVertex, int nVertices) {
    device->IASetPrimitiveTopology(topologyTable[primitive]);
    device->Draw(UINT(nVertices), UINT(firstVertex));
}

void Direct3D10Renderer::drawElements(Primitive primitive, int firstIndex, int nIndices, int /*firstVertex*/,
                                      int /*nVertices*/) {
    // firstVertex and nVertices are hints other backends use; indices here
    // are relative to vertex 0.
    device->IASetPrimitiveTopology(topologyTable[primitive]);
    device->DrawIndexed(UINT(nIndices), UINT(firstIndex), 0);
}

void Direct3D10Renderer::flush() { device->Flush(); }

void Direct3D10Renderer::finish() {
    if (eventQuery == nullptr) {
        D3D10_QUERY_DESC desc = {D3D10_QUERY_EVENT, 0};
        if (FAILED(device->CreateQuery(&desc, &eventQuery))) {
            eventQuery = nullptr;
            reportQueryFailure();
            return;
        }
    }
    // No time limit; a query that fails (the device is gone) will never
    // report completion, so that ends the wait too.
    if (waitForDevice(device, eventQuery) != S_OK) reportQueryFailure();
}

void Direct3D10Renderer::reportQueryFailure() {
    // Once per renderer: a lost device fails every later wait the same way.
    if (queryFailureReported) return;
    queryFailureReported = true;
    errorMessage("Couldn't wait for the GPU to finish");
}

// ---- 2D drawing

void Direct3D10Renderer::begin2D(float left, float right, float top, float bottom) {
    // x * scale.x - 1 and y * scale.y + 1: pixel (0, 0) is the top left
    // corner of clip space whatever left and top are (the GUI passes 0, 0).
    scaleBias2D[0] = 2.0f / (right - left);
    scaleBias2D[1] = 2.0f / (top - bottom);
    scaleBias2D[2] = -1.0f;
    scaleBias2D[3] = 1.0f;
}

unsigned Direct3D10Renderer::copyToRollingBuffer(unsigned size, const void* data) {
    if (size > ROLLING_BUFFER_SIZE) return ROLLING_BUFFER_FAILED;
    if (rollingBuffer == -1) {
        rollingBuffer = addVertexBuffer(ROLLING_BUFFER_SIZE, BUFFER_DYNAMIC, nullptr);
        if (rollingBuffer == -1) return ROLLING_BUFFER_FAILED;
    }
    // A block that does not fit starts the buffer again with a discard: the
    // driver gives a fresh buffer, so queued draws keep the data they read.
    D3D10_MAP mapType = D3D10_MAP_WRITE_NO_OVERWRITE;
    if (rollingOffset + size > ROLLING_BUFFER_SIZE) {
        rollingOffset = 0;
        mapType = D3D10_MAP_WRITE_DISCARD;
    }
    void* mapped = nullptr;
    ID3D10Buffer* buffer = vertexBuffers[rollingBuffer].vertexBuffer;
    if (FAILED(buffer->Map(mapType, 0, &mapped))) return ROLLING_BUFFER_FAILED;
    std::memcpy(static_cast<unsigned char*>(mapped) + rollingOffset, data, size);
    buffer->Unmap();
    const unsigned offset = rollingOffset;
    rollingOffset += size;
    return offset;
}

bool Direct3D10Renderer::makePlain2D() {
    if (plainShader == -1)
        plainShader = addShader(builtin2d::PLAIN_VERTEX, nullptr, builtin2d::PLAIN_PIXEL, 0, 0, 0, nullptr, nullptr,
                                nullptr, 0, 0, 0);
    if (plainShader == -1) return false;
    if (plainVertexFormat == -1) {
        const VertexAttribDesc position = {0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2};
        plainVertexFormat = addVertexFormat(&position, 1, plainShader);
    }
    return plainVertexFormat != -1;
}

bool Direct3D10Renderer::makeTextured2D() {
    if (texShader == -1)
        texShader = addShader(builtin2d::TEXTURED_VERTEX, nullptr, builtin2d::TEXTURED_PIXEL, 0, 0, 0,
                              builtin2d::TEXTURED_HEADER, nullptr, nullptr, 0, 0, 0);
    if (texShader == -1) return false;
    if (texVertexFormat == -1) {
        const VertexAttribDesc attribs[2] = {{0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2},
                                             {0, ATTRIB_TEXCOORD, ATTRIB_FORMAT_FLOAT, 2}};
        texVertexFormat = addVertexFormat(attribs, 2, texShader);
    }
    return texVertexFormat != -1;
}

void Direct3D10Renderer::drawSolid2D(Primitive primitive, const vec2* vertices, unsigned nVertices,
                                     BlendStateID blendState, DepthStateID depthState, const vec4* color) {
    // Without its shader or layout the draw cannot go ahead; both are tried
    // again on the next call.
    if (!makePlain2D()) return;
    draw2D(plainShader, plainVertexFormat, primitive, vertices, nVertices, sizeof(vec2), ID_NONE, ID_NONE, blendState,
           depthState, color);
}

void Direct3D10Renderer::drawTextured2D(Primitive primitive, const TexVertex* vertices, unsigned nVertices,
                                        TextureID texture, SamplerStateID samplerState, BlendStateID blendState,
                                        DepthStateID depthState, const vec4* color) {
    if (!makeTextured2D()) return;
    draw2D(texShader, texVertexFormat, primitive, vertices, nVertices, sizeof(TexVertex), texture, samplerState,
           blendState, depthState, color);
}

void Direct3D10Renderer::draw2D(ShaderID shader, VertexFormatID vertexFormat, Primitive primitive, const void* vertices,
                                unsigned nVertices, unsigned vertexSize, TextureID texture, SamplerStateID samplerState,
                                BlendStateID blendState, DepthStateID depthState, const vec4* color) {
    const unsigned offset = copyToRollingBuffer(nVertices * vertexSize, vertices);
    if (offset == ROLLING_BUFFER_FAILED) return;

    reset(RESET_ALL);
    setShader(shader);
    setConstantBytes("scaleBias", scaleBias2D, sizeof scaleBias2D);
    setConstantBytes("color", color ? static_cast<const void*>(color) : WHITE, 16);
    // The plain shader has neither name, so these select nothing for it.
    setTexture("Base", texture);
    setSamplerState("base", samplerState);
    setBlendState(blendState, 0xFFFFFFFF);
    setDepthState(depthState, 0);
    setVertexFormat(vertexFormat);
    setVertexBuffer(0, rollingBuffer, int(offset));
    apply();

    device->IASetPrimitiveTopology(topologyTable[primitive]);
    device->Draw(nVertices, 0);
}
