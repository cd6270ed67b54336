#include "tools/varenna_bench/compress_bench.h"

#include "tools/bc1_reference/headless_pass.h"
#include "tools/bc1_reference/picture.h"
#include "tools/bc1_reference/reference_encoders.h"
#include "tools/varenna_bench/chart.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

const char* const gpuEncoderNames[ENCODER_COUNT] = {"gpu-least-squares", "gpu-plain"};
constexpr double PICTURE_MEGAPIXELS = double(PICTURE_SIZE) * PICTURE_SIZE / 1e6;
// CPU encoders repeat until this long has passed (at least once), so that the
// fast ones are not timed on a single short run.
constexpr double CPU_MIN_SECONDS = 0.5;

struct Options {
    const char* folder = nullptr;
    const char* csv = nullptr;
    const char* chart = nullptr;
    const char* shader = nullptr;  // instead of the program's compress.shd
    bool gpuOnly = false;
    int passes = 50;
    BC1Rounding decoding = BC1_EXACT;  // how the PSNR columns decode the thirds
};

const char* const decodingNames[BC1_ROUNDING_COUNT] = {"exact", "truncate", "round"};

struct Row {
    std::string image, encoder;
    double psnr, mpixPerSecond;
    int threads;
};

bool parse(int argc, char** argv, Options* o) {
    for (int i = 0; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--csv") == 0 && hasValue) o->csv = argv[++i];
        else if (std::strcmp(argv[i], "--chart") == 0 && hasValue) o->chart = argv[++i];
        else if (std::strcmp(argv[i], "--shader") == 0 && hasValue) o->shader = argv[++i];
        else if (std::strcmp(argv[i], "--gpu-only") == 0) o->gpuOnly = true;
        else if (std::strcmp(argv[i], "--decode") == 0 && hasValue) {
            const char* name = argv[++i];
            int d = 0;
            while (d < BC1_ROUNDING_COUNT && std::strcmp(name, decodingNames[d]) != 0) ++d;
            if (d == BC1_ROUNDING_COUNT) return false;
            o->decoding = BC1Rounding(d);
        }
        else if (std::strcmp(argv[i], "--passes") == 0 && hasValue) {
            o->passes = std::atoi(argv[++i]);
            if (o->passes < 1) return false;
        } else if (argv[i][0] != '-' && !o->folder) o->folder = argv[i];
        else return false;
    }
    return o->folder != nullptr;
}

// The extensions the image library reads.
bool isPictureName(const std::string& name) {
    static const char* const extensions[] = {".krin", ".dds", ".hdr", ".jpg", ".jpeg", ".tga", ".bmp", ".pcx"};
    for (const char* e : extensions) {
        const size_t n = std::strlen(e);
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, e) == 0) return true;
    }
    return false;
}

bool listPictures(const char* folder, std::vector<std::string>* names) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info;
        if (isPictureName(name) && stat((std::string(folder) + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names->push_back(name);
    }
    closedir(dir);
    std::sort(names->begin(), names->end());
    return true;
}

// compress.shd beside the program, as the demo finds it, else in the
// source tree.
std::string shaderFile() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, size_t(n));
        path = path.substr(0, path.rfind('/') + 1) + "compress.shd";
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return VARENNA_SOURCE_DIR "/demo/compress.shd";
}

// The threads llvmpipe rasterises with: all cores unless LP_NUM_THREADS says.
int gpuThreads() {
    const char* env = std::getenv("LP_NUM_THREADS");
    if (env && std::atoi(env) > 0) return std::atoi(env);
    return int(std::thread::hardware_concurrency());
}

// On a terminal one line rewritten in place; otherwise a plain line a step.
void progress(size_t picture, size_t pictures, const std::string& name, const char* encoder, int threads) {
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    std::fprintf(stderr, "%s[%zu/%zu] %s: %s, %d thread%s%s", terminal ? "\r\033[K" : "", picture + 1, pictures,
                 name.c_str(), encoder, threads, threads == 1 ? "" : "s", terminal ? "" : "\n");
    std::fflush(stderr);
}

void endProgress() {
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\r\033[K");
}

bool writeCsv(const char* fileName, const std::vector<Row>& rows) {
    FILE* f = std::fopen(fileName, "w");
    if (!f) return false;
    std::fprintf(f, "image,encoder,psnr_db,mpix_per_s,threads\n");
    for (const Row& r : rows)
        std::fprintf(f, "%s,%s,%.4f,%.3f,%d\n", r.image.c_str(), r.encoder.c_str(), r.psnr, r.mpixPerSecond, r.threads);
    return std::fclose(f) == 0;
}

}  // namespace

