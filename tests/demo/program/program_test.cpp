// The demo as a user runs it: the real program in a real window of a private
// X server, keys typed with xdotool, screenshots read back from the desktop
// folder, settings read back from the settings file. Each test runs the
// program from a copy of its folder layout in a fresh home folder.

#include "image/image.h"
#include "tests/support/saved_settings.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string binaryDir() {
    const char* dir = std::getenv("VARENNA_BINARY_DIR");
    return dir ? dir : ".";
}

std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

bool exists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Waits until `done` holds or the deadline passes; true when it held.
template <class Condition>
bool waitFor(Condition done, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A fresh home folder with the program's layout inside: bin/ holding the
// program and its data, Textures/Fonts/ beside it.
class DemoProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/varenna-demo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        std::string source = binaryDir();
        ASSERT_TRUE(exists(source + "/bin/varenna")) << "the program is not built in " << source;
        std::string copy = "mkdir -p '" + home + "/app/bin' '" + home + "/app/Textures' && cp '" + source +
                           "/bin/varenna' '" + source + "/bin/'*.shd '" + source + "/bin/Image.jpg' '" + home +
                           "/app/bin/' && cp -r '" + source + "/Textures/Fonts' '" + home + "/app/Textures/'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        bin = home + "/app/bin";
    }

    void TearDown() override {
        stop();
        std::string command = "rm -rf '" + home + "'";
        std::system(command.c_str());
    }

    // Starts the program with HOME set to the fresh folder, from another
    // working directory (the program changes to its own folder), with at
    // most one argument.
    void start(const std::string& argument = "") {
        stderrPath = home + "/stderr.txt";
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
            if (chdir("/") != 0) _exit(126);
            std::string program = bin + "/varenna";
            if (argument.empty())
                execl(program.c_str(), program.c_str(), (char*)nullptr);
            else
                execl(program.c_str(), program.c_str(), argument.c_str(), (char*)nullptr);
            _exit(127);
        }
    }

    // Exit status once the program ended within the deadline, -1 otherwise.
    int waitExit(double seconds) {
        int status = 0;
        bool ended = waitFor(
            [&] {
                pid_t r = waitpid(pid, &status, WNOHANG);
                return r == pid;
            },
            seconds);
        if (!ended) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    // The first shown window whose name begins with `name`; "" if none
    // appears. The program makes its window hidden and shows it afterwards:
    // keys sent to the hidden window are lost, since it cannot take the focus.
    std::string waitWindow(const std::string& name, double seconds) {
        std::string id;
        waitFor(
            [&] {
                id = run("xdotool search --onlyvisible --name '^" + name + "' 2>/dev/null | head -n 1");
                return !id.empty();
            },
            seconds);
        return id;
    }

    // The message box's window: xdotool's name search does not see the name
    // the box sets, the X server's window tree does.
    std::string waitMessageBox(double seconds) {
        std::string id;
        waitFor(
            [&] {
                id = run("xwininfo -root -tree 2>/dev/null | awk '/\"Error\": / {print $1; exit}'");
                return !id.empty();
            },
            seconds);
        return id;
    }

    void keys(const std::string& window, const std::string& sequence) {
        run("xdotool windowfocus --sync " + window + " 2>/dev/null");
        run("xdotool " + sequence);
    }

    std::string screenshotPath(int n) const {
        char name[32];
        std::snprintf(name, sizeof name, "/Screenshot%02d.dds", n);
        return home + name;
    }

    // Presses F9 and waits for screenshot n.
    bool takeScreenshot(const std::string& window, int n) {
        keys(window, "key F9");
        return waitFor([&] { return exists(screenshotPath(n)); }, 10);
    }

    // What there is to see when a window does not come: the program's state,
    // its messages and the X server's windows.
    std::string diagnosis() {
        int status = 0;
        bool running = pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
        if (!running) pid = -1;
        std::string alive = running ? "running" : "not running";
        return "program " + alive + "; stderr: " + readFile(stderrPath) + "; windows:\n" +
               run("xwininfo -root -tree 2>&1 | head -n 20");
    }

    std::string home, bin, stderrPath;
    pid_t pid = -1;
};

// Luminance of an RGB8 image at a pixel.
float luma(const Image& image, int x, int y) {
    const unsigned char* p = image.pixels + (size_t(y) * image.width + x) * 3;
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// Pearson's correlation of two series of one length; 0 when one is flat.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); i++) ma += a[i], mb += b[i];
    ma /= a.size();
    mb /= b.size();
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); i++) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt(saa * sbb + 1e-9);
}

