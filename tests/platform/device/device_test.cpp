// D3D10App in a real X window under a private Xvfb, driven as a user would:
// xdotool resizes the window and types Alt+Enter and Escape; what the window
// shows is read back from the X server, and saved as PNG beside the test
// for looking at.

#include "app/config.h"
#include "gpu/dxgi.h"
#include "gui/check_box.h"
#include "gui/dialog.h"
#include "gui/drop_down_list.h"
#include "host/app_services.h"
#include "host/message_box.h"
#include "image/image.h"
#include "image/png.h"
#include "platform/entry.h"
#include "tests/platform/device/x_window.h"
#include "tests/platform/support/test_app.h"
#include "tests/support/temp_config_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

Rgb pixelOf(const XPicture& picture, int x, int y) {
    const unsigned char* p = &picture.rgb[(size_t(y) * picture.width + x) * 3];
    return {p[0], p[1], p[2]};
}

std::string outputPath(const std::string& name) {
    const char* dir = std::getenv("VARENNA_BINARY_DIR");
    // Beside the test executable: the run makes its folder the working one.
    return dir ? std::string(dir) + "/tests/" + name : name;
}

void savePicture(const XPicture& picture, const std::string& name) {
    Image image;
    unsigned char* out = image.create(FORMAT_RGB8, picture.width, picture.height);
    ASSERT_NE(out, nullptr);
    std::copy(picture.rgb.begin(), picture.rgb.end(), out);
    EXPECT_TRUE(savePNG(image, outputPath(name).c_str()));
}

// The test application's picture at a size: the top-left quarter CORNER,
// the rest BACKGROUND.
Rgb expectedAt(int x, int y, int width, int height) { return x < width / 2 && y < height / 2 ? CORNER : BACKGROUND; }

// Pixels that differ from the picture, with the first of them described.
int mismatches(int width, int height, const std::function<Rgb(int, int)>& pixel, std::string& first) {
    int count = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            Rgb seen = pixel(x, y), want = expectedAt(x, y, width, height);
            if (seen == want) continue;
            if (count++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(seen.r) + "," +
                        std::to_string(seen.g) + "," + std::to_string(seen.b);
        }
    }
    return count;
}

// The X window of the test application's current title, or 0.
unsigned long findWindow(const std::string& title) {
    std::string pattern;
    for (char c : title) {
        if (c == '(' || c == ')') pattern += '\\';
        pattern += c;
    }
    std::string id = commandOutput("xdotool search --onlyvisible --name '^" + pattern + "$' 2>/dev/null | head -n 1");
    return id.empty() ? 0 : std::strtoul(id.c_str(), nullptr, 10);
}

std::string titleOf(const TestApp& a) {
    return "Tester (" + std::to_string(a.width) + "x" + std::to_string(a.height) + ")";
}

// Waits for the current life's window to be shown by the X server and to
// have drawn a few frames; `window` gets its X id.
TestApp::Step windowShown(unsigned long& window) {
    return [&window](TestApp& a) {
        if (a.lifeFrames < 3) return false;
        window = findWindow(titleOf(a));
        return window != 0;
    };
}

// Types keys into the window, as a user who has just clicked it would. The
// window layer takes a focus change as settled only after a moment (focus
// flickers while windows map), so the keys follow after frames have run
// for half a second.
TestApp::Step type(unsigned long& window, const std::string& keys) {
    const float settle = 0.5f;
    float focusedAt = -1;
    return [&window, keys, settle, focusedAt](TestApp&) mutable {
        if (focusedAt < 0) {
            EXPECT_TRUE(giveKeyboardFocus(window));
            focusedAt = getTime();
            return false;
        }
        if (getTime() < focusedAt + settle) return false;
        EXPECT_EQ(shell("xdotool key --clearmodifiers " + keys), 0);
        return true;
    };
}

void expectBackBufferSize(TestApp& a, int width, int height) {
    D3D10_TEXTURE2D_DESC desc;
    a.backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, UINT(width));
    EXPECT_EQ(desc.Height, UINT(height));
}

