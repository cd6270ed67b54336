/*
 * Answers DXGI's enumeration calls from SDL: a factory gives out one adapter, the adapter gives
 * out an output per SDL display, and an output reports its display's rectangle and modes. Swap
 * chain creation is passed straight on to createSwapChain. The adapter's description comes from a
 * renderer name held for the whole process, which recordRendererName stores; until that has
 * happened, the adapter shows a generic text and no software flag.
 */
#include "gpu/dxgi.h"

#include "gpu/gl/renderer_name.h"
#include "gpu/gl/swap_chain.h"
#include "host/monitor.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Checks first because SDL counts subsystem initialisations: repeated calls here must not raise
// that count.
bool videoReady() { return SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

class Output final : public IDXGIOutput {
public:
    explicit Output(int display) : displayIndex(display) {}

    HRESULT GetDesc(DXGI_OUTPUT_DESC* desc) override {
        if (!desc) return E_INVALIDARG;
        *desc = {};
        // SDL counts displays from 0 and these names count from 1, so display 0 becomes DISPLAY1.
        std::snprintf(desc->DeviceName, sizeof desc->DeviceName, "\\\\.\\DISPLAY%d", displayIndex + 1);
        SDL_Rect bounds = {0, 0, 0, 0};
        SDL_GetDisplayBounds(displayIndex, &bounds);
        // Right and bottom are exclusive: a display 1280 wide at x = 1920 spans 1920 to 3200.
        desc->DesktopCoordinates = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        desc->AttachedToDesktop = TRUE;
        desc->Rotation = 1;  // identity
        desc->Monitor = hostMonitorFromDisplay(displayIndex);
        return S_OK;
    }

    // With null modes only the number of modes is returned. Otherwise count holds the array's
    // capacity on entry and the number written on return. The flags are ignored.
    HRESULT GetDisplayModeList(DXGI_FORMAT format, UINT, UINT* count, DXGI_MODE_DESC* modes) override {
        if (!count) return E_INVALIDARG;
        std::vector<DXGI_MODE_DESC> list;
        auto add = [&](const SDL_DisplayMode& mode) {
            if (mode.w <= 0 || mode.h <= 0) return;
            // The rate becomes a fraction over 1, so 60 Hz is 60/1; a rate SDL does not know stays
            // 0/1.
            list.push_back({UINT(mode.w),
                            UINT(mode.h),
                            {UINT(mode.refresh_rate > 0 ? mode.refresh_rate : 0), 1},
                            format,
                            DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED,
                            DXGI_MODE_SCALING_UNSPECIFIED});
        };
        // A format refused here leaves the list empty, and the call still succeeds with a count of
        // 0.
        if (backBufferFormat(format)) {
            const int n = SDL_GetNumDisplayModes(displayIndex);
            for (int i = 0; i < n; ++i) {
                SDL_DisplayMode mode;
                if (SDL_GetDisplayMode(displayIndex, i, &mode) == 0) add(mode);
            }
            // A display that lists no modes (a virtual one) still has the one it shows.
            SDL_DisplayMode current;
            if (list.empty() && SDL_GetDesktopDisplayMode(displayIndex, &current) == 0) add(current);
        }
        auto key = [](const DXGI_MODE_DESC& m) { return std::make_tuple(m.Width, m.Height, m.RefreshRate.Numerator); };
        // Sorting also brings equal modes together, which std::unique needs, as it drops only
        // adjacent duplicates.
        std::sort(list.begin(), list.end(),
                  [&](const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) { return key(a) < key(b); });
        // Modes that differ only in SDL's pixel format are one mode here.
        list.erase(std::unique(list.begin(), list.end(),
                               [&](const DXGI_MODE_DESC& a, const DXGI_MODE_DESC& b) { return key(a) == key(b); }),
                   list.end());
        if (!modes) {
            *count = UINT(list.size());
            return S_OK;
        }
        // With 12 modes and room for 8, the first 8 in sorted order are copied, count becomes 8
        // and the result is DXGI_ERROR_MORE_DATA.
        const UINT copied = std::min<UINT>(*count, UINT(list.size()));
        std::copy(list.begin(), list.begin() + copied, modes);
        *count = copied;
        if (copied < list.size()) return DXGI_ERROR_MORE_DATA;
        return S_OK;
    }

private:
    const int displayIndex;
};

std::string& rendererName() {
    static std::string name;
    return name;
}

}  // namespace

// The first non-empty name stays; later calls change nothing.
void recordRendererName(const char* name) {
    if (rendererName().empty() && name) rendererName() = name;
}

const char* recordedRendererName() { return rendererName().c_str(); }

// Searches for substrings, case-sensitively, since a driver may put more text around the name.
// False while no name is recorded.
bool recordedRendererIsSoftware() {
    const char* const softwareNames[] = {"llvmpipe", "softpipe", "swrast", "SwiftShader"};
    for (const char* software : softwareNames)
        if (rendererName().find(software) != std::string::npos) return true;
    return false;
}

namespace {

class Adapter final : public IDXGIAdapter {
public:
    HRESULT EnumOutputs(UINT index, IDXGIOutput** output) override {
        if (!output) return E_INVALIDARG;
        *output = nullptr;
        // Callers raise the index until DXGI_ERROR_NOT_FOUND, so a video subsystem that cannot
        // start looks like an adapter without outputs.
        if (!videoReady() || int(index) >= SDL_GetNumVideoDisplays()) return DXGI_ERROR_NOT_FOUND;
        *output = new Output(int(index));
        return S_OK;
    }
    HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) override {
        if (!desc) return E_INVALIDARG;
        *desc = {};
        describe(desc->Description, sizeof desc->Description);
        return S_OK;
    }
    HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) override {
        if (!desc) return E_INVALIDARG;
        *desc = {};
        describe(desc->Description, sizeof desc->Description);
        if (recordedRendererIsSoftware()) desc->Flags = DXGI_ADAPTER_FLAG_SOFTWARE;
        return S_OK;
    }

private:
    static void describe(char* text, size_t size) {
        const char* name = recordedRendererName();
        // Passing the name as an argument keeps any percent sign in it literal; a name too long
        // for the field is cut.
        std::snprintf(text, size, "%s", *name ? name : "OpenGL 4.5 device");
    }
};

class Factory final : public IDXGIFactory {
public:
    HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) override {
        if (!adapter) return E_INVALIDARG;
        *adapter = nullptr;
        if (index > 0) return DXGI_ERROR_NOT_FOUND;
        *adapter = new Adapter;
        return S_OK;
    }
    // Nothing here watches a window's messages, so every association is
    // already what DXGI_MWA_NO_WINDOW_CHANGES asks for.
    HRESULT MakeWindowAssociation(HWND, UINT) override { return S_OK; }
    HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) override {
        return createSwapChain(device, desc, swapChain);
    }
};

}  // namespace

// The result is nulled before the other checks, so a failed call leaves no stale pointer. Only
// IID_IDXGIFactory is accepted.
HRESULT CreateDXGIFactory(REFIID riid, void** factory) {
    if (!factory) return E_INVALIDARG;
    *factory = nullptr;
    if (riid != IID_IDXGIFactory) return E_NOINTERFACE;
    if (!videoReady()) return E_FAIL;
    *factory = static_cast<IDXGIFactory*>(new Factory);
    return S_OK;
}
