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
//
// Pictures: the one named on the command line, else "Image.jpg", at start;
// later any file dropped on the window, read on a worker thread while the
// frames go on (demo/picture_loader.h). Each is compressed whole at its own
// size and the quad takes its aspect. A picture that cannot be opened leaves
// the one shown and says why, on screen and on standard error.
//
// Live shaders: a few times a second the program looks whether
// "compress.shd", "viewTex.shd" or a file they include changed, and compiles
// it again; a good compile is used from the next frame, a bad one keeps the
// last good shader and leaves the compiler's message on screen until the
// next good compile. Only the first start ends on a bad shader or picture.
//
// F7 writes the blocks on screen as CompressedNN.dds beside the screenshots.

#include "demo/compress_pass.h"
#include "demo/inspector.h"
#include "demo/picture_loader.h"
#include "demo/screen_messages.h"
#include "demo/shader_watch.h"
#include "platform/d3d10_app.h"

class Direct3D10Renderer;

class App : public D3D10App {
public:
    App();
    ~App() override;
    const char* getTitle() override;
    bool init() override;
    void resetCamera() override;
    bool load() override;
    void unload() override;
    void onClose() override;
    bool onMouseMove(int x, int y, int dx, int dy) override;
    void onSize(int w, int h) override;
    // The frame: takeFinishedWork, clearBackground, compressPicture,
    // showPicture, drawInspection, drawMessages.
    void drawFrame() override;
    // A dropped file is read as the next picture.
    void onDropFile(const char* fileName) override;
    // F7 (its first press, not the repeats): saveCompressed; the
    // inspector's keys.
    bool onKey(unsigned int key, bool pressed) override;
    // F2 to F8 besides the framework's own.
    const char* fixedKeyAction(unsigned int key) const override;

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

    // Pictures read by the worker since the last frame are shown (or their
    // failure said), and changed shader files compiled again.
    void takeFinishedWork();
    // The lines of `messages` at the window's bottom left.
    void drawMessages();
    void saveCompressed();

private:
    Direct3D10Renderer* backend() const;
    void reportRenderer();
    FrameTextures frameTextures() const;
    QuadCamera camera() const;
    bool readFirstPicture();
    // A texture of `file` made the pass's source; false with the reason,
    // the picture shown before still shown.
    bool usePicture(const PictureFile& file, std::string* error);
    void reloadChangedShaders();
    // A reason on standard error and, for a while, on screen.
    void report(const std::string& topic, const std::string& text, double seconds);

    bool rendererReported = false;
    bool started = false;  // the first load succeeded: later failures do not end the program
    PictureFile picture;   // the one shown, kept for the next device life
    PictureLoader* loader = nullptr;
    ShaderFileWatch compressWatch{"compress.shd"}, viewWatch{"viewTex.shd"};
    double nextShaderCheck = 0;
    ScreenMessages messages;

protected:
    CompressPass* pass = nullptr;  // one per device life, made by load
    ShaderID viewShader = ID_NONE;
    TextureID sourceTexture = ID_NONE;
    Inspector inspector;
};
