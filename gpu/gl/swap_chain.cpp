/*
 * Presents one back-buffer texture in an SDL window through the OpenGL device, behind the
 * IDXGISwapChain interface. createSwapChain checks the description, builds the chain and has it
 * make its textures before the caller receives it. Present hands the back buffer, with its
 * single-sample companion if there is one, to the device, and ResizeBuffers replaces both. The
 * description is the shared state: its size and format shape the textures, and its window handle
 * serves to test whether the window still exists.
 */
#include "gpu/gl/swap_chain.h"

#include "gpu/device_wrapper.h"
#include "gpu/gl/checking.h"
#include "gpu/gl/device.h"
#include "host/sdl_window.h"

#include <SDL2/SDL.h>

bool backBufferFormat(UINT format) {
    return format == DXGI_FORMAT_R8G8B8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB ||
           format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_R10G10B10A2_UNORM;
}

namespace {

const UINT MAX_BUFFERS = 16;  // the most buffers a swap chain description may ask for

class SwapChain final : public IDXGISwapChain {
public:
    // Only the caller's device object is counted; the GLDevice and the window are held as plain
    // pointers.
    SwapChain(IUnknown* owner, GLDevice* glDevice, SDL_Window* target, const DXGI_SWAP_CHAIN_DESC& description)
        : deviceReference(owner), device(glDevice), window(target), desc(description) {
        deviceReference->AddRef();
    }

    // The owner's reference goes last, because releaseWindow and the release of the textures come
    // while the device is still needed. The window may be gone before the chain, so SDL touches it
    // only after hostWindowAlive has confirmed it.
    ~SwapChain() override {
        device->releaseWindow(window);
        if (fullscreen && hostWindowAlive()) SDL_SetWindowFullscreen(window, 0);
        releaseBuffers();
        deviceReference->Release();
    }

    // Makes the back buffer (and the single-sample copy a multisampled one
    // is resolved into) for the description's size and format.
    HRESULT createBuffers() {
        D3D10_TEXTURE2D_DESC t = {};
        t.Width = desc.BufferDesc.Width;
        t.Height = desc.BufferDesc.Height;
        t.MipLevels = 1;
        t.ArraySize = 1;
        t.Format = desc.BufferDesc.Format;
        t.SampleDesc = desc.SampleDesc;
        t.Usage = D3D10_USAGE_DEFAULT;
        t.BindFlags = D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE;
        HRESULT hr = device->CreateTexture2D(&t, nullptr, &backBuffer);
        if (FAILED(hr)) return hr;
        if (t.SampleDesc.Count > 1) {
            // Only the sample description differs: a 1280 x 720 buffer with 4 samples gets a 1280
            // x 720 companion with 1.
            t.SampleDesc = {1, 0};
            hr = device->CreateTexture2D(&t, nullptr, &resolved);
            if (FAILED(hr)) {
                releaseBuffers();
                return hr;
            }
        }
        return S_OK;
    }

    HRESULT Present(UINT syncInterval, UINT flags) override {
        // A test present answers before the buffer and window checks and shows nothing.
        if (flags & DXGI_PRESENT_TEST) return S_OK;
        if (!backBuffer || !hostWindowAlive()) return DXGI_ERROR_INVALID_CALL;
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        if (width <= 0 || height <= 0) return S_OK;  // nothing of the window to show
        device->presentTexture(glTextureOf(backBuffer), resolved ? glTextureOf(resolved) : nullptr, window, width,
                               height, syncInterval);
        return S_OK;
    }

    HRESULT GetBuffer(UINT index, REFIID riid, void** surface) override {
        if (!surface) return E_INVALIDARG;
        *surface = nullptr;
        // One texture stands behind the chain whatever BufferCount says, so 0 is the only valid
        // index.
        if (index != 0 || !backBuffer) return DXGI_ERROR_INVALID_CALL;
        if (riid != IID_ID3D10Texture2D && riid != IID_ID3D10Resource) return E_NOINTERFACE;
        backBuffer->AddRef();
        if (riid == IID_ID3D10Texture2D)
            *surface = backBuffer;
        else
            *surface = static_cast<ID3D10Resource*>(backBuffer);
        return S_OK;
    }

    HRESULT SetFullscreenState(BOOL on, IDXGIOutput*) override {
        if (!hostWindowAlive()) return DXGI_ERROR_INVALID_CALL;
        if (on) {
            SDL_DisplayMode mode = {};
            mode.w = int(desc.BufferDesc.Width);
            mode.h = int(desc.BufferDesc.Height);
            const DXGI_RATIONAL& rate = desc.BufferDesc.RefreshRate;
            // Whole hertz, rounded down: 60000/1001 gives 59. A zero denominator gives 0, which
            // leaves the rate open to SDL instead of dividing by zero.
            mode.refresh_rate = rate.Denominator ? int(rate.Numerator / rate.Denominator) : 0;
            SDL_DisplayMode closest;
            // SDL returns null when no mode is large enough; the requested mode is then tried as
            // it stands.
            if (SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(window), &mode, &closest)) mode = closest;
            if (SDL_SetWindowDisplayMode(window, &mode) != 0 ||
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
                return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
            fullscreen = true;
        } else {
            if (fullscreen && SDL_SetWindowFullscreen(window, 0) != 0) return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
            fullscreen = false;
        }
        // Reached only when SDL accepted the change, so after a failure the reported state stays
        // the earlier one.
        desc.Windowed = !fullscreen;
        return S_OK;
    }

