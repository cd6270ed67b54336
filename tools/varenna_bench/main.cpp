// varenna-bench: measurements of the demo, one mode per first argument.
//
//   varenna-bench compress FOLDER [--csv FILE] [--chart FILE] [--passes N] [--repeats N] [--shader FILE]
//                          [--gpu-only] [--decode exact|truncate|round|device]
//       quality and speed of the two GPU encoders against CPU encoders
//   varenna-bench frames [--frames N] [--repeats N]
//       frames per second of the demo's whole frame, and each pass's share
//   varenna-bench metrics [PICTURE] [--rounds N]
//       the device time of one measurement of the live metrics beside the passes
//
// Exit status 0 on success, 1 on a failure, 2 on a usage error.

#include "tools/varenna_bench/compress_bench.h"
#include "tools/varenna_bench/frames_bench.h"
#include "tools/varenna_bench/metrics_bench.h"

#include <cstdio>
#include <cstring>

namespace {

struct Mode {
    const char* name;
    int (*run)(int argc, char** argv);  // the arguments after the mode's name
    const char* usage;
};

const Mode modes[] = {
    {"compress", runCompressBench,
     "compress FOLDER [--csv FILE] [--chart FILE] [--passes N] [--repeats N] [--shader FILE] [--gpu-only] [--decode "
     "exact|truncate|round|device]"},
    {"frames", runFramesBench, "frames [--frames N] [--repeats N]"},
    {"metrics", runMetricsBench, "metrics [PICTURE] [--rounds N]"},
};

int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Mode& m : modes) std::fprintf(stderr, "  varenna-bench %s\n", m.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (const Mode& m : modes)
        if (std::strcmp(argv[1], m.name) == 0) return m.run(argc - 2, argv + 2);
    std::fprintf(stderr, "varenna-bench: unknown mode \"%s\"\n", argv[1]);
    return usage();
}