// The frames the window shows, read from the X server at the size the
// application has.
void expectWindowShowsTheFrame(unsigned long window, TestApp& a, const std::string& pngName) {
    XPicture picture;
    ASSERT_TRUE(readXWindow(window, picture));
    savePicture(picture, pngName);
    ASSERT_EQ(picture.width, a.width);
    ASSERT_EQ(picture.height, a.height);
    std::string first;
    EXPECT_EQ(mismatches(
                  picture.width, picture.height, [&](int x, int y) { return pixelOf(picture, x, y); }, first),
              0)
        << first;
}

// The output's modes of at least 640 x 480, each size once, in order of
// first appearance.
std::vector<std::string> listedSizes() {
    std::vector<std::string> sizes;
    IDXGIFactory* factory = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIOutput* output = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory)))) return sizes;
    if (SUCCEEDED(factory->EnumAdapters(0, &adapter)) && SUCCEEDED(adapter->EnumOutputs(0, &output))) {
        UINT count = 0;
        output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr);
        std::vector<DXGI_MODE_DESC> modes(count);
        output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, modes.data());
        for (const DXGI_MODE_DESC& m : modes) {
            if (m.Width < 640 || m.Height < 480) continue;
            std::string size = std::to_string(m.Width) + "x" + std::to_string(m.Height);
            bool seen = false;
            for (const std::string& s : sizes) seen = seen || s == size;
            if (!seen) sizes.push_back(size);
        }
        output->Release();
    }
    if (adapter) adapter->Release();
    factory->Release();
    return sizes;
}

class DeviceTest : public TempConfigHome {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs an X display (run under scripts/with-xvfb)";
        TempConfigHome::SetUp();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        hostShowMessageBoxes(false);
    }

    int run(std::vector<TestApp::Step> steps, const std::function<void(TestApp&)>& configure = nullptr) {
        TestApp* application = new TestApp(record, std::move(steps), 60);
        application->config.setInt("ShowFPS", 0);
        if (configure) configure(*application);
        return runProgram(application);
    }

    TestRecord record;
    unsigned long window = 0;
};

TEST_F(DeviceTest, TheWindowComesUpTitledShowsTheFramesAndFollowsAResize) {
    std::vector<TestApp::Step> steps = {
        windowShown(window),
        [&](TestApp& a) {
            EXPECT_EQ(commandOutput("xdotool getwindowname " + std::to_string(window)), "Tester (640x480)");
            EXPECT_EQ(a.width, 640);
            EXPECT_EQ(a.height, 480);
            expectBackBufferSize(a, 640, 480);
            expectWindowShowsTheFrame(window, a, "platform_window_640x480.png");

            std::vector<std::string> items;
            for (unsigned i = 0; i < a.resolutionList->items.count; i++) items.push_back(a.resolutionList->items[i]);
            EXPECT_EQ(items, listedSizes());
            EXPECT_FALSE(items.empty());
            return true;
        },
        [&](TestApp&) {
            EXPECT_EQ(shell("xdotool windowsize " + std::to_string(window) + " 800 600"), 0);
            return true;
        },
        [](TestApp& a) { return a.width == 800 && a.height == 600; },
        [](TestApp& a) { return a.lifeFrames > 0; },  // one frame at the new size
        [&](TestApp& a) {
            expectBackBufferSize(a, 800, 600);
            D3D10_TEXTURE2D_DESC depth;
            a.depthBuffer->GetDesc(&depth);
            EXPECT_EQ(depth.Width, 800u);
            EXPECT_EQ(depth.Height, 600u);
            EXPECT_EQ(windowTitle(a.hwnd), "Tester (800x600)");
            EXPECT_EQ(commandOutput("xdotool getwindowname " + std::to_string(window)), "Tester (800x600)");
            expectWindowShowsTheFrame(window, a, "platform_window_800x600.png");
            return true;
        },
        type(window, "Escape"),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);
    EXPECT_EQ(record.lives, 1);
}

