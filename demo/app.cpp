#include "demo/app.h"

#include "math/matrix.h"
#include "renderer/direct3d10_renderer.h"

#include <cstdio>

namespace {

constexpr int KEY_F5 = 116;  // held: show the source
constexpr int KEY_F6 = 117;  // held: the plain encoder
constexpr int BLOCK_TARGET_SIZE = 256;
constexpr int COMPRESSED_SIZE = 4 * BLOCK_TARGET_SIZE;

}  // namespace

// The device layer always makes this backend; addTextureResource and the
// resources behind handles are its own operations.
Direct3D10Renderer* App::backend() const {
    return static_cast<Direct3D10Renderer*>(renderer);
}

const char* App::getTitle() {
    return "Varenna";
}

bool App::init() {
    depthBits = 0;  // the demo draws no 3D scene: no depth buffer
    return true;
}

void App::resetCamera() {
    camPos = {0, 0, -1};
    wx = 0;
    wy = 0;
    speed = 1;
}

// Says once, at the first start of the device, which graphics implementation
// the program runs on, so that a user who expected their GPU knows why it is
// slow on a software rasterizer.
void App::reportRenderer() {
    if (rendererReported) return;
    rendererReported = true;
    IDXGIFactory* factory = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)))) return;
    IDXGIAdapter* adapter = nullptr;
    DXGI_ADAPTER_DESC1 desc;
    if (SUCCEEDED(factory->EnumAdapters(0, &adapter)) && SUCCEEDED(adapter->GetDesc1(&desc))) {
        if (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE)
            std::fprintf(stderr, "%s: graphics renderer: %s, a software rasterizer (no GPU in use: expect low frame rates)\n",
                         getTitle(), desc.Description);
        else
            std::fprintf(stderr, "%s: graphics renderer: %s\n", getTitle(), desc.Description);
    }
    if (adapter) adapter->Release();
    factory->Release();
}

bool App::load() {
    reportRenderer();
    if ((compressShader = renderer->addShaderFromFile("compress.shd")) == ID_NONE) return false;
    if ((leastSquaresShader = renderer->addShaderFromFile("compress.shd", "#define USE_LEAST_SQUARES\n")) == ID_NONE)
        return false;
    if ((viewShader = renderer->addShaderFromFile("viewTex.shd")) == ID_NONE) return false;
    if ((sourceTexture = renderer->addTextureFromFile("Image.jpg", ID_NONE)) == ID_NONE) return false;
    blockTarget = renderer->addRenderTarget(BLOCK_TARGET_SIZE, BLOCK_TARGET_SIZE, 1, 1, FORMAT_RG32UI, 1, ID_NONE, 0);
    if (blockTarget == ID_NONE) return false;

    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = COMPRESSED_SIZE;
    desc.Height = COMPRESSED_SIZE;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_BC1_UNORM;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D10_USAGE_DEFAULT;
    desc.BindFlags = D3D10_BIND_SHADER_RESOURCE;
    ID3D10Texture2D* texture = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &texture))) return false;
    compressedTexture = backend()->addTextureResource(texture);
    return compressedTexture != ID_NONE;
}

void App::drawFrame() {
    const float background[4] = {0.2f, 0.4f, 0.3f, 0.0f};
    renderer->clear(true, false, false, background, 1.0f, 0);
    compressPicture();
    showPicture();
}

void App::compressPicture() {
    // One triangle over the block target: every texel becomes one block.
    renderer->bindRenderTargets(&blockTarget, 1, ID_NONE, -1, nullptr);
    renderer->reset(RESET_ALL);
    renderer->setRasterizerState(cullNone);
    renderer->setShader(keys[KEY_F6] ? compressShader : leastSquaresShader);
    renderer->setTexture("Tex", sourceTexture);
    renderer->setDepthState(noDepthTest, 0);
    renderer->apply();
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);

    // The blocks become the BC1 texture by a raw copy.
    renderer->bindBackBuffer();
    device->CopyResource(backend()->getResource(compressedTexture), backend()->getResource(blockTarget));
}

void App::showPicture() {
    mat4 projection = toZeroOneDepth(perspectiveProjection(1.5f, width, height, 0.001f, 10.0f));
    mat4 view = pitchYawRotation(-wx, -wy) * translation({-camPos.x, -camPos.y, -camPos.z});
    mat4 viewProj = projection * view;

    renderer->reset(RESET_ALL);
    renderer->setRasterizerState(cullNone);
    renderer->setShader(viewShader);
    renderer->setConstantBytes("viewProj", &viewProj, sizeof viewProj);
    renderer->setTexture("Tex", keys[KEY_F5] ? sourceTexture : compressedTexture);
    renderer->setSamplerState("filter", linearClamp);
    renderer->setDepthState(noDepthTest, 0);
    renderer->apply();
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    device->Draw(4, 0);
}