// The photograph as the quad shows it at the start: a square of 412 pixels
// centred in the 640 x 480 client area (half-size 0.6 at distance 1, horizontal
// field of view 1.5). Returns the correlation of luminance between the
// screenshot's centre region and the photograph box-filtered at those points.
double correlationWithPhotograph(const Image& shot, const Image& photo, bool mirrored) {
    const double quadHalf = 0.6 / std::tan(0.75) * 320.0;
    std::vector<double> a, b;
    for (int y = 160; y < 320; y += 2)
        for (int x = 240; x < 400; x += 2) {
            double u = 0.5 + (x + 0.5 - 320.0) / (2 * quadHalf);
            double v = 0.5 + (y + 0.5 - 240.0) / (2 * quadHalf);
            if (mirrored) u = 1 - u;
            int px = int(u * photo.width), py = int(v * photo.height);
            double sum = 0;
            int n = 0;
            for (int j = -1; j <= 1; j++)
                for (int i = -1; i <= 1; i++) {
                    int sx = std::min(photo.width - 1, std::max(0, px + i));
                    int sy = std::min(photo.height - 1, std::max(0, py + j));
                    sum += luma(photo, sx, sy);
                    n++;
                }
            a.push_back(luma(shot, x, y));
            b.push_back(sum / n);
        }
    return correlation(a, b);
}

// Mean absolute difference of two RGB8 images over a rectangle, and the
// share of pixels that differ by more than `threshold` in some channel.
void compare(const Image& a, const Image& b, int x0, int y0, int x1, int y1, int threshold, double* meanDifference,
             double* shareDifferent) {
    double sum = 0;
    long different = 0, count = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const unsigned char* p = a.pixels + (size_t(y) * a.width + x) * 3;
            const unsigned char* q = b.pixels + (size_t(y) * b.width + x) * 3;
            bool differs = false;
            for (int c = 0; c < 3; c++) {
                int d = std::abs(int(p[c]) - int(q[c]));
                sum += d;
                if (d > threshold) differs = true;
            }
            different += differs;
            count++;
        }
    *meanDifference = sum / (3.0 * count);
    *shareDifferent = double(different) / count;
}

bool loadRGB8(Image& image, const std::string& path) {
    if (!image.loadImage(path.c_str(), LOAD_FIRST_LEVEL_ONLY)) return false;
    return image.format == FORMAT_RGB8 || image.convert(FORMAT_RGB8);
}

}  // namespace

TEST_F(DemoProgram, ShowsTheCompressedPhotographAndTheSourceAndQuitsWithItsSettingsSaved) {
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    EXPECT_EQ(run("xdotool getwindowname " + window), "Varenna (640x480)");
    std::this_thread::sleep_for(std::chrono::seconds(2));  // frames run; the shaders are ready

    ASSERT_TRUE(takeScreenshot(window, 0)) << readFile(stderrPath);
    keys(window, "keydown F5 sleep 1");
    ASSERT_TRUE(takeScreenshot(window, 1));
    keys(window, "sleep 0.3 keyup F5 sleep 0.3 key F1 sleep 1");
    ASSERT_TRUE(takeScreenshot(window, 2));
    keys(window, "key F1 sleep 0.5 key space sleep 0.3 key Escape");
    EXPECT_EQ(waitExit(20), 0) << readFile(stderrPath);

    // The program says what it runs on: here, Mesa's software rasterizer.
    std::string errors = readFile(stderrPath);
    EXPECT_NE(errors.find("Varenna: graphics renderer: llvmpipe"), std::string::npos) << errors;
    EXPECT_NE(errors.find("a software rasterizer"), std::string::npos) << errors;

    Image compressed, source, options, photo;
    ASSERT_TRUE(loadRGB8(compressed, screenshotPath(0))) << imageLastError();
    ASSERT_TRUE(loadRGB8(source, screenshotPath(1))) << imageLastError();
    ASSERT_TRUE(loadRGB8(options, screenshotPath(2))) << imageLastError();
    ASSERT_TRUE(loadRGB8(photo, bin + "/Image.jpg")) << imageLastError();
    ASSERT_EQ(compressed.width, 640);
    ASSERT_EQ(compressed.height, 480);

    // The quad shows the photograph, the right way round.
    double shown = correlationWithPhotograph(compressed, photo, false);
    double mirrored = correlationWithPhotograph(compressed, photo, true);
    EXPECT_GT(shown, 0.85) << "the centre of the window does not show the photograph";
    EXPECT_GT(shown, mirrored + 0.2) << "the photograph is shown mirrored";
    EXPECT_GT(correlationWithPhotograph(source, photo, false), 0.85);

    // The source and its compression differ a little, and only a little.
    double mean, share;
    compare(compressed, source, 140, 60, 500, 420, 0, &mean, &share);
    EXPECT_GT(mean, 0.2) << "holding F5 did not show the source";
    EXPECT_LT(mean, 8.0) << "the compressed picture is far from the source";

    // F1 put the options dialog over the picture.
    compare(compressed, options, 0, 0, 640, 480, 40, &mean, &share);
    EXPECT_GT(share, 0.05) << "F1 showed no dialog";

    // The settings file holds what the run changed (Space hid the frame
    // rate), and nothing it left as it found it.
    std::string settings = readFile(home + "/.config/Tavik.reg");
    EXPECT_NE(settings.find("\"ShowFPS\"=dword:00000000"), std::string::npos) << settings;
    for (const char* name : SAVED_SETTINGS) {
        if (name == std::string("ShowFPS")) continue;
        EXPECT_EQ(settings.find(std::string("\"") + name + "\""), std::string::npos) << name;
    }
    EXPECT_EQ(settings.find("\"KeyBenchmark\""), std::string::npos) << "a setting that is only read was written";
}