TEST_F(DeviceTest, AltEnterSwitchesToFullscreenAndBackThroughRestarts) {
    std::vector<TestApp::Step> steps = {
        windowShown(window),
        type(window, "alt+Return"),
        [&](TestApp& a) { return record.lives == 2 && a.lifeFrames >= 3; },
        [&](TestApp& a) {
            EXPECT_TRUE(a.fullscreen);
            BOOL inFullscreen = FALSE;
            a.swapChain->GetFullscreenState(&inFullscreen, nullptr);
            EXPECT_TRUE(inFullscreen);
            // Without a window manager the X window keeps its size; the
            // display's size is what the fullscreen window reports.
            expectBackBufferSize(a, a.width, a.height);
            window = findWindow(titleOf(a));
            EXPECT_NE(window, 0u) << titleOf(a);
            return true;
        },
        type(window, "alt+Return"),
        [&](TestApp& a) { return record.lives == 3 && a.lifeFrames >= 3; },
        [&](TestApp& a) {
            EXPECT_FALSE(a.fullscreen);
            EXPECT_EQ(a.width, 640);
            EXPECT_EQ(a.height, 480);
            window = findWindow("Tester (640x480)");
            EXPECT_NE(window, 0u);
            return window != 0;
        },
        type(window, "Escape"),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);
    EXPECT_EQ(record.fullscreens, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(record.exitDevices, 3);
}

// Fullscreen captures the mouse for mouse look, unless a dialog is on screen:
// a dialog the program added beside the options dialog (the demo's Inspect
// dialog) must stay reachable by the pointer after Alt+Enter too.
TEST_F(DeviceTest, FullscreenLeavesTheMouseFreeWhileAnyDialogIsShown) {
    for (bool dialogShown : {false, true}) {
        SCOPED_TRACE(dialogShown ? "a dialog shown" : "no dialog shown");
        record = TestRecord();
        bool capturedInFullscreen = !dialogShown;
        std::vector<TestApp::Step> steps = {
            windowShown(window),
            [&](TestApp& a) {
                if (dialogShown) {
                    Dialog* other = new Dialog(10, 10, 200, 100, false, true);
                    other->addTab("Other");
                    a.widgets.addFirst(other);
                }
                return true;
            },
            type(window, "alt+Return"),
            [&](TestApp& a) { return record.lives == 2 && a.lifeFrames >= 3; },
            [&](TestApp& a) {
                EXPECT_TRUE(a.fullscreen);
                capturedInFullscreen = a.mouseCaptured;
                a.closeWindow(true);
                return true;
            },
        };
        // Each run starts windowed, whatever the run before it saved.
        EXPECT_EQ(run(steps, [](TestApp& a) { a.config.setInt("Fullscreen", 0); }), 0);
        EXPECT_FALSE(record.timedOut);
        EXPECT_EQ(capturedInFullscreen, !dialogShown);
    }
}

// The first start's fullscreen size, 640 x 480, is no mode of the test
// display: fullscreen takes the nearest mode instead, for the window as for
// the swap chain (the window kept 640 x 480 under a title and a back buffer of
// the display's size).
TEST_F(DeviceTest, FullscreenAtASizeTheDisplayLacksTakesTheNearestMode) {
    std::vector<std::string> sizes = listedSizes();
    ASSERT_FALSE(sizes.empty());
    if (std::find(sizes.begin(), sizes.end(), "640x480") != sizes.end()) GTEST_SKIP() << "the display has 640 x 480";
    std::vector<TestApp::Step> steps = {
        windowShown(window),
        [&](TestApp& a) {
            EXPECT_TRUE(a.fullscreen);
            std::string size = std::to_string(a.width) + "x" + std::to_string(a.height);
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
            EXPECT_EQ(a.fullscreenWidth, a.width);
            EXPECT_EQ(a.fullscreenHeight, a.height);
            expectBackBufferSize(a, a.width, a.height);
            XPicture picture;
            EXPECT_TRUE(readXWindow(window, picture));
            EXPECT_EQ(picture.width, a.width) << "the X window has the mode's size";
            EXPECT_EQ(picture.height, a.height);
            int selected = a.resolutionList->selectedItem;
            EXPECT_TRUE(selected >= 0 && unsigned(selected) < a.resolutionList->items.count &&
                        a.resolutionList->items[selected] == size)
                << "the list shows the mode";
            return true;
        },
        type(window, "Escape"),
    };
    EXPECT_EQ(run(steps, [](TestApp& a) { a.config.setInt("Fullscreen", 1); }), 0);
    EXPECT_FALSE(record.timedOut);
}

// A display that refuses the fullscreen swap chain does not end the start:
// the program comes up windowed at the saved windowed size, says why, keeps
// running (the first life's window, taken down, must not quit the second)
// and saves itself windowed.
TEST_F(DeviceTest, AFullscreenSwapChainRefusedStartsWindowedAndSaysSo) {
    bool boxUnticked = false;
    BOOL inFullscreen = TRUE;
    std::vector<TestApp::Step> steps = {
        windowShown(window),
        [&](TestApp& a) { return a.lifeFrames >= 10; },
        [&](TestApp& a) {
            EXPECT_FALSE(a.fullscreen);
            EXPECT_EQ(a.width, 700);
            EXPECT_EQ(a.height, 500);
            expectBackBufferSize(a, 700, 500);
            expectWindowShowsTheFrame(window, a, "platform_fullscreen_refused.png");
            a.swapChain->GetFullscreenState(&inFullscreen, nullptr);
            boxUnticked = !a.fullscreenBox->checked && !a.resolutionList->enabled;
            return true;
        },
        type(window, "Escape"),
    };
    ErrorMessageCapture messages;
    EXPECT_EQ(run(steps,
                  [](TestApp& a) {
                      a.refuseFullscreen = true;
                      a.config.setInt("Fullscreen", 1);
                      a.config.setInt("WindowedWidth", 700);
                      a.config.setInt("WindowedHeight", 500);
                  }),
              0);
    EXPECT_FALSE(record.timedOut);
    EXPECT_EQ(record.refusedSwapChains, 1);
    EXPECT_EQ(record.lives, 1);
    EXPECT_EQ(record.fullscreens, (std::vector<bool>{false}));
    EXPECT_FALSE(inFullscreen);
    EXPECT_TRUE(boxUnticked) << "the options dialog shows the windowed mode";
    EXPECT_NE(messages.text().find("Couldn't create a fullscreen swapchain"), std::string::npos) << messages.text();
    EXPECT_NE(messages.text().find("starting in a window"), std::string::npos) << messages.text();
    Config saved;
    saved.readRegistry();
    EXPECT_EQ(saved.getInt("Fullscreen", -1), 0);
    EXPECT_EQ(saved.getInt("WindowedWidth", -1), 700);
}

// A window that shows nothing (unmapped, as when minimised) stops the frames
// and the clock; the first frame after it is shown again covers the pause.
TEST_F(DeviceTest, AHiddenWindowStopsFramesUntilItIsShownAgain) {
    const float pause = 0.6f;
    size_t framesBefore = 0;
    size_t sizesBefore = 0;
    float hiddenAt = 0;
    std::vector<TestApp::Step> steps = {
        windowShown(window),
        [&](TestApp&) {
            std::string id = std::to_string(window);
            EXPECT_EQ(shell("xdotool windowunmap --sync " + id + " && (sleep " + std::to_string(pause) +
                            "; xdotool windowmap " + id + ") > /dev/null 2>&1 &"),
                      0);
            framesBefore = record.frameTimes.size();
            sizesBefore = record.sizes.size();
            hiddenAt = getTime();
            return true;
        },
        // The window is shown again after the pause; a few frames follow.
        [&](TestApp&) { return getTime() > hiddenAt + pause + 0.3f; },
        [&](TestApp&) {
            // Frames may run until the window layer has seen the window go;
            // the first one after it is shown again spans the pause.
            float longest = 0;
            for (size_t i = framesBefore; i < record.frameTimes.size(); i++)
                longest = std::max(longest, record.frameTimes[i]);
            EXPECT_GE(longest, pause - 0.15f);
            for (size_t i = sizesBefore; i < record.sizes.size(); i++) {
                EXPECT_EQ(record.sizes[i].first, 640) << "hiding and showing keep the size";
                EXPECT_EQ(record.sizes[i].second, 480);
            }
            return true;
        },
        type(window, "Escape"),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);
}

// A windowed size beyond the screen's work area (1280 x 1024 here) gives a
// window no larger than the work area; width, height and the back buffer
// follow the smaller client area.
TEST_F(DeviceTest, AWindowLargerThanTheWorkAreaIsClampedToIt) {
    std::vector<TestApp::Step> steps = {
        [](TestApp& a) { return a.lifeFrames >= 3; },
        [&](TestApp& a) {
            EXPECT_LT(a.width, 2000);
            EXPECT_LT(a.height, 1500);
            EXPECT_LE(a.width, 1280);
            EXPECT_LE(a.height, 1024);
            EXPECT_EQ(windowTitle(a.hwnd), titleOf(a));
            expectBackBufferSize(a, a.width, a.height);
            window = findWindow(titleOf(a));
            EXPECT_NE(window, 0u) << titleOf(a);
            if (window) expectWindowShowsTheFrame(window, a, "platform_clamped.png");
            return true;
        },
        type(window, "Escape"),
    };
    EXPECT_EQ(run(steps,
                  [](TestApp& a) {
                      a.config.setInt("WindowedWidth", 2000);
                      a.config.setInt("WindowedHeight", 1500);
                  }),
              0);
    EXPECT_FALSE(record.timedOut);
}

// The anti-aliasing list offers only the counts the device can do (llvmpipe
// cannot do 2: a "2x" that came back as "None" after Apply looked broken),
// and shows the count in use.
TEST_F(DeviceTest, TheAntiAliasingListOffersOnlyTheCountsTheDeviceCanDo) {
    std::vector<TestApp::Step> steps = {
        windowShown(window),
        [&](TestApp& a) {
            std::vector<std::string> expected = {"None"};
            for (int samples : {2, 4, 6, 8}) {
                UINT levels = 0;
                if (SUCCEEDED(
                        a.device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, UINT(samples), &levels)) &&
                    levels > 0)
                    expected.push_back(std::to_string(samples) + "x");
            }
            std::vector<std::string> items;
            for (unsigned i = 0; i < a.antiAliasList->items.count; i++) items.push_back(a.antiAliasList->items[i]);
            EXPECT_EQ(items, expected);
            int selected = a.antiAliasList->selectedItem;
            std::string inUse = a.msaaSamples > 1 ? std::to_string(a.msaaSamples) + "x" : "None";
            EXPECT_TRUE(selected >= 0 && unsigned(selected) < items.size() && items[selected] == inUse)
                << "selected " << selected << ", in use " << inUse;
            return true;
        },
        type(window, "Escape"),
    };
    for (int requested : {2, 8}) {
        SCOPED_TRACE(requested);
        window = 0;
        EXPECT_EQ(run(steps, [&](TestApp& a) { a.config.setInt("AntiAliasSamples", requested); }), 0);
        EXPECT_FALSE(record.timedOut);
        record = TestRecord();
    }
}

