// Each configuration runs the real program object (the demo's App, on the
// window layer's entry) in a child process of its own, with settings in a
// private folder, so that nothing of one run (window class, device, settings
// written at exit) reaches the next or the user's own settings.
//
// A run has three phases: warm-up frames (shader code generation, first
// uploads), timed frames (frames per second: the time between the first and
// the last, the device drained at both ends), and split frames, where the
// device is drained after each pass so that each pass's own cost shows; the
// split frames run slower than the timed ones, so only their shares are
// reported.

#include "tools/varenna_bench/frames_bench.h"

#include "demo/app.h"
#include "gui/dialog.h"
#include "host/app_services.h"
#include "host/message_queue.h"
#include "platform/entry.h"
#include "renderer/renderer.h"

#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int WARM_UP_FRAMES = 20;

enum Pass { PASS_COMPRESS, PASS_VIEW, PASS_GUI, PASS_PRESENT, PASS_COUNT };
const char* const passNames[PASS_COUNT] = {"compress+copy", "quad", "GUI", "present"};

struct Settings {
    int width, height;
    bool plain;
    bool metrics;  // the live metrics on (F2), in the default view
    int timedFrames, splitFrames;
};

struct Result {
    bool ok;
    int width, height;  // the client area the run got
    double framesPerSecond;
    double passSeconds[PASS_COUNT];  // summed over the split frames
};

class BenchApp : public App {
public:
    BenchApp(const Settings& s, Result* r) : settings(s), result(r) {
        config.setInt("WindowedWidth", s.width);
        config.setInt("WindowedHeight", s.height);
        config.setInt("Fullscreen", 0);
        config.setInt("AntiAliasSamples", 0);
        config.setInt("ShowFPS", 1);
        config.setInt("InspectView", VIEW_COMPRESSED);
        config.setInt("InspectMetrics", s.metrics);
    }

    bool load() override {
        if (!App::load()) return false;
        if (optionsDialog && !optionsDialog->visible) toggleOptions();
        return true;
    }

    Encoder selectedEncoder() const override { return settings.plain ? ENCODER_PLAIN : ENCODER_LEAST_SQUARES; }

    void drawFrame() override {
        int timedStart = WARM_UP_FRAMES, splitStart = timedStart + settings.timedFrames;
        if (frame == timedStart || frame == splitStart) {
            renderer->finish();
            float now = getTime();
            if (frame == timedStart)
                timedFrom = now;
            else
                result->framesPerSecond = settings.timedFrames / double(now - timedFrom);
        }
        if (frame == splitStart + settings.splitFrames) {
            result->ok = true;
            result->width = width;
            result->height = height;
            // The program ends as when its window is closed: through the
            // message pump, never in the middle of a frame.
            if (!closeRequested) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            closeRequested = true;
            App::drawFrame();
            return;
        }
        splitting = frame >= splitStart;
        frame++;
        if (!splitting) {
            App::drawFrame();
            return;
        }
        renderer->finish();
        float start = getTime();
        clearBackground();
        compressPicture();
        renderer->finish();
        float compressed = getTime();
        showPicture();
        renderer->finish();
        passEnd = getTime();
        result->passSeconds[PASS_COMPRESS] += compressed - start;
        result->passSeconds[PASS_VIEW] += passEnd - compressed;
    }

    void endFrame() override {
        if (!splitting) {
            App::endFrame();
            return;
        }
        renderer->finish();
        float drawn = getTime();
        App::endFrame();
        renderer->finish();
        result->passSeconds[PASS_GUI] += drawn - passEnd;
        result->passSeconds[PASS_PRESENT] += getTime() - drawn;
    }

private:
    Settings settings;
    Result* result;
    int frame = 0;
    bool splitting = false;
    bool closeRequested = false;
    float timedFrom = 0, passEnd = 0;
};

// Removes the private settings folder and what the run left in it (the
// settings file, its lock, temporaries); a leftover in /tmp is harmless, so
// failures are not reported.
void removeFolder(const char* folder) {
    auto removeEntry = [](const char* path, const struct stat*, int, FTW*) {
        std::remove(path);
        return 0;  // go on with the rest
    };
    nftw(folder, removeEntry, 8, FTW_DEPTH | FTW_PHYS);
}

