/*
 * Drives a CompressPass on a hardware Direct3D 10.1 device, with no swap chain created here. A
 * successful open comes first, then setPicture, which uploads the source and records its size;
 * encoding, timing and the device's own decode work on that picture. One event query, made in
 * open, serves the waits around the timed passes. The decode draws the compressed texture into a
 * target and copies the result back to memory.
 */
#include "tools/bc1_reference/headless_pass.h"

#include "gpu/device.h"
#include "gpu/event_wait.h"
#include "renderer/direct3d10_renderer.h"

#include <chrono>
#include <cstring>

// open can stop halfway, so the query and the device are tested before Release; delete accepts
// null by itself.
HeadlessPass::~HeadlessPass() {
    if (done) done->Release();
    delete compressPass;
    delete d3dRenderer;  // before the device it was made on
    if (d3dDevice) d3dDevice->Release();
}

bool HeadlessPass::open(const char* shaderFile, std::string* error) {
    if (D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                           D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &d3dDevice) != S_OK) {
        // Cleared so that the destructor does not release a device that was not made.
        d3dDevice = nullptr;
        *error = "Couldn't create D3D10 device";
        return false;
    }
    d3dRenderer = new Direct3D10Renderer(d3dDevice);
    compressPass = new CompressPass(d3dRenderer);
    if (!compressPass->loadEncoders(shaderFile)) {
        *error = std::string(shaderFile) + " did not compile (the compiler's message is above)";
        return false;
    }
    // An event query signals once the device has finished the commands issued before it, which is
    // what finish waits for.
    D3D10_QUERY_DESC event = {D3D10_QUERY_EVENT, 0};
    if (d3dDevice->CreateQuery(&event, &done) != S_OK) {
        done = nullptr;
        *error = "Couldn't create an event query";
        return false;
    }
    return true;
}

bool HeadlessPass::setPicture(const Picture& picture, std::string* error) {
    // The previous picture's texture goes first, and the id is cleared so that a failure below
    // leaves no stale id to remove twice.
    if (source != ID_NONE) d3dRenderer->removeTexture(source);
    source = ID_NONE;
    // A 2D texture whatever the size: the renderer makes a picture one texel
    // high a 1D texture, which the encoder's Texture2D reads as black.
    const D3D10_TEXTURE2D_DESC desc = {
        UINT(picture.width),   UINT(picture.height),       1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0},
        D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    // An immutable texture must get its texels at creation. Rows are tightly packed, four bytes a
    // texel.
    const D3D10_SUBRESOURCE_DATA texels = {picture.rgba.data(), UINT(picture.width) * 4, 0};
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(d3dDevice->CreateTexture2D(&desc, &texels, &texture))) texture = nullptr;
    source = d3dRenderer->addTextureResource(texture);
    if (source == ID_NONE) {
        *error = "Couldn't create the source texture";
        return false;
    }
    // Kept for decodeOnDevice, which cuts its result down to this size.
    width = picture.width;
    height = picture.height;
    return compressPass->setSource(source, picture.width, picture.height, error);
}

bool HeadlessPass::encode(Encoder encoder, std::vector<uint8_t>* blocks, std::string* error) {
    compressPass->encode(encoder);
    return compressPass->readBlocks(blocks, error);
}

bool HeadlessPass::finish() {
    // A device that never finishes fails after a minute.
    return waitForDevice(d3dDevice, done, std::chrono::seconds(60)) == S_OK;
}

