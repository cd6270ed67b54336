// The swap chain in a real window (X server): the presented back buffer is
// what the window shows, upright; resizing, buffer access and fullscreen
// state follow DXGI's rules.

#include "tests/gpu/device/device_fixture.h"

#include "gpu/dxgi.h"
#include "gpu/event_wait.h"
#include "gpu/testing/recording_device.h"
#include "host/message_queue.h"
#include "host/sdl_window.h"
#include "host/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Leaves each message to the default handling, because the tests act on the window directly and
// need no reaction from it.
LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Empties the message queue without blocking: PeekMessageA returns zero once nothing is left. The
// null window filter takes messages for every window of this thread, so it still works after hwnd
// has been destroyed.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

// Gives each test a visible window and a DXGI factory. The swap chain is left to the test, since
// the sample count and the device passed in differ; describe() supplies the matching description.
class SwapChainTest : public DeviceTest {
protected:
    // The client size in pixels. The picture and the sample positions in the tests are chosen for
    // 64 x 48, so changing it means revisiting them.
    static constexpr int width = 64, height = 48;

    void SetUp() override {
        DeviceTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        WNDCLASSA wc{};
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "DeviceTest";
        RegisterClassA(&wc);  // a second registration in the process is refused, harmlessly
        RECT rect{0, 0, width, height};
        // Grows the rectangle by the frame and caption so that the client area, not the whole
        // window, is 64 x 48. Left and top may become negative, hence the differences passed to
        // CreateWindowExA.
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        hwnd = CreateWindowExA(0, "DeviceTest", "swap chain", WS_OVERLAPPEDWINDOW, 10, 10, rect.right - rect.left,
                               rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        pump();
        void* out = nullptr;
        ASSERT_EQ(CreateDXGIFactory(IID_IDXGIFactory, &out), S_OK);
        factory.reset(static_cast<IDXGIFactory*>(out));
    }

    // The chain goes before the factory, the device and the window it presents to. A test that
    // destroys the window itself sets hwnd to null, which skips the second destruction. The last
    // pump keeps leftover messages from reaching the next test.
    void TearDown() override {
        chain.reset();
        factory.reset();
        DeviceTest::TearDown();
        if (hwnd) DestroyWindow(hwnd);
        pump();
    }

    DXGI_SWAP_CHAIN_DESC describe(UINT samples) const {
        DXGI_SWAP_CHAIN_DESC d = {};
        d.BufferDesc = {0, 0, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0};  // 0 x 0: the client size
        d.SampleDesc = {samples, 0};
        d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        d.BufferCount = 1;
        d.OutputWindow = hwnd;
        d.Windowed = TRUE;
        d.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        d.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
        return d;
    }

    // The reference from GetBuffer goes into owned, so callers must not release the result. A test
    // that needs the buffer freed midway has to call GetBuffer itself.
    ID3D10Texture2D* backBuffer() {
        void* out = nullptr;
        EXPECT_EQ(chain->GetBuffer(0, IID_ID3D10Texture2D, &out), S_OK);
        auto* texture = static_cast<ID3D10Texture2D*>(out);
        if (texture) owned.push_back(texture);
        return texture;
    }

    // The window's pixels as the X server has them, 0xRRGGBB; presents
    // again until the expected top-left pixel shows (the first frames may
    // arrive before the window is mapped).
    std::vector<uint32_t> windowContent(uint32_t topLeft) {
        SDL_SysWMinfo info;
        // SDL checks this version before it fills the structure, so it must be set before
        // SDL_GetWindowWMInfo.
        SDL_VERSION(&info.version);
        std::vector<uint32_t> pixels;
        if (!SDL_GetWindowWMInfo(hostSDLWindow(hwnd), &info) || info.subsystem != SDL_SYSWM_X11) {
            ADD_FAILURE() << "not an X11 window";
            return pixels;
        }
        // A separate connection, so the picture is read back from the server rather than from
        // anything the renderer holds.
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            ADD_FAILURE() << "no X display";
            return pixels;
        }
        // At most 100 tries with 20 ms between them, so about two seconds of waiting. If the
        // colour never appears, the last image read is returned and the caller's comparisons fail;
        // without any image the result is empty.
        for (int attempt = 0; attempt < 100; ++attempt) {
            EXPECT_EQ(chain->Present(0, 0), S_OK);
            glFinish();
            XSync(display, False);
            XImage* image = XGetImage(display, info.info.x11.window, 0, 0, width, height, AllPlanes, ZPixmap);
            if (image) {
                // Rows are stored top down without padding, so pixel (2, 5) is at 5 * 64 + 2 =
                // 322. The mask drops whatever the server keeps above the 24 colour bits.
                pixels.assign(size_t(width) * height, 0);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        pixels[size_t(y) * width + x] = uint32_t(XGetPixel(image, x, y)) & 0xffffff;
                XDestroyImage(image);
                if (pixels[0] == topLeft) break;
            }
            pump();
            SDL_Delay(20);
        }
        XCloseDisplay(display);
        return pixels;
    }

