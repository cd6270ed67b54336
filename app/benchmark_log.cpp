// The benchmark log "Benchmark.xls" in the working directory (the
// executable's folder): the header "Frames/s", then one line per interval of
// at least 0.1 s of frame time with that interval's average frames per
// second ("%f"). The key starts and stops it; it stays open across device
// restarts and is closed at the latest by the destructor.

#include "app/base_app.h"

#include "image/regular_file.h"

#include <cstdio>

namespace {

const char* const BENCHMARK_FILE = "Benchmark.xls";
const float LOG_INTERVAL = 0.1f;  // seconds of frame time

}  // namespace

void BaseApp::toggleBenchmark() {
    if (benchmarkFile != nullptr) {
        std::fclose(benchmarkFile);
        benchmarkFile = nullptr;
        return;
    }
    // An unopenable file leaves the benchmark off, silently.
    const char* failure;
    benchmarkFile = createRegularFile(BENCHMARK_FILE, "w", &failure);
    if (benchmarkFile != nullptr) std::fputs("Frames/s\n", benchmarkFile);
}

void BaseApp::benchmarkStep() {
    if (benchmarkFile == nullptr) {
        benchmarkTime = 0;
        benchmarkFrames = 0;
        return;
    }
    // Tested after this frame is counted.
    benchmarkFrames++;
    benchmarkTime += frameTime;
    if (benchmarkTime >= LOG_INTERVAL) {
        std::fprintf(benchmarkFile, "%f\n", double(float(benchmarkFrames) / benchmarkTime));
        benchmarkTime = 0;
        benchmarkFrames = 0;
    }
}
