#include "tools/bc1_reference/headless_pass.h"

#include "gpu/device.h"
#include "gpu/event_wait.h"
#include "image/image.h"
#include "renderer/direct3d10_renderer.h"

#include <chrono>

HeadlessPass::~HeadlessPass() {
    if (done) done->Release();
    delete compressPass;
    delete d3dRenderer;  // before the device it was made on
    if (d3dDevice) d3dDevice->Release();
}

bool HeadlessPass::open(const char* shaderFile, std::string* error) {
    if (D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                           D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &d3dDevice) != S_OK) {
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
    D3D10_QUERY_DESC event = {D3D10_QUERY_EVENT, 0};
    if (d3dDevice->CreateQuery(&event, &done) != S_OK) {
        done = nullptr;
        *error = "Couldn't create an event query";
        return false;
    }
    return true;
}

bool HeadlessPass::setPicture(const Picture& picture, std::string* error) {
    if (source != ID_NONE) d3dRenderer->removeTexture(source);
    source = ID_NONE;
    Image image;
    if (!image.loadFromMemory(picture.rgba.data(), FORMAT_RGBA8, picture.width, picture.height)) {
        *error = imageLastError();
        return false;
    }
    source = d3dRenderer->addTexture(image, ID_NONE, 0);
    if (source == ID_NONE) {
        *error = "Couldn't create the source texture";
        return false;
    }
    return compressPass->setSource(source, picture.width, picture.height, error);
}

bool HeadlessPass::encode(Encoder encoder, std::vector<uint8_t>* blocks, std::string* error) {
    compressPass->encode(encoder);
    return compressPass->readBlocks(blocks, error);
}

bool HeadlessPass::finish() {
    // A device that never finishes fails after a minute.
    return waitForDevice(done, std::chrono::seconds(60)) == S_OK;
}

double HeadlessPass::secondsPerPass(Encoder encoder, int passes) {
    compressPass->drawBlocks(encoder);
    if (!finish()) return -1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) compressPass->drawBlocks(encoder);
    if (!finish()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}