    // Null once a test has destroyed the window.
    HWND hwnd = nullptr;
    Ref<IDXGIFactory> factory;
    Ref<IDXGISwapChain> chain;
};

TEST_F(SwapChainTest, PresentShowsTheBackBufferUpright) {
    DXGI_SWAP_CHAIN_DESC d = describe(1);
    ASSERT_EQ(factory->CreateSwapChain(device, &d, chain.out()), S_OK);
    DXGI_SWAP_CHAIN_DESC got;
    ASSERT_EQ(chain->GetDesc(&got), S_OK);
    EXPECT_EQ(got.BufferDesc.Width, UINT(width)) << "0 takes the client size";
    EXPECT_EQ(got.BufferDesc.Height, UINT(height));
    ID3D10Texture2D* buffer = backBuffer();
    ASSERT_NE(buffer, nullptr);
    // Top half: green left of x = 16, red right of it; bottom half blue, with
    // a mid-grey square that must arrive unchanged (no colour encoding).
    std::vector<uint32_t> picture(size_t(width) * height);
    // Texels hold red in the lowest byte, the window's pixels hold it in the highest of three:
    // 0xff0000ff here is expected back as 0xff0000, and 0xffff0000 as 0x0000ff.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture[size_t(y) * width + x] = y >= height / 2 ? (x >= 48 && y >= 40 ? 0xff808080u : 0xffff0000u)
                                             : x < 16        ? 0xff00ff00u
                                                             : 0xff0000ffu;
    device->UpdateSubresource(buffer, 0, nullptr, picture.data(), width * 4, 0);
    // A picture shown upside down would have blue at the top left, so the wait for green would run
    // out and the checks below would fail.
    std::vector<uint32_t> shown = windowContent(0x00ff00);
    ASSERT_EQ(shown.size(), size_t(width) * height);
    EXPECT_EQ(shown[size_t(5) * width + 2], 0x00ff00u) << "top left is green";
    EXPECT_EQ(shown[size_t(5) * width + 60], 0xff0000u) << "top right is red";
    EXPECT_EQ(shown[size_t(40) * width + 2], 0x0000ffu) << "the bottom is blue";
    // Column 40 of the last row lies just left of the grey square, which starts at x = 48; the
    // next check reads its far corner.
    EXPECT_EQ(shown[size_t(height - 1) * width + 40], 0x0000ffu);
    EXPECT_EQ(shown[size_t(height - 1) * width + width - 1], 0x808080u) << "grey stays grey";
    // With the test flag, Present only reports the status and shows no frame.
    EXPECT_EQ(chain->Present(0, DXGI_PRESENT_TEST), S_OK);
}

TEST_F(SwapChainTest, MultisampledBackBufferIsResolvedOnPresent) {
    UINT levels = 0;
    ASSERT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels), S_OK);
    if (!levels) GTEST_SKIP() << "4 samples are not supported by this OpenGL driver";
    DXGI_SWAP_CHAIN_DESC d = describe(4);
    ASSERT_EQ(factory->CreateSwapChain(device, &d, chain.out()), S_OK);
    ID3D10RenderTargetView* view = targetView(backBuffer());
    const FLOAT yellow[4] = {1, 1, 0, 1};
    // One colour in every sample, so the resolved pixel is exactly yellow however the samples are
    // weighted.
    device->ClearRenderTargetView(view, yellow);
    std::vector<uint32_t> shown = windowContent(0xffff00);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[size_t(20) * width + 30], 0xffff00u);
}

