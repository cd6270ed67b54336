// D3D10App: one device life's window, device, swap chain, views, renderer
// and GUI defaults; resizing; the back-buffer capture.

#include "platform/d3d10_app.h"

#include "app/resolutions.h"
#include "gpu/ref.h"
#include "gui/dialog.h"
#include "gui/drop_down_list.h"
#include "gui/widget.h"
#include "host/app_services.h"
#include "host/message_queue.h"
#include "host/monitor.h"
#include "host/window.h"
#include "image/image.h"
#include "platform/display_modes.h"
#include "platform/entry.h"
#include "platform/window_placement.h"
#include "renderer/default_states.h"
#include "renderer/direct3d10_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const UINT MWA_FRAMEWORK_HANDLES_WINDOW = DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER;

DXGI_FORMAT depthFormatFor(int depthBits) {
    switch (depthBits) {
    case 16: return DXGI_FORMAT_D16_UNORM;
    case 24: return DXGI_FORMAT_D24_UNORM_S8_UINT;
    default: return DXGI_FORMAT_UNKNOWN;  // no depth buffer
    }
}

// What initDevice holds only until the swap chain exists.
struct DisplayObjects {
    IDXGIFactory* factory = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIOutput* output = nullptr;
    ~DisplayObjects() { releaseAll(); }
    void releaseAll() {
        release(output);
        release(adapter);
        release(factory);
    }
};

}  // namespace

bool D3D10App::prepareDevice() {
    renderer = nullptr;
    return true;
}

bool D3D10App::initDevice() {
    LifeStart start = startLife();
    if (start != LifeStart::FULLSCREEN_REFUSED) return start == LifeStart::MADE;
    char text[160];
    std::snprintf(text, sizeof(text),
                  "Couldn't create a fullscreen swapchain at %dx%d; starting in a window "
                  "(fullscreen can be chosen again in the options)",
                  fullscreenWidth, fullscreenHeight);
    errorMessage(text);
    useWindowedMode();
    return startLife() == LifeStart::MADE;
}

HRESULT D3D10App::createSwapChain(IDXGIFactory* factory, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** chain) {
    return factory->CreateSwapChain(device, desc, chain);
}