TEST_F(DemoProgram, ASecondStartReadsTheSavedSettingsBack) {
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    keys(window, "key space sleep 0.3 key Escape");
    ASSERT_EQ(waitExit(20), 0) << readFile(stderrPath);

    // The window size is a saved setting: add it to the file as a user would
    // in an editor (which may put a byte-order mark in front), and the next
    // start opens at that size.
    std::string path = home + "/.config/Tavik.reg";
    std::string settings = readFile(path);
    ASSERT_NE(settings.find("\"ShowFPS\"=dword:00000000"), std::string::npos) << settings;
    writeFile(path, "\xEF\xBB\xBF\"WindowedWidth\"=dword:00000320\n\"WindowedHeight\"=dword:00000258\n" + settings);

    start();
    window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    EXPECT_TRUE(waitFor([&] { return run("xdotool getwindowname " + window) == "Varenna (800x600)"; }, 10))
        << run("xdotool getwindowname " + window);
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << readFile(stderrPath);
}

namespace {

// The pointer's place in the window's client area (the X server has no
// window manager: the window is its client area).
bool pointerAt(const std::string& window, int x, int y) {
    int px = 0, py = 0, wx = 0, wy = 0;
    std::string pointer = run("xdotool getmouselocation 2>/dev/null");
    std::string place = run("xdotool getwindowgeometry " + window + " 2>/dev/null | awk '/Position/ {print $2}'");
    if (std::sscanf(pointer.c_str(), "x:%d y:%d", &px, &py) != 2) return false;
    if (std::sscanf(place.c_str(), "%d,%d", &wx, &wy) != 2) return false;
    return px - wx == x && py - wy == y;
}

void movePointer(const std::string& window, int x, int y) {
    run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

}  // namespace

// A dialog's key pressed in mouse look frees the mouse, or the dialog could
// take no click (and in fullscreen the next Escape would quit): the cursor
// comes back where the click that captured it was.
TEST_F(DemoProgram, DialogKeysFreeACapturedMouse) {
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (const char* key : {"F1", "F8"}) {
        SCOPED_TRACE(key);
        keys(window, "sleep 0.1");  // focus
        movePointer(window, 100, 100);
        ASSERT_TRUE(waitFor([&] { return pointerAt(window, 100, 100); }, 10));
        run("xdotool click 1");
        ASSERT_TRUE(waitFor([&] { return pointerAt(window, 320, 240); }, 20))
            << "the click did not start mouse look (the cursor is kept at the centre)";
        keys(window, std::string("key ") + key);
        EXPECT_TRUE(waitFor([&] { return pointerAt(window, 100, 100); }, 20)) << "the mouse stayed captured";
        keys(window, std::string("key ") + key);  // the dialog hidden again
    }
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();
}

// While a dialog is shown the user works the dialog: the block under the
// mouse is neither outlined nor shown in the inspector's panel, which would
// lie over the dialog. The pointer is over the picture below the dialogs,
// then beside the picture where there is no block: the right half of the
// window (the panel's side) must look the same.
TEST_F(DemoProgram, NoBlockIsInspectedWhileADialogIsShown) {
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int overPicture[2] = {480, 430}, besidePicture[2] = {600, 20};
    int n = 0;
    auto shotWithPointerAt = [&](const int* place, Image* shot) {
        movePointer(window, place[0], place[1]);
        return takeScreenshot(window, n) && loadRGB8(*shot, screenshotPath(n++));
    };
    auto differingShare = [](const Image& a, const Image& b) {
        double mean, share;
        compare(a, b, 320, 0, 640, 480, 40, &mean, &share);
        return share;
    };

    // Without a dialog the panel comes; how long it takes sets the waits below.
    Image beside, over;
    keys(window, "sleep 0.1");
    ASSERT_TRUE(shotWithPointerAt(besidePicture, &beside)) << diagnosis();
    const auto moved = Clock::now();
    EXPECT_TRUE(
        waitFor([&] { return shotWithPointerAt(overPicture, &over) && differingShare(beside, over) > 0.05; }, 60))
        << "no block panel without a dialog";
    const double panelSeconds = std::chrono::duration<double>(Clock::now() - moved).count();
    const auto settle = std::chrono::duration<double>(std::max(1.5, 2 * panelSeconds));

    for (const char* key : {"F1", "F8"}) {
        SCOPED_TRACE(key);
        keys(window, std::string("key ") + key);
        movePointer(window, besidePicture[0], besidePicture[1]);
        std::this_thread::sleep_for(settle);
        ASSERT_TRUE(shotWithPointerAt(besidePicture, &beside)) << diagnosis();
        movePointer(window, overPicture[0], overPicture[1]);
        std::this_thread::sleep_for(settle);
        ASSERT_TRUE(shotWithPointerAt(overPicture, &over)) << diagnosis();
        EXPECT_LT(differingShare(beside, over), 0.001) << "the block under the mouse is inspected";
        keys(window, std::string("key ") + key);
    }
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();
}

// A broken installation ends the program with the message of what is wrong,
// in a box titled "Error" that Enter dismisses and on standard error, with a
// non-zero exit status and nothing left running.
TEST_F(DemoProgram, ABrokenInstallationEndsWithItsMessage) {
    struct Case {
        const char* what;
        const char* file;     // replaced or removed in bin/
        const char* content;  // null: removed
        const char* message;
    };
    const Case cases[] = {
        {"missing shader file", "compress.shd", nullptr, "Couldn't load \"compress.shd\""},
        {"shader syntax error", "compress.shd",
         "[Vertex shader]\nfloat4 main() : SV_Position { return 0 }\n"
         "[Fragment shader]\nuint2 main() : SV_Target { return 0; }\n",
         "compress.shd(2"},
        {"missing picture", "Image.jpg", nullptr, "Couldn't open \"Image.jpg\""},
    };
    std::string original = readFile(bin + "/compress.shd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(bin + "/compress.shd", original);
        std::string target = bin + "/" + c.file;
        std::string saved = readFile(target);
        if (c.content)
            writeFile(target, c.content);
        else
            std::remove(target.c_str());

        start();
        std::string box = waitMessageBox(60);
        EXPECT_FALSE(box.empty()) << "no message box; stderr: " << readFile(stderrPath);
        if (!box.empty()) keys(box, "key Return");
        EXPECT_GT(waitExit(20), 0) << "the program did not end with a failure status";
        stop();
        std::string errors = readFile(stderrPath);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(run("xdotool search --name '^Varenna' 2>/dev/null"), "") << "a window is left";
        writeFile(target, saved);
    }
}

// The inspection tools are an addition: without one of their shaders the
// demo starts, says so on standard error (and on screen) without a box, and
// runs and quits as usual, their keys doing nothing harmful.
TEST_F(DemoProgram, AMissingInspectionShaderLeavesTheDemoRunning) {
    std::remove((bin + "/inspect_metrics.shd").c_str());
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(waitMessageBox(0.5), "") << "a box holds the program";
    keys(window, "key F2 key F3 key F4 key F8 sleep 0.5 key F8");
    ASSERT_TRUE(takeScreenshot(window, 0)) << readFile(stderrPath);
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << readFile(stderrPath);
    std::string errors = readFile(stderrPath);
    EXPECT_NE(errors.find("Couldn't load \"inspect_metrics.shd\""), std::string::npos) << errors;
}

// A named pipe in the place of any file the program reads or writes is
// refused without blocking (opened plainly, it would wait for ever for a
// writer or a reader, the window frozen, Escape ignored): a shader file is
// reported missing as any unreadable one, the font is done without, the
// desktop folder's configuration is not read, a screenshot takes the next
// free name and the benchmark log stays off.
TEST_F(DemoProgram, ANamedPipeInPlaceOfAFileNeverBlocksTheProgram) {
    enum Outcome { ENDS_WITH_MESSAGE, RUNS_AND_QUITS };
    struct Case {
        const char* what;
        std::string fifo;
        Outcome outcome;
        const char* keys;     // pressed once the window is up
        std::string written;  // a file the keys must make; empty: none
    };
    const Case cases[] = {
        {"compress.shd", bin + "/compress.shd", ENDS_WITH_MESSAGE, "", ""},
        {"viewTex.shd", bin + "/viewTex.shd", ENDS_WITH_MESSAGE, "", ""},
        {"the font", home + "/app/Textures/Fonts/Future.font", RUNS_AND_QUITS, "", ""},
        {"user-dirs.dirs", home + "/.config/user-dirs.dirs", RUNS_AND_QUITS, "key F9", screenshotPath(0)},
        {"the first screenshot", screenshotPath(0), RUNS_AND_QUITS, "key F9", screenshotPath(1)},
        {"the benchmark log", bin + "/Benchmark.xls", RUNS_AND_QUITS, "key F10 sleep 0.5 key F10", ""},
    };
    run("mkdir -p '" + home + "/.config'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string saved = readFile(c.fifo);
        std::remove(c.fifo.c_str());
        ASSERT_EQ(mkfifo(c.fifo.c_str(), 0644), 0) << c.fifo;

        start();
        if (c.outcome == ENDS_WITH_MESSAGE) {
            std::string box = waitMessageBox(60);
            EXPECT_FALSE(box.empty()) << diagnosis();
            if (!box.empty()) keys(box, "key Return");
            EXPECT_GT(waitExit(20), 0) << diagnosis();
            EXPECT_NE(readFile(stderrPath).find(c.what), std::string::npos) << readFile(stderrPath);
        } else {
            std::string window = waitWindow("Varenna", 60);
            EXPECT_FALSE(window.empty()) << diagnosis();
            if (!window.empty()) {
                if (*c.keys) keys(window, c.keys);
                if (!c.written.empty()) {
                    EXPECT_TRUE(waitFor([&] { return exists(c.written); }, 60)) << diagnosis();
                }
                keys(window, "key Escape");
            }
            EXPECT_EQ(waitExit(20), 0) << diagnosis();
        }
        stop();
        std::remove(c.fifo.c_str());
        std::remove(screenshotPath(0).c_str());
        std::remove(screenshotPath(1).c_str());
        if (!saved.empty()) writeFile(c.fifo, saved);
    }
}

// The error box lives in a process of its own: it ends with the program,
// killed outright or asked to quit (which also ends the program, not only
// the box).
TEST_F(DemoProgram, AnErrorBoxEndsWithTheProgram) {
    std::remove((bin + "/compress.shd").c_str());
    for (int signalNumber : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        start();
        ASSERT_FALSE(waitMessageBox(60).empty()) << diagnosis();
        pid_t program = pid;
        kill(program, signalNumber);
        EXPECT_GE(waitExit(20), 0) << "the program did not end; " << diagnosis();
        stop();
        EXPECT_TRUE(waitFor([&] { return run("xwininfo -root -tree 2>/dev/null | grep '\"Error\": '").empty(); }, 10))
            << "the box outlived the program";
        // No process of this copy of the program is left (the box's is one);
        // the bracket keeps the pattern from matching the shell running it.
        std::string processes = "pgrep -f '" + bin + "/[v]arenna'";
        EXPECT_TRUE(waitFor([&] { return run(processes).empty(); }, 10)) << run("ps -ef | grep '" + bin + "'");
    }
}

// The demo's own keys (F2 to F8) are taken as the bound actions' keys are: a
// binding of one of them is refused, or the binding would silently take the
// key from the demo (F3 as the screenshot key: every press a screenshot, the
// next view out of reach).
TEST_F(DemoProgram, TheKeyDialogRefusesTheDemosOwnKeys) {
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    keys(window, "key F1 sleep 0.5");
    // "Configure keys" in the options dialog, then the key dialog's
    // "Screenshot" button, both centred in the 640 x 480 window.
    movePointer(window, 420, 135);
    run("xdotool click 1 sleep 0.5");
    movePointer(window, 201, 400);
    run("xdotool click 1 sleep 0.3");
    keys(window, "key F3 sleep 0.3 key F3 sleep 0.5");
    EXPECT_FALSE(exists(screenshotPath(0))) << "F3 became the screenshot key";
    // Then F3 goes to the demo, with the dialogs shown and without: the next
    // view, saved.
    keys(window, "key Escape sleep 0.3 key Escape sleep 0.3 key F3 sleep 0.5 key Escape");
    ASSERT_EQ(waitExit(20), 0) << diagnosis();
    std::string settings = readFile(home + "/.config/Tavik.reg");
    EXPECT_EQ(settings.find("\"KeyScreenshot\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"InspectView\""), std::string::npos) << settings;
}

// ---------------------------------------------------------------------------
// Pictures of the user's own, opened by argument and by drop; shader files
// edited while the program runs; the compressed result saved with F7.

namespace {

// The picture's luminance at a texture coordinate as the quad shows it:
// interpolated between texels where a texel covers more than a pixel (the
// linear filter magnifying), else a 3 x 3 texel mean.
double pictureLuma(const Image& picture, double u, double v, bool magnified) {
    auto at = [&](int x, int y) {
        return luma(picture, std::min(picture.width - 1, std::max(0, x)), std::min(picture.height - 1, std::max(0, y)));
    };
    if (magnified) {
        double x = u * picture.width - 0.5, y = v * picture.height - 0.5;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        double fx = x - x0, fy = y - y0;
        return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
               fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
    }
    int px = int(u * picture.width), py = int(v * picture.height);
    double sum = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) sum += at(px + dx, py + dy);
    return sum / 9;
}

// The correlation of luminance between the window's 640 x 480 screenshot
// and a picture shown whole on the quad of its aspect (the longer side 1.2
// units wide at distance 1, horizontal field of view 1.5), over the inner
// four fifths of the quad.
double correlationWithPicture(const Image& shot, const Image& picture) {
    const double pixelsPerUnit = 320.0 / std::tan(0.75);
    const double aspect = double(picture.width) / picture.height;
    const double halfWidth = 0.6 * (aspect >= 1 ? 1 : aspect) * pixelsPerUnit;
    const double halfHeight = 0.6 * (aspect >= 1 ? 1 / aspect : 1) * pixelsPerUnit;
    std::vector<double> a, b;
    for (int j = 0; j < 40; j++)
        for (int i = 0; i < 40; i++) {
            double u = 0.1 + 0.8 * (i + 0.5) / 40, v = 0.1 + 0.8 * (j + 0.5) / 40;
            int x = int(320 + (2 * u - 1) * halfWidth), y = int(240 + (2 * v - 1) * halfHeight);
            a.push_back(luma(shot, x, y));
            b.push_back(pictureLuma(picture, u, v, picture.width < 2 * halfWidth));
        }
    return correlation(a, b);
}

// The share of the bottom-left text area's pixels that are bright: the
// program's notes and messages are drawn there in white.
double textShare(const Image& shot) {
    long bright = 0, count = 0;
    for (int y = shot.height - 40; y < shot.height; y++)
        for (int x = 0; x < 320; x++, count++) bright += luma(shot, x, y) > 200;
    return double(bright) / count;
}

class DemoPictures : public DemoProgram {
protected:
    // A picture made from Image.jpg by ImageMagick: resized (exactly) and
    // given a kind with `options`.
    std::string makePicture(const std::string& name, const std::string& size, const std::string& options = "") {
        std::string path = home + "/" + name;
        std::string command =
            "convert '" + bin + "/Image.jpg' -resize " + size + "! " + options + " '" + path + "' 2>&1";
        EXPECT_EQ(run(command), "") << command;
        return path;
    }

