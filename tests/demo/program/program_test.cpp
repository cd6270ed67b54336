// The demo as a user runs it: the real program in a real window of a private
// X server, keys typed with xdotool, screenshots read back from the desktop
// folder, settings read back from the settings file. Each test runs the
// program from a copy of its folder layout in a fresh home folder.

#include "image/image.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // working directory (the program changes to its own folder).
    void start() {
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
            execl(program.c_str(), program.c_str(), (char*)nullptr);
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

    // The first window whose name begins with `name`; "" if none appears.
    std::string waitWindow(const std::string& name, double seconds) {
        std::string id;
        waitFor(
            [&] {
                id = run("xdotool search --name '^" + name + "' 2>/dev/null | head -n 1");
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

const char* const savedSettings[] = {
    "ShowFPS", "InvertMouse", "MouseSensibility", "Fullscreen", "FullscreenWidth", "FullscreenHeight",
    "WindowedWidth", "WindowedHeight", "AntiAliasSamples", "KeyLeft", "KeyRight", "KeyUp", "KeyDown",
    "KeyForward", "KeyBackward", "KeyReset", "KeyFPS", "KeyOptions", "KeyScreenshot", "StrafeXAxis",
    "StrafeYAxis", "StrafeZAxis", "TurnXAxis", "TurnYAxis", "StrafeXAxisInvert", "StrafeYAxisInvert",
    "StrafeZAxisInvert", "TurnXAxisInvert", "TurnYAxisInvert", "OptionsButton",
};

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
    for (const char* name : savedSettings) {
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
        {"shader syntax error", "compress.shd", "[Vertex shader]\nfloat4 main() : SV_Position { return 0 }\n"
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

// A named pipe in the place of any file the program reads or writes is
// refused without blocking (opened plainly, it would wait for ever for a
// writer or a reader, the window frozen, Escape ignored): a shader file is
// reported missing as any unreadable one, the font is done without, the
// desktop folder's configuration is not read, a screenshot takes the next
// free name and the benchmark log stays off.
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
                    EXPECT_TRUE(waitFor([&] { return exists(c.written); }, 20)) << diagnosis();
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