D3D10App::LifeStart D3D10App::startLife() {
    depthBufferFormat = depthFormatFor(depthBits);
    msaaSamples = antiAliasSamples < 1 ? 1 : antiAliasSamples;
    backBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;

    DisplayObjects display;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&display.factory)))) {
        errorMessage("Couldn't create DXGIFactory");
        return LifeStart::FAILED;
    }
    // Any other failure leaves no object either; it ends the start the same way.
    if (display.factory->EnumAdapters(0, &display.adapter) == DXGI_ERROR_NOT_FOUND || !display.adapter) {
        errorMessage("No adapters found");
        return LifeStart::FAILED;
    }
    if (display.adapter->EnumOutputs(0, &display.output) == DXGI_ERROR_NOT_FOUND || !display.output) {
        errorMessage("No outputs found");
        return LifeStart::FAILED;
    }
    DXGI_OUTPUT_DESC outputDesc = {};
    display.output->GetDesc(&outputDesc);

    // Display modes into the options dialog's resolution list.
    UINT modeCount = 0;
    if (FAILED(display.output->GetDisplayModeList(backBufferFormat, 0, &modeCount, nullptr))) modeCount = 0;
    DXGI_MODE_DESC* modes = static_cast<DXGI_MODE_DESC*>(std::malloc(sizeof(DXGI_MODE_DESC) * (modeCount + 1)));
    if (modes == nullptr || FAILED(display.output->GetDisplayModeList(backBufferFormat, 0, &modeCount, modes)))
        modeCount = 0;
    DXGI_RATIONAL refreshRate = fillResolutionList(resolutionList, modes, modeCount, fullscreenWidth, fullscreenHeight);
    // Fullscreen needs a size the display has. A saved one it lacks (the
    // first start's 640 x 480, Alt+Enter, a settings file from another
    // display) gives way to the nearest mode; the window would otherwise keep
    // the size while the swap chain took the display's.
    int nearest = fullscreen ? nearestResolution(resolutionList, fullscreenWidth, fullscreenHeight) : -1;
    int modeWidth = 0, modeHeight = 0;
    if (nearest >= 0 && readResolution(resolutionList->items[nearest], &modeWidth, &modeHeight) &&
        (modeWidth != fullscreenWidth || modeHeight != fullscreenHeight)) {
        width = fullscreenWidth = modeWidth;
        height = fullscreenHeight = modeHeight;
        refreshRate = fillResolutionList(resolutionList, modes, modeCount, fullscreenWidth, fullscreenHeight);
    }
    std::free(modes);

    char title[256];
    std::snprintf(title, sizeof(title), "%s (%dx%d)", getTitle(), width, height);

    DWORD style;
    WindowPlacement placement = {0, 0, width, height};
    if (fullscreen) {
        style = WS_POPUP;
    } else {
        style = WS_OVERLAPPEDWINDOW;
        RECT outer = {0, 0, width, height};
        AdjustWindowRect(&outer, style, FALSE);
        placement.width = outer.right - outer.left;
        placement.height = outer.bottom - outer.top;
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof(monitor);
        if (GetMonitorInfoA(outputDesc.Monitor, &monitor))
            placement = centreInWorkArea(placement.width, placement.height, monitor.rcWork);
    }
    // Creation shows the window and reports its client size through onSize.
    hwnd = CreateWindowExA(0, WINDOW_CLASS_NAME, title, style, placement.x, placement.y, placement.width,
                           placement.height, nullptr, nullptr, hInstance, nullptr);

    RECT client = {0, 0, 0, 0};
    GetClientRect(hwnd, &client);

    if (FAILED(D3D10CreateDevice1(display.adapter, D3D10_DRIVER_TYPE_HARDWARE, nullptr,
                                  D3D10_CREATE_DEVICE_SINGLETHREADED, D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION,
                                  &device))) {
        errorMessage("Couldn't create D3D10 device");
        exitDevice();
        return LifeStart::FAILED;
    }

    // The largest supported count at or below the request, stepping by 2.
    // An even request the device cannot meet at all (2 where only 4 exists)
    // ends at single sampling rather than at no count: the setting is kept
    // across runs, and a count of 0 would fail every start from then on.
    while (msaaSamples > 0 && !sampleCountSupported(msaaSamples)) msaaSamples -= 2;
    if (msaaSamples < 1 && sampleCountSupported(1)) msaaSamples = 1;
    // The count in use becomes the setting; 0, the default, already means
    // single sampling and stays (written back as 1 it would pass for a
    // change of this run's and overwrite another program's).
    if (msaaSamples > 1 || (msaaSamples == 1 && antiAliasSamples != 0)) antiAliasSamples = msaaSamples;

    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = UINT(client.right - client.left);
    desc.BufferDesc.Height = UINT(client.bottom - client.top);
    desc.BufferDesc.RefreshRate = refreshRate;
    desc.BufferDesc.Format = backBufferFormat;
    desc.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    desc.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    desc.SampleDesc.Count = UINT(msaaSamples);  // 0 or below when no count qualified: refused
    desc.SampleDesc.Quality = 0;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = hwnd;
    desc.Windowed = !fullscreen;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    if (msaaSamples < 1 || FAILED(createSwapChain(display.factory, &desc, &swapChain))) {
        if (fullscreen && msaaSamples >= 1) {
            D3D10App::exitDevice();
            // The window's end posted the quit message that ends a life's
            // frame loop; this life has not begun, and the windowed one that
            // follows must not end at its first frame.
            MSG message;
            PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            return LifeStart::FULLSCREEN_REFUSED;
        }
        errorMessage("Couldn't create swapchain");
        exitDevice();
        return LifeStart::FAILED;
    }
    // The framework restarts on its own Alt+Enter; DXGI is to leave the
    // window alone.
    display.factory->MakeWindowAssociation(hwnd, MWA_FRAMEWORK_HANDLES_WINDOW);
    display.releaseAll();

    if (!createBuffers()) {
        exitDevice();
        return LifeStart::FAILED;
    }

    // While any dialog is shown (the options or one the program added) the
    // pointer is for its buttons.
    if (fullscreen) captureMouse(!anyWidgetShown(widgets));

    Direct3D10Renderer* backend = new Direct3D10Renderer(device);
    backend->setFrameBuffer(backBufferRTV, depthBufferDSV);
    renderer = backend;

    int supported[sizeof(ANTI_ALIAS_CHOICES) / sizeof(ANTI_ALIAS_CHOICES[0])];
    unsigned supportedCount = 0;
    for (int samples : ANTI_ALIAS_CHOICES)
        if (sampleCountSupported(samples)) supported[supportedCount++] = samples;
    fillAntiAliasList(antiAliasList, supported, supportedCount, antiAliasSamples);

    const DefaultStates states = addDefaultStates(renderer);
    linearClamp = states.linearClamp;
    defaultFont = renderer->addFont(linearClamp);
    blendSrcAlpha = states.blendSrcAlpha;
    noDepthTest = states.noDepthTest;
    noDepthWrite = states.noDepthWrite;
    cullNone = states.cullNone;
    cullBack = states.cullBack;
    cullFront = states.cullFront;
    return LifeStart::MADE;
}

bool D3D10App::sampleCountSupported(int samples) {
    UINT qualityLevels = 0;
    return SUCCEEDED(device->CheckMultisampleQualityLevels(backBufferFormat, UINT(samples), &qualityLevels)) &&
           qualityLevels > 0;
}

