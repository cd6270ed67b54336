// The measuring and recording tools: screenshots on the desktop, the
// benchmark log, the frame-rate counter and the window title.

#include "tests/app/test_app.h"

#include "host/message_box.h"
#include "host/window.h"
#include "image/image.h"
#include "tests/app/isolated_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// GoogleTest builds a new fixture for each test, so files and counters left by one test are not
// carried to the next through this object. The helpers forward to IsolatedHome's static functions,
// which lets the tests name a screenshot by its number and the benchmark log by its relative name.
class RecordingTools : public ::testing::Test {
protected:
    // The number is padded to two digits, so 5 gives "/Screenshot05.dds" under the desktop folder.
    // That is 17 characters, well within the buffer for the range 0 to 99 used here.
    std::string screenshot(int n) const {
        char name[32];
        std::snprintf(name, sizeof(name), "/Screenshot%02d.dds", n);
        return home.desktop + name;
    }
    bool exists(const std::string& path) const { return IsolatedHome::exists(path); }
    void writeFile(const std::string& path, const std::string& content) { IsolatedHome::writeFile(path, content); }
    std::string readFile(const std::string& path) const { return IsolatedHome::readFile(path); }
    // The twelve bytes must equal width x height x 3, because TestApp::captureBackBuffer copies
    // the whole vector into an image created from these two sizes.
    void giveBackBuffer(TestApp& app) {
        // 2 x 2: red, green / blue, white
        app.capturePixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
        app.captureWidth = 2;
        app.captureHeight = 2;
    }

    IsolatedHome home;  // the desktop is ~/Desktop, the benchmark file goes in the working directory
};

TEST_F(RecordingTools, ScreenshotsTakeTheFirstFreeNumber) {
    TestApp app;
    giveBackBuffer(app);
    // With 00 to 04 present, the lowest free number is 05.
    for (int n = 0; n < 5; n++) writeFile(screenshot(n), "taken");

    ASSERT_TRUE(app.saveScreenshot());
    ASSERT_TRUE(exists(screenshot(5)));
    Image image;
    ASSERT_TRUE(image.loadImage(screenshot(5).c_str(), 0));
    EXPECT_EQ(image.format, FORMAT_RGB8);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // Comparing all 2 x 2 x 3 = 12 bytes shows that saving and loading keep both the row order and
    // the order of red, green and blue.
    EXPECT_EQ(std::vector<unsigned char>(image.pixels, image.pixels + 12), app.capturePixels);

    // Opening a gap below the highest number tells a search that starts from zero apart from one
    // that goes on after the last file written. This time the save goes through the key rather
    // than a direct call.
    ASSERT_EQ(std::remove(screenshot(2).c_str()), 0);
    ASSERT_TRUE(app.onKey(app.keyScreenshot, true));
    EXPECT_TRUE(exists(screenshot(2))) << "a gap is filled first";
    EXPECT_EQ(readFile(screenshot(3)), "taken") << "existing files are never written";
    EXPECT_FALSE(exists(screenshot(6)));
}

