// Each round times, one after the other on the same device, PASSES passes of
// the least-squares encoder, PASSES measurements of the metrics and PASSES
// passes of the plain encoder, each set from the first draw to the device
// being drained after it; a measurement is drained one by one, as its figures
// must come back before the next. Rounds alternate the three so that a busy
// machine slows all of them alike; the table gives each round and the means.

#include "tools/varenna_bench/metrics_bench.h"

#include "demo/inspect_metrics.h"
#include "renderer/direct3d10_renderer.h"
#include "tools/bc1_reference/headless_pass.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int PASSES = 20;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int runMetricsBench(int argc, char** argv) {
    std::string pictureFile = VARENNA_SOURCE_DIR "/demo/Image.jpg";
    int rounds = 5;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
            if (rounds < 1) {
                std::fprintf(stderr, "varenna-bench metrics: --rounds needs a positive count\n");
                return 2;
            }
        } else if (argv[i][0] != '-') {
            pictureFile = argv[i];
        } else {
            std::fprintf(stderr, "varenna-bench metrics: unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    HeadlessPass headless;
    Picture picture;
    MetricsPass metrics;
    std::string error;
    if (!headless.open(VARENNA_SOURCE_DIR "/demo/compress.shd", &error) ||
        !loadWholePicture(pictureFile.c_str(), &picture, &error) || !headless.setPicture(picture, &error)) {
        std::fprintf(stderr, "varenna-bench metrics: %s\n", error.c_str());
        return 1;
    }
    if (!metrics.load(headless.renderer(), VARENNA_SOURCE_DIR "/demo/inspect_metrics.shd")) {
        std::fprintf(stderr, "varenna-bench metrics: the metrics shader did not load (the message is above)\n");
        return 1;
    }
    CompressPass* pass = headless.pass();
    Renderer* renderer = headless.renderer();
    auto encode = [&](Encoder encoder) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < PASSES; i++) pass->encode(encoder);
        renderer->finish();
        return secondsSince(start) / PASSES;
    };
    auto measure = [&]() {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < PASSES; i++) {
            EncoderMetrics figures;
            int tag = 0;
            if (!metrics.measure(pass->sourceTexture(), pass->compressedTexture(), picture.width, picture.height, 0))
                return -1.0;
            renderer->finish();
            if (!metrics.takeResult(&figures, &tag)) return -1.0;
        }
        return secondsSince(start) / PASSES;
    };
    // The software rasterizer makes each shader's code at its first draw.
    encode(ENCODER_LEAST_SQUARES);
    encode(ENCODER_PLAIN);
    if (measure() < 0) {
        std::fprintf(stderr, "varenna-bench metrics: a measurement did not come back\n");
        return 1;
    }

    std::printf("%s, %d x %d: milliseconds per pass or measurement\n", pictureFile.c_str(), picture.width,
                picture.height);
    std::printf("%-6s %14s %12s %8s %18s\n", "round", "least-squares", "metrics", "plain", "metrics/least-sq.");
    double sums[3] = {};
    for (int r = 0; r < rounds; r++) {
        const double times[3] = {encode(ENCODER_LEAST_SQUARES), measure(), encode(ENCODER_PLAIN)};
        for (int k = 0; k < 3; k++) sums[k] += times[k];
        std::printf("%-6d %14.2f %12.2f %8.2f %18.2f\n", r + 1, times[0] * 1000, times[1] * 1000, times[2] * 1000,
                    times[1] / times[0]);
    }
    std::printf("%-6s %14.2f %12.2f %8.2f %18.2f\n", "mean", sums[0] / rounds * 1000, sums[1] / rounds * 1000,
                sums[2] / rounds * 1000, sums[1] / sums[0]);
    return 0;
}