bool D3D10App::createBuffers() {
    if (FAILED(swapChain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&backBuffer)))) return false;
    if (FAILED(device->CreateRenderTargetView(backBuffer, nullptr, &backBufferRTV))) return false;

    if (depthBufferFormat != DXGI_FORMAT_UNKNOWN) {
        D3D10_TEXTURE2D_DESC desc = {};
        desc.Width = UINT(width);
        desc.Height = UINT(height);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = depthBufferFormat;
        desc.SampleDesc.Count = UINT(msaaSamples);
        desc.SampleDesc.Quality = 0;
        desc.Usage = D3D10_USAGE_DEFAULT;
        desc.BindFlags = D3D10_BIND_DEPTH_STENCIL;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = 0;
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &depthBuffer))) {
            errorMessage("Couldn't create main depth buffer");
            return false;
        }
        D3D10_DEPTH_STENCIL_VIEW_DESC viewDesc = {};
        viewDesc.Format = depthBufferFormat;
        viewDesc.ViewDimension = msaaSamples > 1 ? D3D10_DSV_DIMENSION_TEXTURE2DMS : D3D10_DSV_DIMENSION_TEXTURE2D;
        viewDesc.Texture2D.MipSlice = 0;
        if (FAILED(device->CreateDepthStencilView(depthBuffer, &viewDesc, &depthBufferDSV))) return false;
    }

    device->OMSetRenderTargets(1, &backBufferRTV, depthBufferDSV);

    D3D10_VIEWPORT viewport = {0, 0, UINT(width), UINT(height), 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
    return true;
}

void D3D10App::releaseBuffers() {
    if (device) device->OMSetRenderTargets(0, nullptr, nullptr);
    release(backBuffer);
    release(backBufferRTV);
    release(depthBuffer);
    release(depthBufferDSV);
}

void D3D10App::exitDevice() {
    // Every renderer resource goes before the device.
    delete renderer;
    renderer = nullptr;
    releaseBuffers();
    if (swapChain) {
        if (fullscreen) swapChain->SetFullscreenState(FALSE, nullptr);
        release(swapChain);
    }
    release(device);
    // The window procedure posts the quit message that ends the frame loop.
    DestroyWindow(hwnd);
    hwnd = nullptr;
}

void D3D10App::beginFrame() { renderer->setViewport(width, height); }

void D3D10App::endFrame() { swapChain->Present(0, 0); }

void D3D10App::onSize(int w, int h) {
    // A window made larger than the device's largest target all the same
    // (a desktop that ignores the limit) draws into that much of it.
    BaseApp::onSize(std::min(w, int(MAX_TARGET_SIDE)), std::min(h, int(MAX_TARGET_SIDE)));
    // During window creation there is no device yet: only the size is kept.
    if (!device) return;
    releaseBuffers();
    swapChain->ResizeBuffers(1, UINT(width), UINT(height), backBufferFormat, 0);
    createBuffers();
    static_cast<Direct3D10Renderer*>(renderer)->setFrameBuffer(backBufferRTV, depthBufferDSV);
}

bool D3D10App::captureBackBuffer(Image& image) {
    D3D10_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = backBufferFormat;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D10_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    desc.MiscFlags = 0;
    ID3D10Texture2D* staging = nullptr;
    if (FAILED(device->CreateTexture2D(&desc, nullptr, &staging))) return false;

    if (msaaSamples > 1) {
        desc.Usage = D3D10_USAGE_DEFAULT;
        desc.CPUAccessFlags = 0;
        ID3D10Texture2D* resolved = nullptr;
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &resolved))) {
            staging->Release();
            return false;
        }
        device->ResolveSubresource(resolved, 0, backBuffer, 0, backBufferFormat);
        device->CopyResource(staging, resolved);
        resolved->Release();
    } else {
        device->CopyResource(staging, backBuffer);
    }

    D3D10_MAPPED_TEXTURE2D mapped = {};
    if (FAILED(staging->Map(0, D3D10_MAP_READ, 0, &mapped))) {
        staging->Release();
        return false;
    }
    unsigned char* pixels = image.create(FORMAT_RGB8, width, height);
    if (pixels != nullptr) {
        // RGBA8 source rows at the mapped pitch; packed RGB8 rows out.
        for (int y = 0; y < height; y++) {
            const unsigned char* source = static_cast<const unsigned char*>(mapped.pData) + size_t(y) * mapped.RowPitch;
            for (int x = 0; x < width; x++) {
                *pixels++ = source[0];
                *pixels++ = source[1];
                *pixels++ = source[2];
                source += 4;
            }
        }
    }
    staging->Unmap(0);
    staging->Release();
    return pixels != nullptr;
}