// Runs one configuration in a child process; false when it did not finish.
bool measure(const Settings& settings, Result* result) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    // What is buffered would be written again by the child's exit.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(channel[0]);
        char folder[] = "/tmp/varenna-bench-XXXXXX";
        Result r = {};
        if (mkdtemp(folder)) {
            setenv("XDG_CONFIG_HOME", folder, 1);
            runProgram(new BenchApp(settings, &r));
            removeFolder(folder);
        }
        ssize_t written = write(channel[1], &r, sizeof r);
        _exit(written == ssize_t(sizeof r) ? 0 : 1);
    }
    close(channel[1]);
    *result = {};
    ssize_t got = read(channel[0], result, sizeof *result);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got == ssize_t(sizeof *result) && result->ok;
}

}  // namespace

int runFramesBench(int argc, char** argv) {
    int timedFrames = 300, splitFrames = 100, repeats = 3;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            timedFrames = std::atoi(argv[++i]);
            if (timedFrames < 1) {
                std::fprintf(stderr, "varenna-bench frames: --frames needs a positive count\n");
                return 2;
            }
            splitFrames = timedFrames / 3 + 1;
        } else if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) {
            repeats = std::atoi(argv[++i]);
            if (repeats < 1) {
                std::fprintf(stderr, "varenna-bench frames: --repeats needs a positive count\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "varenna-bench frames: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    const int sizes[][2] = {{640, 480}, {1280, 1024}};
    struct Configuration {
        bool plain, metrics;
        const char* name;
    };
    const Configuration configurations[] = {
        {false, false, "least-squares"}, {true, false, "plain"}, {false, true, "least-squares+metrics"}};
    struct Run {
        Settings settings;
        const char* name;
        int runs, width, height;
        double seconds, lowest, highest;
        double passSeconds[PASS_COUNT];
    };
    std::vector<Run> all;
    for (const auto& size : sizes)
        for (const Configuration& configuration : configurations)
            all.push_back({{size[0], size[1], configuration.plain, configuration.metrics, timedFrames, splitFrames},
                           configuration.name,
                           0,
                           0,
                           0,
                           0,
                           1e30,
                           0,
                           {}});
    // Each repeat runs every configuration once, so that a change in the
    // machine's load falls on all of them alike; a configuration's figure is
    // its timed frames over their time in all repeats, with the repeats' range.
    int failures = 0;
    for (int repeat = 0; repeat < repeats; repeat++)
        for (Run& run : all) {
            std::fprintf(stderr, "varenna-bench frames: repeat %d/%d, %dx%d, %s encoder, %d frames...\n", repeat + 1,
                         repeats, run.settings.width, run.settings.height, run.name,
                         WARM_UP_FRAMES + timedFrames + splitFrames);
            Result r;
            if (!measure(run.settings, &r) || r.framesPerSecond <= 0) {
                std::fprintf(stderr, "varenna-bench frames: the run did not finish (see the messages above)\n");
                failures++;
                continue;
            }
            run.runs++;
            run.width = r.width;
            run.height = r.height;
            run.seconds += timedFrames / r.framesPerSecond;
            run.lowest = std::min(run.lowest, r.framesPerSecond);
            run.highest = std::max(run.highest, r.framesPerSecond);
            for (int p = 0; p < PASS_COUNT; p++) run.passSeconds[p] += r.passSeconds[p];
        }
    std::printf("%-11s %-21s %9s %-13s  %s\n", "window", "encoder", "frames/s", "range",
                "share of the frame (device drained after each pass)");
    for (const Run& run : all) {
        if (run.runs == 0) {
            std::printf("%4dx%-6d %-21s   did not run (see the messages above)\n", run.settings.width,
                        run.settings.height, run.name);
            continue;
        }
        double total = 0;
        for (double s : run.passSeconds) total += s;
        char window[32], range[32];
        std::snprintf(window, sizeof window, "%dx%d", run.width, run.height);
        std::snprintf(range, sizeof range, "%.1f-%.1f", run.lowest, run.highest);
        std::printf("%-11s %-21s %9.1f %-13s ", window, run.name, run.runs * timedFrames / run.seconds, range);
        for (int p = 0; p < PASS_COUNT; p++)
            std::printf(" %s %4.1f%%", passNames[p], total > 0 ? 100 * run.passSeconds[p] / total : 0.0);
        std::printf("\n");
    }
    return failures ? 1 : 0;
}
