#pragma once
// DXGI: the factory, its adapter and outputs (the displays, with their
// modes), and swap chains that show a device's back buffer in a window of the
// host layer.
//
// Order of calls: CreateDXGIFactory, EnumAdapters(0), EnumOutputs(0),
// the output's GetDesc and GetDisplayModeList; after the device exists,
// CreateSwapChain for a window, GetBuffer(0) for the back buffer, Present
// each frame, ResizeBuffers when the window's size changes (every reference
// to the old buffer, views included, must be released first), and
// SetFullscreenState(FALSE) before the swap chain is released.
//
// Errors: HRESULTs; DXGI_ERROR_NOT_FOUND past the last adapter or output,
// DXGI_ERROR_MORE_DATA when a mode array is too short, DXGI_ERROR_INVALID_CALL
// for calls that cannot be made in the current state.

#include "gpu/d3d10_types.h"

enum DXGI_MODE_SCANLINE_ORDER : UINT { DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0 };
enum DXGI_MODE_SCALING : UINT { DXGI_MODE_SCALING_UNSPECIFIED = 0 };
enum DXGI_SWAP_EFFECT : UINT { DXGI_SWAP_EFFECT_DISCARD = 0, DXGI_SWAP_EFFECT_SEQUENTIAL = 1 };

enum : UINT {
    DXGI_USAGE_SHADER_INPUT = 0x10,
    DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20,
};
enum : UINT { DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 2 };
enum : UINT { DXGI_MWA_NO_WINDOW_CHANGES = 1, DXGI_MWA_NO_ALT_ENTER = 2, DXGI_MWA_NO_PRINT_SCREEN = 4 };
enum : UINT { DXGI_PRESENT_TEST = 1 };

struct DXGI_MODE_DESC {
    UINT Width;
    UINT Height;
    DXGI_RATIONAL RefreshRate;
    UINT Format;            // DXGI_FORMAT
    UINT ScanlineOrdering;  // DXGI_MODE_SCANLINE_ORDER
    UINT Scaling;           // DXGI_MODE_SCALING
};

struct DXGI_SWAP_CHAIN_DESC {
    DXGI_MODE_DESC BufferDesc;
    DXGI_SAMPLE_DESC SampleDesc;
    UINT BufferUsage;
    UINT BufferCount;
    HWND OutputWindow;
    BOOL Windowed;
    UINT SwapEffect;  // DXGI_SWAP_EFFECT
    UINT Flags;
};

struct DXGI_OUTPUT_DESC {
    char DeviceName[32];
    RECT DesktopCoordinates;
    BOOL AttachedToDesktop;
    UINT Rotation;
    HMONITOR Monitor;  // for the host layer's GetMonitorInfoA
};

struct DXGI_ADAPTER_DESC {
    char Description[128];
    UINT VendorId, DeviceId, SubSysId, Revision;
    SIZE_T DedicatedVideoMemory, DedicatedSystemMemory, SharedSystemMemory;
};

class IDXGIOutput : public IUnknown {
public:
    virtual HRESULT GetDesc(DXGI_OUTPUT_DESC* desc) = 0;
    // The display's modes in the format, smallest first, each size and
    // refresh rate once. modes null: *count becomes the number of modes.
    virtual HRESULT GetDisplayModeList(DXGI_FORMAT format, UINT flags, UINT* count, DXGI_MODE_DESC* modes) = 0;
};

// The DXGI 1.1 description: Flags says whether the adapter is a software
// rasterizer.
enum : UINT { DXGI_ADAPTER_FLAG_NONE = 0, DXGI_ADAPTER_FLAG_REMOTE = 1, DXGI_ADAPTER_FLAG_SOFTWARE = 2 };

struct DXGI_ADAPTER_DESC1 {
    char Description[128];
    UINT VendorId, DeviceId, SubSysId, Revision;
    SIZE_T DedicatedVideoMemory, DedicatedSystemMemory, SharedSystemMemory;
    UINT Flags;
};

// Description: the name of the graphics implementation (OpenGL's renderer
// string, "llvmpipe (LLVM ...)" on Mesa's software rasterizer) once a device
// has been made in the process; a generic name before.
class IDXGIAdapter : public IUnknown {
public:
    virtual HRESULT EnumOutputs(UINT index, IDXGIOutput** output) = 0;
    virtual HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) = 0;
    virtual HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) = 0;
};

class IDXGISwapChain : public IUnknown {
public:
    virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
    virtual HRESULT GetBuffer(UINT index, REFIID riid, void** surface) = 0;
    virtual HRESULT SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) = 0;
    virtual HRESULT GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) = 0;
    virtual HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc) = 0;
    virtual HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, DXGI_FORMAT format, UINT flags) = 0;
};

class IDXGIFactory : public IUnknown {
public:
    virtual HRESULT EnumAdapters(UINT index, IDXGIAdapter** adapter) = 0;
    virtual HRESULT MakeWindowAssociation(HWND window, UINT flags) = 0;
    // device: a device of this layer (or a wrapper of one).
    virtual HRESULT CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain) = 0;
};

HRESULT CreateDXGIFactory(REFIID riid, void** factory);