// A captured back buffer saved as DDS reads back as the frame, RGB8, rows
// top to bottom; with anti-aliasing the capture is resolved first.
TEST_F(DeviceTest, ACapturedBackBufferSavesAsRgb8DdsWithTheFramesPixels) {
    for (int samples : {0, 4}) {
        SCOPED_TRACE(samples);
        std::string path = folder + "/capture.dds";
        std::vector<TestApp::Step> steps = {
            [](TestApp& a) { return a.lifeFrames >= 2; },
            [&](TestApp& a) {
                EXPECT_EQ(a.msaaSamples, samples < 1 ? 1 : samples);
                Image captured;
                EXPECT_TRUE(a.captureBackBuffer(captured));
                EXPECT_TRUE(captured.saveDDS(path.c_str()));
                return true;
            },
            type(window, "Escape"),
        };
        window = 0;
        steps.insert(steps.begin(), windowShown(window));
        EXPECT_EQ(run(steps, [&](TestApp& a) { a.config.setInt("AntiAliasSamples", samples); }), 0);
        EXPECT_FALSE(record.timedOut);

        Image loaded;
        ASSERT_TRUE(loaded.loadImage(path.c_str()));
        EXPECT_EQ(loaded.format, FORMAT_RGB8);
        ASSERT_EQ(loaded.width, 640);
        ASSERT_EQ(loaded.height, 480);
        const unsigned char* p = loaded.getPixels(0);
        std::string first;
        EXPECT_EQ(mismatches(
                      640, 480,
                      [&](int x, int y) {
                          const unsigned char* q = p + (size_t(y) * 640 + x) * 3;
                          return Rgb{q[0], q[1], q[2]};
                      },
                      first),
                  0)
            << first;
        record = TestRecord();
    }
}

}  // namespace
