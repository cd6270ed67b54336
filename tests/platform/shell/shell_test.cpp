// The window layer as the frame loop drives it, on the offscreen driver:
// messages posted to the window reach the application through the pump and
// the window procedure; Alt+Enter and the close request end device lives;
// every device life makes its window, device, buffers and GUI defaults.

#include "gui/drop_down_list.h"
#include "host/drop_files.h"
#include "host/global_memory.h"
#include "host/message_box.h"
#include "host/message_queue.h"
#include "host/virtual_keys.h"
#include "platform/entry.h"
#include "tests/platform/support/test_app.h"
#include "tests/support/temp_config_home.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const LPARAM ALT_HELD = LPARAM(1) << 29;
const LPARAM RELEASED = (LPARAM(1) << 30) | (LPARAM(1) << 31);

// A step that posts one message to the current window.
TestApp::Step post(UINT message, WPARAM wParam, LPARAM lParam) {
    return [=](TestApp& a) {
        EXPECT_TRUE(PostMessageA(a.hwnd, message, wParam, lParam));
        return true;
    };
}

// Waits until the current device life has drawn a few frames.
TestApp::Step framesOfThisLife(int count) {
    return [=](TestApp& a) { return a.lifeFrames >= count; };
}

TestApp::Step closeRequest() { return post(WM_CLOSE, 0, 0); }

class ShellTest : public TempConfigHome {
protected:
    void SetUp() override {
        TempConfigHome::SetUp();
        hostShowMessageBoxes(false);
    }

    // A TestApp with the frame-rate counter off; configure() may set more
    // before the run.
    int run(std::vector<TestApp::Step> steps, const std::function<void(TestApp&)>& configure = nullptr) {
        TestApp* application = new TestApp(record, std::move(steps));
        application->config.setInt("ShowFPS", 0);
        if (configure) configure(*application);
        return runProgram(application);
    }

    TestRecord record;
};

TEST_F(ShellTest, MessagesReachTheApplicationThroughThePump) {
    POINT wheelAt = {5, 6};  // client coordinates of the wheel messages
    HDROP dropBlock = nullptr;
    std::vector<TestApp::Step> steps = {
        framesOfThisLife(2),
        [&](TestApp& a) {
            ClientToScreen(a.hwnd, &wheelAt);
            return true;
        },
        post(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)),
        post(WM_MOUSEMOVE, 0, MAKELPARAM(15, 18)),
        post(WM_MOUSEMOVE, 0, MAKELPARAM(-3, 18)),
        post(WM_SYSKEYDOWN, VK_MENU, ALT_HELD),  // Alt alone
        post(WM_SYSKEYDOWN, 'X', ALT_HELD),      // Alt+X
        post(WM_SYSKEYUP, 'X', ALT_HELD | RELEASED),
        post(WM_KEYUP, VK_MENU, RELEASED),
        post(WM_SYSKEYDOWN, VK_RETURN, 0),  // Enter as a system key, Alt not held
        post(WM_KEYUP, VK_RETURN, RELEASED),
        post(WM_KEYDOWN, 'A', 0),
        post(WM_KEYUP, 'A', RELEASED),
        post(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4)),
        post(WM_RBUTTONUP, 0, MAKELPARAM(3, 4)),
        post(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(3, 4)),  // not the application's
        [&](TestApp& a) {
            // The wheel: 60 + 60 is one step; -200 one step back, leaving -80,
            // which the next -40 completes.
            for (int delta : {60, 60, -200, -40})
                EXPECT_TRUE(
                    PostMessageA(a.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(wheelAt.x, wheelAt.y)));
            return true;
        },
        [&](TestApp& a) {
            dropBlock = host::makeDropBlock("/tmp/dropped picture.png", 1, 2);
            EXPECT_TRUE(PostMessageA(a.hwnd, WM_DROPFILES, WPARAM(dropBlock), 0));
            return true;
        },
        // Last: a left click on empty space captures the mouse for mouse look.
        post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8)),
        post(WM_LBUTTONUP, 0, MAKELPARAM(7, 8)),
        closeRequest(),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);

    // The first move is relative to (0, 0); positions are signed.
    std::vector<MoveCall> moves = {{10, 20, 10, 20}, {15, 18, 5, -2}, {-3, 18, -18, 0}};
    ASSERT_GE(record.moves.size(), moves.size());
    EXPECT_EQ(std::vector<MoveCall>(record.moves.begin(), record.moves.begin() + 3), moves);

    std::vector<KeyCall> keys = {{VK_MENU, true},   {'X', true},        {'X', false}, {VK_MENU, false},
                                 {VK_RETURN, true}, {VK_RETURN, false}, {'A', true},  {'A', false}};
    EXPECT_EQ(record.keys, keys);

    std::vector<ButtonCall> buttons = {
        {3, 4, MOUSE_RIGHT, true}, {3, 4, MOUSE_RIGHT, false}, {7, 8, MOUSE_LEFT, true}, {7, 8, MOUSE_LEFT, false}};
    EXPECT_EQ(record.buttons, buttons);

    std::vector<WheelCall> wheels = {{5, 6, 1}, {5, 6, -1}, {5, 6, -1}};
    EXPECT_EQ(record.wheels, wheels);

    EXPECT_EQ(record.drops, std::vector<std::string>{"/tmp/dropped picture.png"});
    EXPECT_EQ(GlobalSize(dropBlock), 0u) << "the drop block is released once its files are handed over";

    EXPECT_EQ(record.lives, 1) << "no key of these restarts the device";
    EXPECT_EQ(record.exitDevices, 1);
}

