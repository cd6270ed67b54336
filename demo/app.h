#pragma once
// The block-compression demo: every frame the photograph "Image.jpg" is
// compressed to BC1 on the graphics processor by the pixel shader of
// "compress.shd" (one whole block per texel of a 256 x 256 target of two
// 32-bit unsigned integers), the target is copied raw into a 1024 x 1024 BC1
// texture, and "viewTex.shd" shows that texture, or the source while F5 is
// held, on a quad in front of the camera. F6 held switches from the
// least-squares encoder (the file compiled with USE_LEAST_SQUARES defined)
// to the plain one. Everything else (window, device, input, camera, GUI) is
// the framework's.

#include "platform/d3d10_app.h"

class Direct3D10Renderer;

class App : public D3D10App {
public:
    const char* getTitle() override;
    bool init() override;
    void resetCamera() override;
    bool load() override;
    // The frame: clear, compressPicture, showPicture.
    void drawFrame() override;

protected:
    // The compression pass into the block target and the copy into the BC1
    // texture; the back buffer is bound again afterwards.
    void compressPicture();
    // The picture's quad on the back buffer, seen from the camera.
    void showPicture();

private:
    Direct3D10Renderer* backend() const;
    void reportRenderer();

    bool rendererReported = false;

    ShaderID compressShader = ID_NONE;
    ShaderID leastSquaresShader = ID_NONE;
    ShaderID viewShader = ID_NONE;
    TextureID sourceTexture = ID_NONE;
    TextureID blockTarget = ID_NONE;
    TextureID compressedTexture = ID_NONE;
};