TEST_F(SwapChainTest, ResizeNeedsTheOldBufferReleased) {
    RecordingDevice* recording = new RecordingDevice(device);
    DXGI_SWAP_CHAIN_DESC d = describe(1);
    ASSERT_EQ(factory->CreateSwapChain(recording, &d, chain.out()), S_OK) << "a wrapped device is accepted";
    recording->Release();  // the swap chain keeps it
    void* out = nullptr;
    // The chain has a single buffer, so index 1 is out of range.
    EXPECT_EQ(chain->GetBuffer(1, IID_ID3D10Texture2D, &out), DXGI_ERROR_INVALID_CALL);
    EXPECT_EQ(chain->GetBuffer(0, IID_IDXGIFactory, &out), E_NOINTERFACE);
    // Fetched directly instead of through backBuffer(), whose reference in owned would still hold
    // the buffer at the second ResizeBuffers.
    ASSERT_EQ(chain->GetBuffer(0, IID_ID3D10Texture2D, &out), S_OK);
    ID3D10Texture2D* buffer = static_cast<ID3D10Texture2D*>(out);
    ID3D10RenderTargetView* view = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(buffer, nullptr, &view), S_OK);
    EXPECT_EQ(chain->ResizeBuffers(1, 32, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0), DXGI_ERROR_INVALID_CALL)
        << "the view and the texture still hold the buffer";
    view->Release();
    buffer->Release();
    ASSERT_EQ(chain->ResizeBuffers(1, 32, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 0), S_OK);
    ID3D10Texture2D* resized = backBuffer();
    D3D10_TEXTURE2D_DESC desc;
    resized->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(chain->Present(0, 0), S_OK);
    EXPECT_EQ(chain->SetFullscreenState(FALSE, nullptr), S_OK);
    // Starts as TRUE so that the check passes only if the call really writes FALSE.
    BOOL fullscreen = TRUE;
    EXPECT_EQ(chain->GetFullscreenState(&fullscreen, nullptr), S_OK);
    EXPECT_FALSE(fullscreen);
}

TEST_F(SwapChainTest, WindowDestroyedFirstLeavesTheDeviceWorking) {
    DXGI_SWAP_CHAIN_DESC d = describe(1);
    ASSERT_EQ(factory->CreateSwapChain(device, &d, chain.out()), S_OK);
    ASSERT_EQ(chain->Present(0, 0), S_OK);  // the context is now current on the window
    DestroyWindow(hwnd);
    hwnd = nullptr;
    pump();
    EXPECT_EQ(chain->Present(0, 0), DXGI_ERROR_INVALID_CALL);
    // DXGI_FORMAT_UNKNOWN asks to keep the present format, so the arguments are valid and the
    // refusal comes from the lost window.
    EXPECT_EQ(chain->ResizeBuffers(1, 8, 8, DXGI_FORMAT_UNKNOWN, 0), DXGI_ERROR_INVALID_CALL);
    chain.reset();
    // Clearing and reading back a texture unrelated to the chain shows that the device can still
    // render after both window and chain are gone.
    ID3D10Texture2D* t = texture2D(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    const FLOAT blue[4] = {0, 0, 1, 1};
    device->ClearRenderTargetView(targetView(t), blue);
    EXPECT_EQ(readBack(t).rgba(1, 1), 0xffff0000u);
}

// Maps and queries reach the device's own context too when a destroyed
// window took the context with it.
TEST_F(SwapChainTest, MapAndQueryAfterTheWindowIsDestroyed) {
    DXGI_SWAP_CHAIN_DESC d = describe(1);
    ASSERT_EQ(factory->CreateSwapChain(device, &d, chain.out()), S_OK);
    D3D10_BUFFER_DESC dynamicDesc = {16, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_WRITE, 0};
    // The dynamic buffer is writable by the CPU but not readable, so its 16 bytes are checked
    // through this staging copy.
    D3D10_BUFFER_DESC stagingDesc = {16, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    Ref<ID3D10Buffer> dynamic, staging;
    ASSERT_EQ(device->CreateBuffer(&dynamicDesc, nullptr, dynamic.out()), S_OK);
    ASSERT_EQ(device->CreateBuffer(&stagingDesc, nullptr, staging.out()), S_OK);
    D3D10_QUERY_DESC queryDesc = {D3D10_QUERY_EVENT, 0};
    Ref<ID3D10Query> query;
    ASSERT_EQ(device->CreateQuery(&queryDesc, query.out()), S_OK);
    // Makes the context current on the window, so that destroying the window matters to the calls
    // below.
    ASSERT_EQ(chain->Present(0, 0), S_OK);
    DestroyWindow(hwnd);
    hwnd = nullptr;
    pump();

    void* data = nullptr;
    // No other device call comes between the destruction and this Map, so Map itself has to cope
    // with the lost window.
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_DISCARD, 0, &data), S_OK);
    const uint32_t words[4] = {1, 2, 3, 4};
    std::memcpy(data, words, sizeof words);
    dynamic->Unmap();
    // The limit of 20 seconds turns a query that never completes into a failure instead of a hang.
    EXPECT_EQ(waitForDevice(device, query, std::chrono::seconds(20)), S_OK);
    device->CopyResource(staging, dynamic);
    ASSERT_EQ(staging->Map(D3D10_MAP_READ, 0, &data), S_OK);
    EXPECT_EQ(std::memcmp(data, words, sizeof words), 0);
    staging->Unmap();
}