// Alt+Enter ends the device life and the next one comes up in the other
// mode, in a new window; keys held before it are not held after it.
TEST_F(ShellTest, AltEnterRestartsInTheOtherMode) {
    std::vector<TestApp::Step> steps = {
        framesOfThisLife(2),
        post(WM_KEYDOWN, VK_LEFT, 0),
        [](TestApp& a) {
            EXPECT_TRUE(a.keys[VK_LEFT]);
            return true;
        },
        post(WM_SYSKEYDOWN, VK_RETURN, ALT_HELD),
        [&](TestApp& a) { return record.lives == 2 && a.lifeFrames >= 2; },
        [&](TestApp& a) {
            EXPECT_TRUE(a.fullscreen);
            EXPECT_EQ(a.config.getInt("Fullscreen", -1), 1);
            EXPECT_FALSE(a.keys[VK_LEFT]) << "held keys are cleared by the restart";
            EXPECT_FALSE(IsWindow(record.windows[0])) << "the first life's window is gone";
            EXPECT_TRUE(IsWindow(a.hwnd));
            EXPECT_EQ(windowTitle(a.hwnd), "Tester (" + std::to_string(a.width) + "x" + std::to_string(a.height) + ")");
            return true;
        },
        post(WM_SYSKEYDOWN, VK_RETURN, ALT_HELD),
        [&](TestApp& a) { return record.lives == 3 && a.lifeFrames >= 2; },
        [](TestApp& a) {
            EXPECT_FALSE(a.fullscreen);
            EXPECT_EQ(a.width, 640);
            EXPECT_EQ(a.height, 480);
            return true;
        },
        closeRequest(),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);
    EXPECT_EQ(record.fullscreens, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(record.exitDevices, 3);
    EXPECT_NE(record.windows[0], record.windows[1]);
    EXPECT_NE(record.windows[1], record.windows[2]);
}

// The sample count steps down by 2 from the request to one the device
// supports, and the count in use is written back into the setting. A
// request none of whose steps is supported (2 on a device with only 4x)
// gives single sampling, not a device life that cannot start.
TEST_F(ShellTest, TheSampleCountFallsBackToASupportedOne) {
    for (int requested : {0, 1, 2, 3, 4, 6, 8, 16}) {
        SCOPED_TRACE(requested);
        int expected = -1;
        std::vector<TestApp::Step> steps = {
            [&](TestApp& a) {
                // The largest supported count at or below the request with
                // the request's parity, or 1 when there is none.
                auto supported = [&](int samples) {
                    UINT levels = 0;
                    return SUCCEEDED(a.device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, UINT(samples),
                                                                             &levels)) &&
                           levels > 0;
                };
                expected = 1;
                for (int n = requested; n > 1; n -= 2) {
                    if (supported(n)) {
                        expected = n;
                        break;
                    }
                }
                EXPECT_EQ(a.msaaSamples, expected);
                EXPECT_EQ(a.antiAliasSamples, requested == 0 ? 0 : expected) << "0 is single sampling already";
                // The list shows the count in use ("None" for one sample).
                int selected = a.antiAliasList->selectedItem;
                std::string shown = expected > 1 ? std::to_string(expected) + "x" : "None";
                EXPECT_TRUE(selected >= 0 && unsigned(selected) < a.antiAliasList->items.count &&
                            a.antiAliasList->items[selected] == shown)
                    << "selected " << selected << ", in use " << shown;
                DXGI_SWAP_CHAIN_DESC desc;
                a.swapChain->GetDesc(&desc);
                EXPECT_EQ(desc.SampleDesc.Count, UINT(expected));
                D3D10_TEXTURE2D_DESC depth;
                a.depthBuffer->GetDesc(&depth);
                EXPECT_EQ(depth.SampleDesc.Count, UINT(expected));
                return true;
            },
            closeRequest(),
        };
        EXPECT_EQ(run(steps, [&](TestApp& a) { a.config.setInt("AntiAliasSamples", requested); }), 0);
        EXPECT_GE(expected, 1);
        if (requested == 8) {
            EXPECT_GE(expected, 4) << "llvmpipe multisamples 4x";
        }
        EXPECT_FALSE(record.timedOut);
        EXPECT_EQ(record.lives, 1);
        record = TestRecord();
    }
}