    void drop(const std::string& window, const std::string& path) {
        std::string command = binaryDir() + "/tests/drop_file " + window + " '" + path + "' 2>&1";
        EXPECT_EQ(run(command), "") << command;
    }

    // Screenshot n, taken after `seconds` of frames, as RGB8. The wait is
    // long: several programs may share the software rasterizer.
    // With `source`, F5 is held: the source instead of its compression.
    bool screenshot(const std::string& window, int n, Image* shot, double seconds = 2, bool source = false) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        keys(window, source ? "keydown F5 sleep 1 key F9" : "key F9");
        bool taken = waitFor([&] { return exists(screenshotPath(n)); }, 40);
        if (source) keys(window, "keyup F5");
        if (!taken) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // written whole
        return loadRGB8(*shot, screenshotPath(n));
    }

    bool running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
};

}  // namespace

// A picture given on the command line and pictures dropped on the window,
// of every size and kind, are shown whole at their aspect; files that are
// no picture leave the picture shown and say why.
TEST_F(DemoPictures, PicturesByArgumentAndByDropAreShownWhole) {
    std::string odd = makePicture("odd size.png", "1023x777");
    start(odd);
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    int n = 0;
    Image shot, picture;
    ASSERT_TRUE(screenshot(window, n++, &shot)) << diagnosis();
    ASSERT_TRUE(loadRGB8(picture, odd));
    EXPECT_GT(correlationWithPicture(shot, picture), 0.9) << "the argument's picture is not shown whole";
    EXPECT_GT(textShare(shot), 0.005) << "no note of the picture's name and size";

    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"4 x 4", makePicture("tiny.png", "4x4")},
        {"one row", makePicture("row.jpg", "64x1")},
        {"4096 x 2048", makePicture("wide.jpg", "4096x2048")},
        {"16-bit PNG", makePicture("deep.png", "300x500", "-depth 16")},
        {"palette PNG", makePicture("palette.png", "400x300", "-colors 200 -type Palette")},
        {"grey PNG", makePicture("grey.png", "500x300", "-colorspace Gray -type Grayscale")},
        {"PNG with alpha", makePicture("alpha.png", "640x480", "-alpha set -channel A -evaluate set 50%")},
        {"grey JPEG", makePicture("grey.jpg", "512x512", "-colorspace Gray -type Grayscale")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drop(window, c.path);
        ASSERT_TRUE(loadRGB8(picture, c.path)) << imageLastError();
        ASSERT_TRUE(screenshot(window, n++, &shot, 2, true)) << diagnosis();
        EXPECT_GT(correlationWithPicture(shot, picture), 0.9) << "the dropped picture is not shown whole";
        ASSERT_TRUE(screenshot(window, n++, &shot, 0.5)) << diagnosis();
        // A picture of one block keeps four colours on a line of it.
        const double least = picture.width <= 4 && picture.height <= 4 ? 0.6 : 0.85;
        EXPECT_GT(correlationWithPicture(shot, picture), least) << "its compression is not shown whole";
        if (std::string(c.what).find("grey") != std::string::npos) {
            double colour = 0;
            for (int y = 200; y < 280; y++)
                for (int x = 280; x < 360; x++) {
                    const unsigned char* p = shot.pixels + (size_t(y) * shot.width + x) * 3;
                    colour += std::abs(int(p[0]) - int(p[1])) + std::abs(int(p[1]) - int(p[2]));
                }
            EXPECT_LT(colour / (80 * 80), 6) << "a grey picture shows in colour";
        }
    }

    // What is no picture leaves the last one on screen and says why.
    Image last;
    ASSERT_TRUE(loadRGB8(last, cases[std::size(cases) - 1].path));
    writeFile(home + "/broken.png", readFile(odd).substr(0, 5000));
    writeFile(home + "/notes.jpg", "a text file with a picture's name\n");
    run("mkdir -p '" + home + "/folder.png' && mkfifo '" + home + "/pipe.jpg'");
    const char* refused[] = {"broken.png", "notes.jpg", "folder.png", "pipe.jpg"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        drop(window, home + "/" + name);
        ASSERT_TRUE(screenshot(window, n++, &shot)) << diagnosis();
        EXPECT_GT(correlationWithPicture(shot, last), 0.85) << "the picture shown before is gone";
        EXPECT_GT(textShare(shot), 0.005) << "no message on screen";
        EXPECT_NE(readFile(stderrPath).find(std::string(name) + ": "), std::string::npos) << readFile(stderrPath);
        EXPECT_TRUE(running());
    }
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();
}