int runCompressBench(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: varenna-bench compress FOLDER [--csv FILE] [--chart FILE] [--passes N] [--shader FILE] [--gpu-only] [--decode exact|truncate|round]\n");
        return 2;
    }
    std::vector<std::string> names;
    if (!listPictures(options.folder, &names)) {
        std::fprintf(stderr, "varenna-bench: cannot read the folder \"%s\"\n", options.folder);
        return 1;
    }
    std::vector<std::string> loaded;
    std::vector<Picture> pictures;
    for (const std::string& name : names) {
        Picture picture;
        std::string error;
        if (!loadPicture((std::string(options.folder) + "/" + name).c_str(), &picture, &error)) {
            std::fprintf(stderr, "varenna-bench: skipping %s: %s\n", name.c_str(), error.c_str());
            continue;
        }
        loaded.push_back(name);
        pictures.push_back(std::move(picture));
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "varenna-bench: no picture to compress in \"%s\"\n", options.folder);
        return 1;
    }

    HeadlessPass pass;
    std::string error;
    const std::string shader = options.shader ? options.shader : shaderFile();
    if (!pass.open(shader.c_str(), &error)) {
        std::fprintf(stderr, "varenna-bench: %s\n", error.c_str());
        return 1;
    }
    const int allThreads = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threadCounts[2] = {1, allThreads};
    std::vector<Row> rows;
    std::vector<uint8_t> blocks;
    for (size_t p = 0; p < pictures.size(); ++p) {
        const Picture& source = pictures[p];
        if (!pass.setPicture(source, &error)) {
            endProgress();
            std::fprintf(stderr, "varenna-bench: %s\n", error.c_str());
            return 1;
        }
        for (int e = 0; e < ENCODER_COUNT; ++e) {
            progress(p, pictures.size(), loaded[p], gpuEncoderNames[e], gpuThreads());
            if (!pass.encode(Encoder(e), &blocks, &error)) {
                endProgress();
                std::fprintf(stderr, "varenna-bench: %s\n", error.c_str());
                return 1;
            }
            const double psnr = bc1Psnr(source, blocks, options.decoding);
            const double seconds = pass.secondsPerPass(Encoder(e), options.passes);
            if (seconds <= 0) {
                endProgress();
                std::fprintf(stderr, "varenna-bench: the device did not finish\n");
                return 1;
            }
            rows.push_back({loaded[p], gpuEncoderNames[e], psnr, PICTURE_MEGAPIXELS / seconds, gpuThreads()});
        }
        for (int r = 0; r < (options.gpuOnly ? 0 : int(REFERENCE_COUNT)); ++r)
            for (int threads : threadCounts) {
                const ReferenceEncoder encoder = ReferenceEncoder(r);
                progress(p, pictures.size(), loaded[p], referenceEncoderName(encoder), threads);
                int runs = 0;
                const auto start = std::chrono::steady_clock::now();
                double seconds = 0;
                do {
                    encodeWithReference(encoder, source, threads, &blocks);
                    ++runs;
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                } while (seconds < CPU_MIN_SECONDS);
                const double psnr = bc1Psnr(source, blocks, options.decoding);
                rows.push_back({loaded[p], referenceEncoderName(encoder), psnr, PICTURE_MEGAPIXELS * runs / seconds, threads});
            }
    }
    endProgress();

    std::printf("thirds decoded: %s\n", decodingNames[options.decoding]);
    std::printf("%-24s %-18s %7s %10s %12s\n", "image", "encoder", "threads", "PSNR (dB)", "Mpixel/s");
    for (const Row& r : rows)
        std::printf("%-24s %-18s %7d %10.3f %12.2f\n", r.image.c_str(), r.encoder.c_str(), r.threads, r.psnr,
                    r.mpixPerSecond);
    // Means over the pictures, per encoder and thread count, in table order.
    std::vector<std::pair<std::string, int>> order;
    std::map<std::pair<std::string, int>, std::pair<double, double>> sums;  // PSNR, Mpixel/s
    for (const Row& r : rows) {
        const auto key = std::make_pair(r.encoder, r.threads);
        if (!sums.count(key)) order.push_back(key);
        sums[key].first += r.psnr;
        sums[key].second += r.mpixPerSecond;
    }
    std::printf("\nmean over %zu pictures:\n", pictures.size());
    std::vector<ChartPoint> points;
    for (const auto& key : order) {
        const double psnr = sums[key].first / double(pictures.size());
        const double speed = sums[key].second / double(pictures.size());
        std::printf("%-24s %-18s %7d %10.3f %12.2f\n", "", key.first.c_str(), key.second, psnr, speed);
        points.push_back({key.first + (key.first.compare(0, 4, "gpu-") == 0 ? std::string()
                                           : key.second == 1 ? std::string(", 1 thread")
                                                             : ", " + std::to_string(key.second) + " threads"),
                          speed, psnr});
    }
    if (options.csv && !writeCsv(options.csv, rows)) {
        std::fprintf(stderr, "varenna-bench: cannot write \"%s\"\n", options.csv);
        return 1;
    }
    if (options.chart && !writeChart(points, options.chart, &error)) {
        std::fprintf(stderr, "varenna-bench: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