TEST_F(ShellTest, TheDepthBufferFollowsDepthBits) {
    struct Case {
        int depthBits;
        DXGI_FORMAT format;
    };
    for (Case c : {Case{24, DXGI_FORMAT_D24_UNORM_S8_UINT}, Case{16, DXGI_FORMAT_D16_UNORM},
                   Case{0, DXGI_FORMAT_UNKNOWN}, Case{32, DXGI_FORMAT_UNKNOWN}}) {
        SCOPED_TRACE(c.depthBits);
        std::vector<TestApp::Step> steps = {
            [&](TestApp& a) {
                EXPECT_EQ(a.depthBufferFormat, c.format);
                if (c.format == DXGI_FORMAT_UNKNOWN) {
                    EXPECT_EQ(a.depthBuffer, nullptr);
                    EXPECT_EQ(a.depthBufferDSV, nullptr);
                    return true;
                }
                EXPECT_NE(a.depthBufferDSV, nullptr);
                if (!a.depthBuffer) {
                    ADD_FAILURE() << "no depth buffer";
                    return true;
                }
                D3D10_TEXTURE2D_DESC desc;
                a.depthBuffer->GetDesc(&desc);
                EXPECT_EQ(desc.Format, UINT(c.format));
                EXPECT_EQ(desc.Width, UINT(a.width));
                EXPECT_EQ(desc.Height, UINT(a.height));
                EXPECT_EQ(desc.BindFlags, UINT(D3D10_BIND_DEPTH_STENCIL));
                return true;
            },
            closeRequest(),
        };
        // init runs before the first device life, as the demo's sets depthBits.
        EXPECT_EQ(run(steps, [&](TestApp& a) { a.depthBits = c.depthBits; }), 0);
        record = TestRecord();
    }
}

// Each device life makes the GUI defaults anew, in their fixed order: the
// first rasterizer state made (the renderer's fallback) is cullNone.
TEST_F(ShellTest, EveryLifeMakesTheGuiDefaultsInOrder) {
    auto check = [](TestApp& a) {
        EXPECT_NE(a.renderer, nullptr);
        EXPECT_EQ(a.linearClamp, 0);
        EXPECT_EQ(a.blendSrcAlpha, 0);
        EXPECT_EQ(a.noDepthTest, 0);
        EXPECT_EQ(a.noDepthWrite, 1);
        EXPECT_EQ(a.cullNone, 0);
        EXPECT_EQ(a.cullBack, 1);
        EXPECT_EQ(a.cullFront, 2);
        EXPECT_EQ(a.backBufferFormat, DXGI_FORMAT_R8G8B8A8_UNORM);
        return true;
    };
    std::vector<TestApp::Step> steps = {
        check,  // the first life
        post(WM_SYSKEYDOWN, VK_RETURN, ALT_HELD),
        [&](TestApp&) { return record.lives == 2; },
        check,  // the second
        closeRequest(),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);
}

// A start-up that fails ends the program through its shut-down path with a
// non-zero status; nothing of the device life is left.
TEST_F(ShellTest, AFailedLoadEndsTheProgramWithAFailureStatus) {
    EXPECT_EQ(run({}, [](TestApp& a) { a.loadSucceeds = false; }), 1);
    EXPECT_EQ(record.lives, 1);
    EXPECT_EQ(record.exitDevices, 1);
    EXPECT_EQ(record.frames, 0);
    ASSERT_EQ(record.windows.size(), 1u);
    EXPECT_FALSE(IsWindow(record.windows[0]));
}