// A picture named on the command line that cannot be opened: Image.jpg is
// shown instead, and both notes stay on screen, the reason above the shown
// picture's name and size.
TEST_F(DemoPictures, ANamedPictureThatCannotBeOpenedIsSaidAboveTheStartPicturesNote) {
    writeFile(home + "/notes.png", "a text file with a picture's name\n");
    start(home + "/notes.png");
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    Image shot;
    ASSERT_TRUE(screenshot(window, 0, &shot)) << diagnosis();
    // The bright share of each of the two bottom text lines (16 pixels high,
    // 8 above the window's bottom edge).
    auto lineShare = [&](int fromBottom) {
        const int bottom = shot.height - 8 - 16 * fromBottom;
        long bright = 0, count = 0;
        for (int y = bottom - 16; y < bottom; y++)
            for (int x = 0; x < 320; x++, count++) bright += luma(shot, x, y) > 200;
        return double(bright) / count;
    };
    EXPECT_GT(lineShare(0), 0.01) << "no note of the picture shown";
    EXPECT_GT(lineShare(1), 0.01) << "the reason is gone from the screen";
    EXPECT_NE(readFile(stderrPath).find("notes.png: "), std::string::npos) << readFile(stderrPath);
    EXPECT_NE(readFile(stderrPath).find("; showing Image.jpg"), std::string::npos) << readFile(stderrPath);
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();
}