    HRESULT GetFullscreenState(BOOL* on, IDXGIOutput** target) override {
        if (on) *on = fullscreen;
        if (target) *target = nullptr;
        return S_OK;
    }

    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* out) override {
        if (!out) return E_INVALIDARG;
        *out = desc;
        return S_OK;
    }

    HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) override {
        if (!hostWindowAlive()) return DXGI_ERROR_INVALID_CALL;
        // Direct3D refuses while anything else still holds the old buffer.
        if (backBuffer) {
            // AddRef returns the raised count: 2 when the chain holds the only reference, 3 or
            // more when something else holds one too. The extra reference is dropped at once.
            const UINT references = backBuffer->AddRef();
            backBuffer->Release();
            if (references > 2) return DXGI_ERROR_INVALID_CALL;
        }
        if (format != DXGI_FORMAT_UNKNOWN && !backBufferFormat(format)) return E_INVALIDARG;
        DXGI_SWAP_CHAIN_DESC next = desc;
        if (bufferCount) next.BufferCount = bufferCount;
        if (format != DXGI_FORMAT_UNKNOWN) next.BufferDesc.Format = format;
        next.Flags = flags;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        // A side of 0 takes the window's drawable size, raised to at least 1 because a texture
        // side of 0 is refused.
        next.BufferDesc.Width = width ? width : UINT(w > 0 ? w : 1);
        next.BufferDesc.Height = height ? height : UINT(h > 0 ? h : 1);
        // Nothing has changed up to here, so a refused call keeps the old buffers. If the new ones
        // cannot be made, backBuffer stays null, and Present and GetBuffer return
        // DXGI_ERROR_INVALID_CALL.
        releaseBuffers();
        desc = next;
        return createBuffers();
    }

private:
    // Looks the handle up afresh and compares the result with the remembered pointer, which is
    // never dereferenced here and so may be stale.
    bool hostWindowAlive() const { return hostSDLWindow(desc.OutputWindow) == window; }

    void releaseBuffers() {
        if (backBuffer) backBuffer->Release();
        if (resolved) resolved->Release();
        backBuffer = resolved = nullptr;
    }

    IUnknown* const deviceReference;  // what the caller gave, kept alive
    GLDevice* const device;
    SDL_Window* const window;
    DXGI_SWAP_CHAIN_DESC desc;
    ID3D10Texture2D* backBuffer = nullptr;
    ID3D10Texture2D* resolved = nullptr;
    bool fullscreen = false;
};

}  // namespace

HRESULT createSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** out) {
    const char* op = "CreateSwapChain";
    if (!out) return refuse(op, "no place for the swap chain");
    *out = nullptr;
    GLDevice* glDevice = glDeviceOf(device);
    if (!glDevice) return refuse(op, "the device is not one of this layer's");
    if (!desc) return refuse(op, "no description");
    SDL_Window* window = hostSDLWindow(desc->OutputWindow);
    if (!window) {
        reportIgnored(op, "OutputWindow is not a window of the host layer");
        return DXGI_ERROR_INVALID_CALL;
    }
    // The zero sizes are filled in on a copy: the caller's description stays as it was, while the
    // chain's GetDesc reports the real size.
    DXGI_SWAP_CHAIN_DESC d = *desc;
    if (!backBufferFormat(d.BufferDesc.Format)) return refuse(op, "the format is not a back-buffer format");
    if (d.BufferCount == 0 || d.BufferCount > MAX_BUFFERS) return refuse(op, "BufferCount is not 1 to 16");
    if (d.SampleDesc.Count == 0) return refuse(op, "sample count 0");
    if (d.SwapEffect > DXGI_SWAP_EFFECT_SEQUENTIAL) return refuse(op, "the swap effect is not discard or sequential");
    if (d.SwapEffect == DXGI_SWAP_EFFECT_SEQUENTIAL && d.SampleDesc.Count > 1)
        return refuse(op, "a sequential swap chain is not multisampled");
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (d.BufferDesc.Width == 0) d.BufferDesc.Width = UINT(w > 0 ? w : 1);
    if (d.BufferDesc.Height == 0) d.BufferDesc.Height = UINT(h > 0 ? h : 1);
    auto* chain = new SwapChain(device, glDevice, window, d);
    HRESULT hr = chain->createBuffers();
    if (FAILED(hr)) {
        // Gives up the creation reference, which destroys the chain and returns its reference on
        // the device.
        chain->Release();
        return hr;
    }
    // A display that cannot switch modes keeps the window as it is; the
    // swap chain still works and reports itself windowed.
    if (!d.Windowed) chain->SetFullscreenState(TRUE, nullptr);
    *out = chain;
    return S_OK;
}
