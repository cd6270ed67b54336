#include "demo/app.h"

#include "host/app_services.h"
#include "image/image.h"
#include "math/matrix.h"
#include "renderer/direct3d10_renderer.h"

#include <cstdio>
#include <string>

namespace {

constexpr int KEY_F5 = 116;  // held: show the source
constexpr int KEY_F6 = 117;  // held: the plain encoder
constexpr float METRICS_TOP = 50;  // the metrics line, under the frame-rate counter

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
    inspector.init(config, widgets, width, height);
    return true;
}

void App::onClose() {
    inspector.saveSettings(config);
    D3D10App::onClose();
}

bool App::onKey(unsigned int key, bool pressed) {
    if (D3D10App::onKey(key, pressed)) return true;
    return inspector.onKey(key, pressed);
}

bool App::onMouseMove(int x, int y, int dx, int dy) {
    inspector.pointAt(x, y);
    return D3D10App::onMouseMove(x, y, dx, dy);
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
    delete pass;  // a failed load's, whose device went without unload
    pass = new CompressPass(backend());
    if (!pass->loadEncoders("compress.shd")) return false;
    if ((viewShader = renderer->addShaderFromFile("viewTex.shd")) == ID_NONE) return false;
    // The picture stays in memory for the block inspector's source colours.
    Image picture;
    if (!picture.loadImage("Image.jpg", LOAD_FIRST_LEVEL_ONLY)) {
        errorMessage("Couldn't open \"Image.jpg\"");
        return false;
    }
    inspector.setPicture(picture);
    if ((sourceTexture = renderer->addTexture(picture, ID_NONE, 0)) == ID_NONE) return false;
    std::string error;
    if (!pass->setSource(sourceTexture, backend()->getTextureWidth(sourceTexture),
                         backend()->getTextureHeight(sourceTexture), &error)) {
        errorMessage(error.c_str());
        return false;
    }
    // The inspection tools are an addition: the demo runs without them.
    if (!inspector.load(backend(), pass->compressedTexture())) inspector.release();
    return true;
}

void App::unload() {
    inspector.release();
    delete pass;
    pass = nullptr;
}

void App::drawFrame() {
    clearBackground();
    compressPicture();
    showPicture();
    drawInspection();
}

FrameTextures App::frameTextures() const {
    return FrameTextures{sourceTexture, pass->compressedTexture(), pass->blockTarget(), pass->sourceWidth(),
                         pass->sourceHeight()};
}

QuadCamera App::camera() const {
    return QuadCamera{toZeroOneDepth(perspectiveProjection(1.5f, width, height, 0.001f, 10.0f)),
                      pitchYawRotation(-wx, -wy), camPos};
}

void App::clearBackground() {
    const float background[4] = {0.2f, 0.4f, 0.3f, 0.0f};
    renderer->clear(true, false, false, background, 1.0f, 0);
}

Encoder App::selectedEncoder() const {
    return keys[KEY_F6] ? ENCODER_PLAIN : ENCODER_LEAST_SQUARES;
}

void App::compressPicture() {
    Encoder shown = selectedEncoder();
    // The A/B view shows both encoders: the other one runs first.
    if (inspector.bothEncoders()) {
        pass->encode(otherEncoder(shown));
        inspector.keepOther(pass->compressedTexture());
    }
    pass->encode(shown);
    inspector.afterEncode(frameTextures(), shown, camera(), width, height, !mouseCaptured, time);
}

void App::showPicture() {
    mat4 projection = toZeroOneDepth(perspectiveProjection(1.5f, width, height, 0.001f, 10.0f));
    mat4 view = pitchYawRotation(-wx, -wy) * translation({-camPos.x, -camPos.y, -camPos.z});
    mat4 viewProj = projection * view;

    renderer->reset(RESET_ALL);
    renderer->setRasterizerState(cullNone);
    if (!inspector.selectView(frameTextures(), viewProj, keys[KEY_F5], linearClamp)) {
        renderer->setShader(viewShader);
        renderer->setConstantBytes("viewProj", &viewProj, sizeof viewProj);
        renderer->setTexture("Tex", keys[KEY_F5] ? sourceTexture : pass->compressedTexture());
        renderer->setSamplerState("filter", linearClamp);
    }
    renderer->setDepthState(noDepthTest, 0);
    renderer->apply();
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    device->Draw(4, 0);
}

void App::drawInspection() {
    renderer->begin2D(0, float(width), 0, float(height));
    inspector.drawOverlay(width, height, defaultFont, linearClamp, blendSrcAlpha, noDepthTest, METRICS_TOP);
}