// The heat map's legend and the notes share the bottom-left corner: a note
// goes above the legend, never over it.
TEST_F(DemoPictures, NotesStayAboveTheHeatMapsLegend) {
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    keys(window, "key F3 sleep 0.3 key F3 sleep 0.3 key F3");  // compressed, source, difference, heat map
    run("mkdir -p '" + home + "/a folder'");
    drop(window, home + "/a folder");
    ASSERT_TRUE(waitFor([&] { return readFile(stderrPath).find("a folder, not a picture") != std::string::npos; }, 20))
        << readFile(stderrPath);
    Image shot;
    ASSERT_TRUE(screenshot(window, 0, &shot, 1)) << diagnosis();
    // The legend: its ramp, 14 rows, above its caption line (16 rows, 8
    // above the bottom edge), which holds "0" at the left and the scale's
    // top at the right and nothing between them.
    const int captionBottom = shot.height - 8, captionTop = captionBottom - 16, rampTop = captionTop - 14;
    int dark = 0, pixels = 0, white = 0;
    for (int y = rampTop + 2; y < captionTop - 2; y++)
        for (int x = 12; x < 90; x++, pixels++) dark += luma(shot, x, y) < 130;
    EXPECT_GT(dark, pixels * 9 / 10) << "no legend at the bottom left";
    for (int y = captionTop; y < captionBottom; y++)
        for (int x = 24; x < 100; x++) white += luma(shot, x, y) > 200;
    EXPECT_EQ(white, 0) << "a note is drawn over the legend";
    // The note's line right above the legend's box.
    const int noteBottom = rampTop - 8;
    long bright = 0, count = 0;
    for (int y = noteBottom - 16; y < noteBottom; y++)
        for (int x = 0; x < 320; x++, count++) bright += luma(shot, x, y) > 200;
    EXPECT_GT(double(bright) / count, 0.01) << "no note above the legend";
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();
}