// Returns the total for all passes, not the mean, or -1 as soon as a wait fails. The first encode
// is not timed: it drains earlier work and takes any first-use cost out of the result.
double HeadlessPass::secondsOfPasses(Encoder encoder, int passes) {
    compressPass->encode(encoder);
    if (!finish()) return -1;
    double seconds = 0;
    for (int i = 0; i < passes; ++i) {
        // Each pass is waited for before the clock is read, so the time covers the device's work
        // and not just the issuing of commands.
        const auto start = std::chrono::steady_clock::now();
        compressPass->encode(encoder);
        if (!finish()) return -1;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

namespace {

// One triangle covers the target without a vertex buffer: ids 0, 1 and 2 give corners (0, 0), (2,
// 0) and (0, 2), which become (-1, 1), (3, 1) and (-1, -3) in clip space.
const char* const VIEW_VERTEX_SHADER =
    "float4 main(uint id : SV_VertexID) : SV_Position {\n"
    "    float2 corner = float2((id << 1) & 2, id & 2);\n"
    "    return float4(corner.x * 2 - 1, 1 - corner.y * 2, 0, 1);\n"
    "}\n";
// A load, not a sample: no filtering, exactly the texel the decoder gives.
const char* const VIEW_PIXEL_SHADER =
    "Texture2D Tex;\n"
    "float4 main(float4 position : SV_Position) : SV_Target {\n"
    "    return float4(Tex.Load(int3(position.xy, 0)).rgb, 1);\n"
    "}\n";

}  // namespace

bool HeadlessPass::decodeOnDevice(const std::vector<uint8_t>& blocks, Picture* decoded, std::string* error) {
    // Bytes in one row of blocks, which is also the pitch of the upload below. The size check
    // keeps that upload from reading past the end of the vector.
    const size_t rowBytes = size_t(compressPass->blocksWide()) * BC1_BLOCK_BYTES;
    if (blocks.size() != rowBytes * size_t(compressPass->blocksHigh())) {
        *error = "the blocks are not of the picture's size";
        return false;
    }
    // This overwrites what the last encode left in the compressed texture, so the given blocks are
    // decoded whichever encoder made them.
    d3dDevice->UpdateSubresource(d3dRenderer->getResource(compressPass->compressedTexture()), 0, nullptr, blocks.data(),
                                 UINT(rowBytes), 0);
    // Compiled on the first call and kept for later ones.
    if (viewShader == ID_NONE)
        viewShader = d3dRenderer->addShader(VIEW_VERTEX_SHADER, nullptr, VIEW_PIXEL_SHADER, 0, 0, 0, nullptr, nullptr,
                                            "bc1_view.shd");
    // The target spans whole blocks, so it can be larger than the picture.
    const int targetWidth = compressPass->blocksWide() * BC1_BLOCK_SIZE;
    const int targetHeight = compressPass->blocksHigh() * BC1_BLOCK_SIZE;
    const TextureID view = d3dRenderer->addRenderTarget(targetWidth, targetHeight, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
    D3D10_TEXTURE2D_DESC desc = {UINT(targetWidth),
                                 UINT(targetHeight),
                                 1,
                                 1,
                                 DXGI_FORMAT_R8G8B8A8_UNORM,
                                 {1, 0},
                                 D3D10_USAGE_STAGING,
                                 0,
                                 D3D10_CPU_ACCESS_READ,
                                 0};
    ID3D10Texture2D* staging = nullptr;
    // The staging texture is tried last, so on this path it does not exist and only the view needs
    // removing.
    if (viewShader == ID_NONE || view == ID_NONE || FAILED(d3dDevice->CreateTexture2D(&desc, nullptr, &staging))) {
        if (view != ID_NONE) d3dRenderer->removeTexture(view);
        *error = "Couldn't make the target for the device's decode";
        return false;
    }
    d3dRenderer->bindRenderTargets(&view, 1, ID_NONE, -1, nullptr);
    d3dRenderer->reset(RESET_ALL);
    d3dRenderer->setShader(viewShader);
    d3dRenderer->setTexture("Tex", compressPass->compressedTexture());
    d3dRenderer->apply();
    d3dRenderer->drawArrays(PRIM_TRIANGLES, 0, 3);
    d3dRenderer->bindBackBuffer();
    // The CPU cannot map a render target, so the drawn texels go through the staging copy.
    d3dDevice->CopyResource(staging, d3dRenderer->getResource(view));
    D3D10_MAPPED_TEXTURE2D mapped = {};
    // Map without the do-not-wait flag blocks until the copy is done, so no call to finish is
    // needed.
    const bool read = SUCCEEDED(staging->Map(0, D3D10_MAP_READ, 0, &mapped)) && mapped.pData;
    if (read) {
        *decoded = Picture(width, height);
        // Copied row by row because RowPitch may exceed width * 4; the padding texels right of and
        // below the picture are dropped.
        for (int y = 0; y < height; ++y)
            std::memcpy(decoded->at(0, y), static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                        size_t(width) * 4);
        staging->Unmap(0);
    } else
        *error = "Couldn't read the device's decode back";
    staging->Release();
    d3dRenderer->removeTexture(view);
    // When this is false, decoded still holds what the caller passed in.
    return read;
}
