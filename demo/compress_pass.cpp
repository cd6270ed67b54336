#include "demo/compress_pass.h"

#include "renderer/direct3d10_renderer.h"

#include <cstring>

const char* const LEAST_SQUARES_DEFINE = "#define USE_LEAST_SQUARES\n";

namespace {

constexpr uint8_t ALL_STENCIL_BITS = 0xFF;

}  // namespace

CompressPass::CompressPass(Direct3D10Renderer* r) : renderer(r) {
    // The states the pass selects, made as the application makes its own.
    cullNone = renderer->addRasterizerState(CULL_NONE, FILL_SOLID, true, false);
    noDepthTest = renderer->addDepthState(false, false, COMPARE_LEQUAL, false, ALL_STENCIL_BITS, COMPARE_ALWAYS,
                                          STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP);
}

// The textures stay in the renderer's table, which frees them with itself;
// the staging texture is the pass's own.
CompressPass::~CompressPass() {
    if (staging) staging->Release();
}

void CompressPass::removeTargets() {
    if (staging) staging->Release();
    staging = nullptr;
    if (target != ID_NONE) renderer->removeTexture(target);
    if (compressed != ID_NONE) renderer->removeTexture(compressed);
    target = compressed = ID_NONE;
    width = height = 0;
}

// Both encoders are replaced or neither: an encoder that compiled beside one
// that did not is removed again, and the replaced ones are removed, so the
// renderer keeps no shader nobody uses however often the file is reloaded.
bool CompressPass::loadEncoders(const char* shaderFile) {
    ShaderID loaded[ENCODER_COUNT];
    for (int e = 0; e < ENCODER_COUNT; ++e) {
        loaded[e] =
            renderer->addShaderFromFile(shaderFile, e == ENCODER_LEAST_SQUARES ? LEAST_SQUARES_DEFINE : nullptr);
        if (loaded[e] == ID_NONE) {
            for (int made = 0; made < e; ++made) renderer->removeShader(loaded[made]);
            return false;
        }
    }
    for (int e = 0; e < ENCODER_COUNT; ++e) {
        renderer->removeShader(shaders[e]);  // ID_NONE before the first load: ignored
        shaders[e] = loaded[e];
    }
    return true;
}

bool CompressPass::setSource(TextureID sourceTexture, int sourceWidth, int sourceHeight, std::string* error) {
    removeTargets();
    source = sourceTexture;
    if (sourceWidth < 1 || sourceHeight < 1) {
        *error = "the picture has no texels";
        return false;
    }
    width = sourceWidth;
    height = sourceHeight;
    target = renderer->addRenderTarget(blocksWide(), blocksHigh(), 1, 1, FORMAT_RG32UI, 1, ID_NONE, 0);
    if (target == ID_NONE) {
        removeTargets();
        *error = "Couldn't create the block target";
        return false;
    }
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(blocksWide() * BC1_BLOCK_SIZE);
    desc.Height = UINT(blocksHigh() * BC1_BLOCK_SIZE);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_BC1_UNORM;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(renderer->getDevice()->CreateTexture2D(&desc, nullptr, &texture)) ||
        (compressed = renderer->addTextureResource(texture)) == ID_NONE) {
        if (texture) texture->Release();
        removeTargets();
        *error = "Couldn't create the BC1 texture";
        return false;
    }
    return true;
}

void CompressPass::drawBlocks(Encoder encoder) {
    // One triangle over the block target: every texel becomes one block.
    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    renderer->reset(RESET_ALL);
    renderer->setRasterizerState(cullNone);
    renderer->setShader(shaders[encoder]);
    renderer->setTexture("Tex", source);
    renderer->setDepthState(noDepthTest, 0);
    renderer->apply();
    renderer->drawArrays(PRIM_TRIANGLES, 0, 3);
}

void CompressPass::encode(Encoder encoder) {
    drawBlocks(encoder);
    // The blocks become the BC1 texture by a raw copy.
    renderer->bindBackBuffer();
    renderer->getDevice()->CopyResource(renderer->getResource(compressed), renderer->getResource(target));
}

bool CompressPass::readBlocks(std::vector<uint8_t>* blocks, std::string* error) {
    if (target == ID_NONE) {
        *error = "no picture to read the blocks of";
        return false;
    }
    // A device life that started on an encoder file that does not compile
    // has no encoder: its passes write nothing, and the target's blocks are
    // no picture's (black).
    if (shaders[ENCODER_LEAST_SQUARES] == ID_NONE) {
        *error = "no encoder has compiled";
        return false;
    }
    ID3D10Device1* device = renderer->getDevice();
    if (!staging) {
        D3D10_TEXTURE2D_DESC desc = {UINT(blocksWide()),
                                     UINT(blocksHigh()),
                                     1,
                                     1,
                                     DXGI_FORMAT_R32G32_UINT,
                                     {1, 0},
                                     D3D10_USAGE_STAGING,
                                     0,
                                     D3D10_CPU_ACCESS_READ,
                                     0};
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) {
            staging = nullptr;
            *error = "Couldn't create the staging texture for the blocks";
            return false;
        }
    }
    device->CopyResource(staging, renderer->getResource(target));
    D3D10_MAPPED_TEXTURE2D mapped = {};
    if (FAILED(staging->Map(0, D3D10_MAP_READ, 0, &mapped)) || !mapped.pData) {
        *error = "Couldn't read the block target back";
        return false;
    }
    const size_t rowBytes = size_t(blocksWide()) * BC1_BLOCK_BYTES;
    blocks->resize(rowBytes * size_t(blocksHigh()));
    for (int y = 0; y < blocksHigh(); ++y)
        std::memcpy(blocks->data() + size_t(y) * rowBytes,
                    static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, rowBytes);
    staging->Unmap(0);
    return true;
}