// Pictures past the largest texture are halved, and the program says so; a
// picture past the image library's size limit is refused with its reason.
TEST_F(DemoPictures, HugePicturesAreHalvedOrRefused) {
    std::string camera = makePicture("camera.jpg", "8256x5504");
    start(camera);
    std::string window = waitWindow("Varenna", 90);
    ASSERT_FALSE(window.empty()) << diagnosis();
    Image shot, picture;
    ASSERT_TRUE(screenshot(window, 0, &shot)) << diagnosis();
    ASSERT_TRUE(loadRGB8(picture, camera));
    EXPECT_GT(correlationWithPicture(shot, picture), 0.85);
    EXPECT_NE(readFile(stderrPath).find("camera.jpg: 4128 x 2752 (halved from 8256 x 5504"), std::string::npos)
        << readFile(stderrPath);

    // A PNG header announcing 20000 x 20000 colour and alpha texels.
    std::string header = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8);
    std::string fields = std::string("IHDR") + std::string("\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 13);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(fields.data()), uInt(fields.size()));
    std::string png = header + fields.substr(4);
    for (int shift = 24; shift >= 0; shift -= 8) png += char((crc >> shift) & 0xFF);
    writeFile(home + "/huge.png", png);
    drop(window, home + "/huge.png");
    EXPECT_TRUE(waitFor(
        [&] { return readFile(stderrPath).find("huge.png: 20000 x 20000 is too large") != std::string::npos; }, 20))
        << readFile(stderrPath);
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();
}