// A screenshot appears under its name whole: a program watching the desktop
// (a viewer, the tests) never reads half of one. A large picture takes long
// enough to write for a watcher to see a file written in place half done.
TEST_F(RecordingTools, AScreenshotAppearsWhole) {
    TestApp app;
    app.captureWidth = 2048;
    app.captureHeight = 2048;
    // Widening the first factor to size_t makes the whole product 64-bit where size_t is: 2048 x
    // 2048 x 3 = 12582912 bytes.
    app.capturePixels.assign(size_t(app.captureWidth) * app.captureHeight * 3, 128);
    // The complete file is 128 bytes more than the pixels, 12583040 in all.
    const off_t whole = 128 + off_t(app.capturePixels.size());
    const std::string path = screenshot(0);
    // This stays -1 if the watcher gives up, which then fails the size comparison. The test reads
    // it only after join(), so the two threads need no further synchronisation.
    off_t firstSeen = -1;
    std::thread watcher([&] {
        // The deadline bounds the loop, so join() returns even when no file ever appears.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        struct stat info;
        while (std::chrono::steady_clock::now() < deadline)
            if (stat(path.c_str(), &info) == 0) {
                firstSeen = info.st_size;
                return;
            }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the watcher is looking
    // This must not be an ASSERT: returning from the test while the thread is still joinable would
    // end the whole program through std::terminate.
    EXPECT_TRUE(app.saveScreenshot());
    watcher.join();
    EXPECT_EQ(firstSeen, whole) << "the file was seen before it was whole";
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "the mode of a file created in place";
    // The whole folder is listed, rather than one name checked, so that a leftover under any other
    // name shows up too.
    DIR* folder = opendir(home.desktop.c_str());
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    EXPECT_EQ(names, std::vector<std::string>{"Screenshot00.dds"}) << "a file of the writing was left";
}

// A failed screenshot says why, on the box and on standard error.
TEST_F(RecordingTools, ScreenshotFailures) {
    TestApp app;
    // Presses and releases the key with standard error captured, and returns what was written. The
    // release matters: without it the next call's press would count as a repeat and report
    // nothing.
    auto toldOnKey = [&] {
        hostShowMessageBoxes(false);
        testing::internal::CaptureStderr();
        app.onKey(app.keyScreenshot, true);
        app.onKey(app.keyScreenshot, false);
        std::string told = testing::internal::GetCapturedStderr();
        hostShowMessageBoxes(true);
        return told;
    };
    // capturePixels is still empty here, which makes captureBackBuffer return false.
    EXPECT_FALSE(app.saveScreenshot()) << "the capture failed";
    EXPECT_FALSE(exists(screenshot(0))) << "and no file is left";
    std::string told = toldOnKey();
    EXPECT_NE(told.find("Couldn't save screenshot: the window's picture could not be read"), std::string::npos) << told;

    giveBackBuffer(app);
    for (int n = 0; n < 100; n++) writeFile(screenshot(n), "taken");
    EXPECT_FALSE(app.saveScreenshot()) << "all hundred names taken";
    EXPECT_EQ(readFile(screenshot(99)), "taken");
    told = toldOnKey();
    EXPECT_NE(told.find("Couldn't save screenshot: Screenshot00.dds to Screenshot99.dds all exist in " + home.desktop),
              std::string::npos)
        << told;
}

TEST_F(RecordingTools, TheBenchmarkLogWritesOneLinePerTenthOfASecond) {
    TestApp app;
    // No initDevice runs in this test, so it supplies the renderer itself and deletes it at the
    // end.
    app.renderer = new AppRenderer();
    app.showFPS = false;
    app.frameTime = 0.05f;  // twice this is exactly the interval: a line

    app.onKey(app.keyBenchmark, true);
    ASSERT_NE(app.benchmarkFile, nullptr);
    app.onKey(app.keyBenchmark, false);
    // Lines fall due after frames 2 and 4, each 2 frames / 0.1 s = 20. Frame 5 leaves 0.05 s
    // pending when the next press closes the file.
    for (int frame = 0; frame < 5; frame++) app.runFrame();
    app.onKey(app.keyBenchmark, true);
    EXPECT_EQ(app.benchmarkFile, nullptr);
    EXPECT_EQ(readFile("Benchmark.xls"), "Frames/s\n20.000000\n20.000000\n")
        << "the fifth frame's half interval is not written";

    delete app.renderer;
    app.renderer = nullptr;
}

TEST_F(RecordingTools, TwoBenchmarkPressesWithinATenthOfASecondGiveTheHeaderAlone) {
    TestApp app;
    app.renderer = new AppRenderer();
    app.showFPS = false;
    // One frame of 0.09 s stays below the interval, so no line falls due before the second press.
    app.frameTime = 0.09f;
    app.onKey(app.keyBenchmark, true);
    app.onKey(app.keyBenchmark, false);
    app.runFrame();
    app.onKey(app.keyBenchmark, true);
    EXPECT_EQ(readFile("Benchmark.xls"), "Frames/s\n");
    delete app.renderer;
    app.renderer = nullptr;
}

// A held key repeats its press; the screenshot and benchmark keys act on
// the first press alone, so that holding F9 takes one screenshot and, with
// every name taken, says so once.
TEST_F(RecordingTools, HeldScreenshotAndBenchmarkKeysActOnTheirFirstPressOnly) {
    TestApp app;
    giveBackBuffer(app);
    // Five presses without a release between them imitate key repeat; the final release arms the
    // key for the next hold.
    auto hold = [&](unsigned key) {
        for (int press = 0; press < 5; press++) EXPECT_TRUE(app.onKey(key, true)) << "a repeat is still taken";
        app.onKey(key, false);
    };
    hold(app.keyScreenshot);
    EXPECT_TRUE(exists(screenshot(0)));
    EXPECT_FALSE(exists(screenshot(1))) << "a screenshot per repeat";
    hold(app.keyScreenshot);
    EXPECT_TRUE(exists(screenshot(1))) << "the next press takes the next one";

    for (int n = 2; n < 100; n++) writeFile(screenshot(n), "taken");
    hostShowMessageBoxes(false);
    testing::internal::CaptureStderr();
    hold(app.keyScreenshot);
    std::string told = testing::internal::GetCapturedStderr();
    hostShowMessageBoxes(true);
    // The second search starts one past the first hit, so it finds only a further message. If
    // there is none at all, npos + 1 wraps to 0 and the search fails again, leaving the first
    // check to report it.
    size_t first = told.find("Couldn't save screenshot");
    EXPECT_NE(first, std::string::npos) << told;
    EXPECT_EQ(told.find("Couldn't save screenshot", first + 1), std::string::npos) << "said once per repeat: " << told;

    hold(app.keyBenchmark);
    EXPECT_NE(app.benchmarkFile, nullptr) << "started and stopped again by its repeats";
    hold(app.keyBenchmark);
    EXPECT_EQ(app.benchmarkFile, nullptr);
}

TEST_F(RecordingTools, TheBenchmarkFileIsClosedByTheDestructor) {
    {
        // The inner scope ends the application's life before the file is read. The line put into
        // the stdio buffer is certain to reach the file only once the stream is flushed or closed.
        TestApp app;
        app.toggleBenchmark();
        ASSERT_NE(app.benchmarkFile, nullptr);
        std::fputs("1.000000\n", app.benchmarkFile);
    }
    EXPECT_EQ(readFile("Benchmark.xls"), "Frames/s\n1.000000\n") << "flushed and closed";
}

TEST_F(RecordingTools, TheFrameRateCounterChangesOnlyAfterMoreThanATenthOfASecond) {
    TestApp app;
    AppRenderer* renderer = new AppRenderer();
    app.renderer = renderer;
    app.defaultFont = renderer->addTestFont();
    app.showFPS = true;
    app.frameTime = 0.05f;

    // Before frames 1 to 3 the counted time is 0, 0.05 and exactly 0.1: not
    // more than the interval, so 0 is shown; before frame 4 it is 0.15 over
    // 3 frames.
    const int shown[] = {0, 0, 0, 20, 20, 20, 20};
    // The rate at frame 4 is 3 / 0.15 = 20, and later updates at the same frame time give 20
    // again.
    for (int expected : shown) {
        app.drawGUI();
        EXPECT_EQ(app.fpsShown, expected);
    }
    std::vector<RecordedText> texts = renderer->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().x, 8);
    EXPECT_EQ(texts.back().y, 8);
    EXPECT_EQ(texts.back().charHeight, 38);
    EXPECT_EQ(texts.back().firstGlyphWidth, 30);
    EXPECT_EQ(texts.back().glyphs, 2u) << "\"20\"";

    app.showFPS = false;
    // Had this hidden one-second frame been counted, the counted time would be far past the
    // interval and the next visible frame would show a much lower number.
    app.frameTime = 1;
    app.drawGUI();
    app.showFPS = true;
    app.frameTime = 0.01f;
    app.drawGUI();
    EXPECT_EQ(app.fpsShown, 20) << "frozen while hidden";

    delete app.renderer;
    app.renderer = nullptr;
}

// Leaves every message to the system's default handling, so the application hears of a size only
// through the test's own onSize call.
LRESULT quietWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(RecordingTools, TheWindowTitleShowsTheClientSize) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = quietWindowProc;
    windowClass.lpszClassName = "RecordingToolsTest";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND hwnd = CreateWindowExA(0, "RecordingToolsTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);

    TestApp app;
    app.hwnd = hwnd;
    // The size passed differs from the 100 x 100 the window was created with, so the title can
    // only have come from these arguments.
    app.onSize(1024, 768);
    char title[64] = {};
    GetWindowTextA(hwnd, title, sizeof(title));
    EXPECT_STREQ(title, "Test (1024x768)");
    EXPECT_EQ(app.width, 1024);
    EXPECT_EQ(app.height, 768);

    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(hwnd);
    UnregisterClassA("RecordingToolsTest", nullptr);
}

}  // namespace
