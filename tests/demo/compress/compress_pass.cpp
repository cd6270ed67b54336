/*
 * Runs a block compression shader on a Direct3D 10.1 hardware device and hands back its output or
 * its timing. Calls build on each other: open makes the device, renderer, states, shaders and
 * targets, setPicture supplies the texture, and only then can encode or secondsPerPass draw. Both
 * go through the same draw, so what is timed is what is read back. They part afterwards: encode
 * copies the target to CPU-readable memory, while secondsPerPass waits on an event query and reads
 * no pixels.
 */
#include "tests/demo/compress/compress_pass.h"

#include "gpu/device.h"
#include "image/image.h"
#include "renderer/direct3d10_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Accepts null, so the destructor can run after an open that stopped halfway, and clears the
// caller's pointer.
template <class T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

const char* const LEAST_SQUARES_DEFINE = "#define USE_LEAST_SQUARES\n";
constexpr uint8_t ALL_STENCIL_BITS = 0xFF;

}  // namespace

// The IDs are handles into the renderer and mean nothing without it; the raw pointers are owned
// here.
struct CompressPass::Device {
    ID3D10Device1* device = nullptr;
    Direct3D10Renderer* renderer = nullptr;
    ShaderID shaders[ENCODER_COUNT] = {ID_NONE, ID_NONE};
    TextureID source = ID_NONE;
    TextureID target = ID_NONE;
    RasterizerStateID cullNone = ID_NONE;
    DepthStateID noDepthTest = ID_NONE;
    ID3D10Texture2D* staging = nullptr;
    ID3D10Query* done = nullptr;
};

CompressPass::CompressPass() : d(new Device) {}

CompressPass::~CompressPass() {
    release(d->done);
    release(d->staging);
    delete d->renderer;  // before the device it was made on
    release(d->device);
    delete d;
}

bool CompressPass::open(const char* shaderFile, std::string* error) {
    // The single-threaded flag turns off Direct3D's own locking, so calls on this device must not
    // overlap across threads.
    if (D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                           D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &d->device) != S_OK) {
        *error = "Couldn't create D3D10 device";
        return false;
    }
    d->renderer = new Direct3D10Renderer(d->device);
    // The states the demo's pass selects, made as the application makes them.
    d->cullNone = d->renderer->addRasterizerState(CULL_NONE, FILL_SOLID, true, false);
    d->noDepthTest = d->renderer->addDepthState(false, false, COMPARE_LEQUAL, false, ALL_STENCIL_BITS, COMPARE_ALWAYS,
                                                STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP);
    // Stored by Encoder value, which is how draw picks one.
    for (int e = 0; e < ENCODER_COUNT; ++e) {
        d->shaders[e] = d->renderer->addShaderFromFile(shaderFile, e == ENCODER_LEAST_SQUARES ? LEAST_SQUARES_DEFINE : nullptr);
        if (d->shaders[e] == ID_NONE) {
            *error = std::string(shaderFile) + " did not compile (the compiler's message is above)";
            return false;
        }
    }
    // One texel is one block: two 32-bit integers make the 8 bytes of BC1, and 1024 / 4 gives 256
    // a side.
    d->target = d->renderer->addRenderTarget(BLOCKS_PER_ROW, BLOCKS_PER_ROW, 1, 1, FORMAT_RG32UI, 1, ID_NONE, 0);
    // The CPU can't map a render target, hence this staging twin; CopyResource needs its size and
    // format to match the target's.
    D3D10_TEXTURE2D_DESC staging = {UINT(BLOCKS_PER_ROW), UINT(BLOCKS_PER_ROW), 1, 1, DXGI_FORMAT_R32G32_UINT, {1, 0},
                                    D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    D3D10_QUERY_DESC event = {D3D10_QUERY_EVENT, 0};
    if (d->cullNone == ID_NONE || d->noDepthTest == ID_NONE || d->target == ID_NONE ||
        d->device->CreateTexture2D(&staging, nullptr, &d->staging) != S_OK ||
        d->device->CreateQuery(&event, &d->done) != S_OK) {
        *error = "Couldn't create the block target";
        return false;
    }
    return true;
}

bool CompressPass::setPicture(const Picture& picture, std::string* error) {
    if (d->source != ID_NONE) d->renderer->removeTexture(d->source);
    Image image;
    if (!image.loadFromMemory(picture.rgba.data(), FORMAT_RGBA8, PICTURE_SIZE, PICTURE_SIZE)) {
        *error = imageLastError();
        return false;
    }
    d->source = d->renderer->addTexture(image, ID_NONE, 0);
    if (d->source == ID_NONE) {
        *error = "Couldn't create the source texture";
        return false;
    }
    return true;
}

// The demo's compression pass, call for call.
void CompressPass::draw(Encoder encoder) {
    Direct3D10Renderer* r = d->renderer;
    r->bindRenderTargets(&d->target, 1, ID_NONE, -1, nullptr);
    r->reset(RESET_ALL);
    r->setRasterizerState(d->cullNone);
    r->setShader(d->shaders[encoder]);
    r->setTexture("Tex", d->source);
    r->setDepthState(d->noDepthTest, 0);
    r->apply();
    // No vertex buffer is set, so the vertex shader has to place the three corners from the vertex
    // index.
    r->drawArrays(PRIM_TRIANGLES, 0, 3);
}

bool CompressPass::finish() {
    // An event query takes End alone, without Begin.
    d->done->End();
    // Polled until done; a device that never finishes fails after a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    BOOL finished = FALSE;
    // GetData gives S_FALSE while the GPU is busy. Flags of 0 let it flush queued commands, so the
    // wait can't stall on work never submitted. Error codes also keep the loop going until the
    // deadline.
    while (d->done->GetData(&finished, sizeof finished, 0) != S_OK || !finished) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

bool CompressPass::encode(Encoder encoder, std::vector<uint8_t>* blocks, std::string* error) {
    draw(encoder);
    d->device->CopyResource(d->staging, d->renderer->getResource(d->target));
    D3D10_MAPPED_TEXTURE2D mapped = {};
    // Map without the do-not-wait flag blocks until the draw and copy are done, so finish isn't
    // needed here.
    if (d->staging->Map(0, D3D10_MAP_READ, 0, &mapped) != S_OK || !mapped.pData) {
        *error = "Couldn't read the block target back";
        return false;
    }
    blocks->resize(BC1_LEVEL_BYTES);
    const size_t rowBytes = size_t(BLOCKS_PER_ROW) * BC1_BLOCK_BYTES;
    // Row by row, because RowPitch may exceed the 256 * 8 = 2048 bytes of a row.
    for (int y = 0; y < BLOCKS_PER_ROW; ++y)
        std::memcpy(&(*blocks)[y * rowBytes], static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch,
                    rowBytes);
    d->staging->Unmap(0);
    return true;
}

// Needs passes of at least 1, as the total is divided by it: 50 passes in 0.1 s give 0.002.
double CompressPass::secondsPerPass(Encoder encoder, int passes) {
    draw(encoder);
    if (!finish()) return -1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) draw(encoder);
    // One wait after the last draw covers them all, as the GPU finishes commands in order; waiting
    // inside the loop would add a stall to every pass.
    if (!finish()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}
