#pragma once
// The block-compression demo: every frame the photograph "Image.jpg" is
// compressed to BC1 on the graphics processor by the compression pass
// (demo/compress_pass.h: the pixel shader of "compress.shd" writes one whole
// block per texel of the block target, which is copied raw into the BC1
// texture), and "viewTex.shd" shows that texture, or the source while F5 is
// held, on a quad in front of the camera. F6 held switches from the
// least-squares encoder (the file compiled with USE_LEAST_SQUARES defined)
// to the plain one. Everything else (window, device, input, camera, GUI) is
// the framework's.

#include "demo/compress_pass.h"
#include "demo/inspector.h"
#include "platform/d3d10_app.h"

class Direct3D10Renderer;

class App : public D3D10App {
public:
    const char* getTitle() override;
    bool init() override;
    void resetCamera() override;
    bool load() override;
    void unload() override;
    void onClose() override;
    bool onKey(unsigned int key, bool pressed) override;
    bool onMouseMove(int x, int y, int dx, int dy) override;
    // The frame: clearBackground, compressPicture, showPicture, drawInspection.
    void drawFrame() override;

protected:
    void clearBackground();
    // The compression pass with the selected encoder; the back buffer is
    // bound again afterwards.
    void compressPicture();
    // The encoder F6 selects.
    virtual Encoder selectedEncoder() const;
    // The picture's quad on the back buffer, seen from the camera.
    void showPicture();
    // The inspector's metrics line, legend and block panel (demo/inspector.h).
    void drawInspection();

private:
    Direct3D10Renderer* backend() const;
    void reportRenderer();
    FrameTextures frameTextures() const;
    QuadCamera camera() const;

    bool rendererReported = false;

protected:
    CompressPass* pass = nullptr;  // one per device life, made by load
    ShaderID viewShader = ID_NONE;
    TextureID sourceTexture = ID_NONE;
    Inspector inspector;
};
