#pragma once
// D3D10App: the application object's device slots on the Direct3D 10.1
// device and DXGI of gpu/. Each device life (initDevice ... exitDevice) makes
// and takes down together: the window (class "Tavik", see platform/entry.h),
// the device, the swap chain with its back buffer, the main depth buffer and
// their views, the renderer and the GUI default states and font. A change of
// resolution, fullscreen mode or anti-aliasing is a full restart, never made
// in place.
//
// initDevice, in order: formats and sample count from the settings; the first
// adapter and output; the output's display modes into the options dialog's
// resolution list (each size of at least 640 x 480 once, the fullscreen
// size's refresh rate the one nearest 85 Hz); the window, centred in the work
// area and never larger than it when windowed; the device; the largest
// supported sample count stepping down by 2 from the request, or 1 when
// none of those is supported (written back into antiAliasSamples); the swap
// chain; the views; the renderer; the
// anti-aliasing list's selection; the GUI defaults in the order linearClamp,
// defaultFont, blendSrcAlpha, noDepthTest, noDepthWrite, cullNone, cullBack,
// cullFront (the first rasterizer state is the renderer's fallback).
//
// Errors: a failing step shows its message ("Couldn't create DXGIFactory",
// "No adapters found", "No outputs found", "Couldn't create D3D10 device",
// "Couldn't create swapchain", "Couldn't create main depth buffer"), takes
// down whatever the life had made so far and returns false. A swap chain
// refused in fullscreen (a mode or a multisampled buffer the display cannot
// give) is not an end: the life is made again, once, windowed at the saved
// windowed size, and a message says so. The run then is a windowed one and
// saves itself so; fullscreen can be chosen again in the options dialog.
//
// Window size changes (onSize) rebuild the back buffer at the new client
// size and the depth buffer at width x height; a failure there leaves the
// views null and is not reported.

#include "app/base_app.h"
#include "gpu/device.h"
#include "gpu/dxgi.h"

class D3D10App : public BaseApp {
public:
    bool prepareDevice() override;
    bool initDevice() override;
    void exitDevice() override;
    // The renderer's viewport follows width, height.
    void beginFrame() override;
    // Presents without waiting for vertical retrace.
    void endFrame() override;
    void onSize(int w, int h) override;
    // The back buffer (resolved first when multisampled) as FORMAT_RGB8,
    // width x height, rows top to bottom; alpha is dropped.
    bool captureBackBuffer(Image& image) override;
    // The swap chain of the life's window, made by the display's factory.
    // A point of extension for a program that needs its own swap chain (or
    // a test that needs a refusal).
    virtual HRESULT createSwapChain(IDXGIFactory* factory, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** chain);

    // Null outside a device life.
    ID3D10Device1* device = nullptr;
    IDXGISwapChain* swapChain = nullptr;
    ID3D10Texture2D* backBuffer = nullptr;
    ID3D10Texture2D* depthBuffer = nullptr;  // null when depthBufferFormat is 0
    ID3D10RenderTargetView* backBufferRTV = nullptr;
    ID3D10DepthStencilView* depthBufferDSV = nullptr;  // null when depthBufferFormat is 0

    DXGI_FORMAT backBufferFormat = DXGI_FORMAT_UNKNOWN;   // always R8G8B8A8_UNORM once initDevice ran
    DXGI_FORMAT depthBufferFormat = DXGI_FORMAT_UNKNOWN;  // D16 for depthBits 16, D24S8 for 24, else none
    int msaaSamples = 0;                                  // sample count in use

private:
    enum class LifeStart { MADE, FAILED, FULLSCREEN_REFUSED };
    // Every step of initDevice. FULLSCREEN_REFUSED: only the swap chain
    // failed, in fullscreen; nothing is reported and the life's window and
    // device are already taken down.
    LifeStart startLife();
    // Back buffer and its view, the depth buffer and its view, bound with a
    // viewport of width x height; false when one of them cannot be made.
    bool createBuffers();
    void releaseBuffers();
    // The device has at least one quality level of the count for the back
    // buffer's format.
    bool sampleCountSupported(int samples);
};