// compress.shd edited while the program runs: a good change shows in the
// next screenshot, a mistake keeps the last good encoder and shows the
// compiler's message until it is mended; a file that includes itself or a
// missing file says so instead of hanging.
TEST_F(DemoPictures, CompressShdReloadsWhileRunning) {
    start();
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    Image photo, shot;
    ASSERT_TRUE(loadRGB8(photo, bin + "/Image.jpg"));
    int n = 0;
    ASSERT_TRUE(screenshot(window, n++, &shot, 6)) << diagnosis();  // the start's note has gone
    EXPECT_GT(correlationWithPicture(shot, photo), 0.9);
    EXPECT_LT(textShare(shot), 0.001);

    const std::string file = bin + "/compress.shd";
    const std::string original = readFile(file);
    // Every block: both endpoints pure red, every index 0.
    const std::string red =
        "[Vertex shader]\n"
        "float4 main(uint id : SV_VertexID) : SV_Position {\n"
        "    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.0, 1.0);\n"
        "}\n"
        "[Fragment shader]\n"
        "#include \"red.hlsli\"\n"
        "uint2 main(float4 position : SV_Position) : SV_Target { return uint2(RED_BLOCK, 0u); }\n";
    writeFile(bin + "/red.hlsli", "#define RED_BLOCK 0xF800F800u\n");
    writeFile(file, red);
    auto isRed = [](const Image& image) {
        const unsigned char* p = image.pixels + (size_t(240) * image.width + 320) * 3;
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    };
    ASSERT_TRUE(screenshot(window, n++, &shot)) << diagnosis();
    EXPECT_TRUE(isRed(shot)) << "the good change is not used";

    // A change to the included file alone is seen too: green blocks.
    writeFile(bin + "/red.hlsli", "#define RED_BLOCK 0x07E007E0u\n");
    ASSERT_TRUE(screenshot(window, n++, &shot)) << diagnosis();
    const unsigned char* centre = shot.pixels + (size_t(240) * shot.width + 320) * 3;
    EXPECT_TRUE(centre[1] > 200 && centre[0] < 40) << "the include's change is not used";
    writeFile(bin + "/red.hlsli", "#define RED_BLOCK 0xF800F800u\n");

    struct Mistake {
        const char* what;
        std::string text;
        const char* message;
    } mistakes[] = {
        {"a syntax error", red.substr(0, red.size() - 3) + "\n", "compress.shd("},
        {"a file that includes itself", "#include \"compress.shd\"\n" + red, "include cycle"},
        {"a missing include", "#include \"nowhere.hlsli\"\n" + red, "nowhere.hlsli"},
    };
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.what);
        writeFile(file, red);
        ASSERT_TRUE(screenshot(window, n++, &shot)) << diagnosis();
        const size_t before = readFile(stderrPath).size();
        writeFile(file, m.text);
        EXPECT_TRUE(waitFor([&] { return readFile(stderrPath).find(m.message, before) != std::string::npos; }, 20))
            << readFile(stderrPath);
        ASSERT_TRUE(screenshot(window, n++, &shot, 5)) << diagnosis();
        EXPECT_TRUE(isRed(shot)) << "the last good encoder did not keep running";
        EXPECT_GT(textShare(shot), 0.005) << "the compiler's message is not on screen (after 5 s)";
        EXPECT_TRUE(running());
    }
    writeFile(file, original);
    ASSERT_TRUE(screenshot(window, n++, &shot, 6)) << diagnosis();
    EXPECT_GT(correlationWithPicture(shot, photo), 0.9) << "mending the file did not resume the encoder";
    EXPECT_LT(textShare(shot), 0.001) << "the message stayed after a good compile";
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();
}

// F7 writes the blocks on screen as a DDS file of the picture's own size,
// which the DDS reader and ImageMagick read as the picture.
TEST_F(DemoPictures, F7SavesTheCompressedPicture) {
    std::string odd = makePicture("odd.png", "1023x777");
    start(odd);
    std::string window = waitWindow("Varenna", 60);
    ASSERT_FALSE(window.empty()) << diagnosis();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    keys(window, "key F7");
    const std::string saved = home + "/Compressed00.dds";
    ASSERT_TRUE(waitFor([&] { return exists(saved); }, 20)) << diagnosis();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    keys(window, "key F7");
    EXPECT_TRUE(waitFor([&] { return exists(home + "/Compressed01.dds"); }, 20)) << "the next free name";
    keys(window, "key Escape");
    EXPECT_EQ(waitExit(20), 0) << diagnosis();

    Image blocks, picture, decoded;
    ASSERT_TRUE(blocks.loadImage(saved.c_str())) << imageLastError();
    EXPECT_EQ(blocks.format, FORMAT_DXT1);
    EXPECT_EQ(blocks.width, 1023);
    EXPECT_EQ(blocks.height, 777);
    ASSERT_TRUE(loadRGB8(picture, odd));
    std::string png = home + "/decoded.png";
    ASSERT_EQ(run("convert '" + saved + "' '" + png + "' 2>&1"), "");
    ASSERT_TRUE(loadRGB8(decoded, png)) << imageLastError();
    ASSERT_EQ(decoded.width, 1023);
    ASSERT_EQ(decoded.height, 777);
    double mean, share;
    compare(decoded, picture, 0, 0, 1023, 777, 48, &mean, &share);
    EXPECT_LT(mean, 6.0) << "the saved blocks are not the picture";
    EXPECT_LT(share, 0.01);
}