// Minimising reports an empty client area: the size is kept, and the
// restored window goes on at it.
TEST_F(ShellTest, MinimisingKeepsTheSize) {
    size_t sizesBefore = 0;
    std::vector<TestApp::Step> steps = {
        framesOfThisLife(2),
        [&](TestApp& a) {
            sizesBefore = record.sizes.size();
            ShowWindow(a.hwnd, SW_MINIMIZE);  // its messages are sent at once
            EXPECT_TRUE(IsIconic(a.hwnd));
            EXPECT_EQ(record.sizes.size(), sizesBefore) << "no onSize for the empty client area";
            EXPECT_EQ(a.width, 640);
            EXPECT_EQ(a.height, 480);
            ShowWindow(a.hwnd, SW_RESTORE);
            return true;
        },
        framesOfThisLife(4),
        [&](TestApp& a) {
            for (size_t i = sizesBefore; i < record.sizes.size(); i++) {
                EXPECT_EQ(record.sizes[i].first, 640);
                EXPECT_EQ(record.sizes[i].second, 480);
            }
            D3D10_TEXTURE2D_DESC desc;
            a.backBuffer->GetDesc(&desc);
            EXPECT_EQ(desc.Width, 640u);
            EXPECT_EQ(desc.Height, 480u);
            return true;
        },
        closeRequest(),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);
}

// A window is not dragged past the largest target the device makes (its
// procedure says so to the desktop), and one made larger all the same keeps
// its back buffer and the size the application keeps (and saves) at that
// target, and goes on drawing.
TEST_F(ShellTest, AWindowIsNotResizedPastTheLargestTarget) {
    int framesBefore = 0;
    std::vector<TestApp::Step> steps = {
        framesOfThisLife(2),
        [&](TestApp& a) {
            MINMAXINFO limits{};
            SendMessageA(a.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            RECT frame{0, 0, 0, 0};
            AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
            EXPECT_EQ(limits.ptMaxTrackSize.x - (frame.right - frame.left), 8192);
            EXPECT_EQ(limits.ptMaxTrackSize.y - (frame.bottom - frame.top), 8192);
            EXPECT_EQ(limits.ptMinTrackSize.x - (frame.right - frame.left), 64);

            a.onSize(9000, 300);
            framesBefore = record.frames;
            EXPECT_EQ(a.width, 8192);
            EXPECT_EQ(a.height, 300);
            D3D10_TEXTURE2D_DESC desc;
            a.backBuffer->GetDesc(&desc);
            EXPECT_EQ(desc.Width, 8192u);
            return true;
        },
        framesOfThisLife(4),
        closeRequest(),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_FALSE(record.timedOut);
    EXPECT_GT(record.frames, framesBefore);
}

// Data paths are relative to the executable's folder, wherever the program
// was started from.
TEST_F(ShellTest, TheRunWorksInTheExecutablesFolder) {
    char executable[4096] = "";
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    std::string programFolder = executable;
    programFolder.erase(programFolder.rfind('/'));
    ASSERT_EQ(chdir("/"), 0);
    std::string during;
    std::vector<TestApp::Step> steps = {
        [&](TestApp&) {
            char cwd[4096] = "";
            during = getcwd(cwd, sizeof(cwd)) ? cwd : "";
            return true;
        },
        closeRequest(),
    };
    EXPECT_EQ(run(steps), 0);
    EXPECT_EQ(during, programFolder);
}

// kill, Ctrl+C and a closed terminal end the program as a close request
// does: the settings are saved and the status is 0. Each run is a child
// process (a signal the program does not catch ends it, one it loses leaves
// it running until the script's deadline).
TEST_F(ShellTest, QuitSignalsEndTheProgramThroughItsNormalQuit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        std::remove(keyFile().c_str());
        auto runUntilSignalled = [&] {
            std::vector<TestApp::Step> steps = {
                framesOfThisLife(2),
                [=](TestApp& a) {
                    a.showFPS = true;  // a change the quit must save
                    raise(signalNumber);
                    return true;
                },
            };
            TestApp* application = new TestApp(record, steps, 10);
            application->config.setInt("ShowFPS", 0);
            int status = runProgram(application);
            bool saved = readFile(keyFile()).find("\"ShowFPS\"=dword:00000001") != std::string::npos;
            std::fprintf(stderr, "status %d, timed out %d, saved %d\n", status, int(record.timedOut), int(saved));
            std::_Exit(status == 0 && !record.timedOut && saved ? 0 : 1);
        };
        EXPECT_EXIT(runUntilSignalled(), testing::ExitedWithCode(0), "status 0, timed out 0, saved 1");
    }
}

TEST_F(ShellTest, NoApplicationObjectIsAFailure) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runProgram(nullptr), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't create the application"), std::string::npos);
}

}  // namespace
