/*
 * Loads the pictures of a folder, compresses them with GPU and CPU encoders, and reports each
 * encoder's speed and PSNR as a table, with an optional CSV file and chart. The arguments become
 * an Options, the pictures are read into memory, and a list of Config entries names the encoders
 * to run. The main loop goes through repeats, pictures and configs in that order and stores its
 * figures in flat arrays. Once all runs are done, those arrays are gathered into Row values for
 * printing and export. The pass must be opened before it is given a picture, and given the picture
 * before it is timed or asked to encode.
 */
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
#include <cmath>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

// Indexed by the Encoder value, so the order here must follow that enum.
const char* const gpuEncoderNames[ENCODER_COUNT] = {"gpu-least-squares", "gpu-plain"};

// The PSNR columns' decoding: a way of bringing the thirds to whole numbers
// (BC1Rounding), or the device's own decode of the BC1 texture.
constexpr int DECODE_DEVICE = BC1_ROUNDING_COUNT;
// The index of a name is itself the decoding: parse stores it and the main loop casts it to
// BC1Rounding. The order must therefore follow that enum, with the device last at DECODE_DEVICE.
const char* const decodingNames[BC1_ROUNDING_COUNT + 1] = {"exact", "truncate", "round", "device"};

// The strings point into argv and are not owned; null means that the option was not given.
struct Options {
    const char* folder = nullptr;
    const char* csv = nullptr;
    const char* chart = nullptr;
    const char* shader = nullptr;  // instead of the program's compress.shd
    bool gpuOnly = false;
    int passes = 10;  // GPU passes a picture a repeat
    int repeats = 3;  // runs over every picture and encoder, interleaved
    int decoding = BC1_EXACT;
};

// One encoder at one thread count.
struct Config {
    std::string encoder;
    int threads;
    bool gpu;
    Encoder gpuEncoder;
    ReferenceEncoder reference;
};

// A line of the table: throughput is pixels over time summed over the
// repeats, with the lowest and highest of the repeats' own figures.
struct Row {
    // The image name is empty in the rows that sum over all pictures.
    std::string image, encoder;
    double psnr, mpixPerSecond, lowest, highest;
    int threads;
};

// Starts at index 0, so argv must hold only the arguments after the command's own name. An option
// that lacks its value matches no branch and ends in the final else, as do an unknown option and a
// second folder, and the result is false.
bool parse(int argc, char** argv, Options* o) {
    for (int i = 0; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--csv") == 0 && hasValue)
            o->csv = argv[++i];
        else if (std::strcmp(argv[i], "--chart") == 0 && hasValue)
            o->chart = argv[++i];
        else if (std::strcmp(argv[i], "--shader") == 0 && hasValue)
            o->shader = argv[++i];
        else if (std::strcmp(argv[i], "--gpu-only") == 0)
            o->gpuOnly = true;
        else if (std::strcmp(argv[i], "--decode") == 0 && hasValue) {
            const char* name = argv[++i];
            // Stops at the matching name, or one past DECODE_DEVICE when there is none, which the
            // next check turns into a failure.
            int d = 0;
            while (d <= DECODE_DEVICE && std::strcmp(name, decodingNames[d]) != 0) ++d;
            if (d > DECODE_DEVICE) return false;
            o->decoding = d;
        } else if (std::strcmp(argv[i], "--passes") == 0 && hasValue) {
            // atoi gives 0 for text that is not a number, so the range check below rejects that
            // too.
            o->passes = std::atoi(argv[++i]);
            if (o->passes < 1) return false;
        } else if (std::strcmp(argv[i], "--repeats") == 0 && hasValue) {
            o->repeats = std::atoi(argv[++i]);
            if (o->repeats < 1) return false;
        } else if (argv[i][0] != '-' && !o->folder)
            o->folder = argv[i];
        else
            return false;
    }
    return o->folder != nullptr;
}

// The extensions the image library reads.
bool isPictureName(const std::string& name) {
    static const char* const extensions[] = {".krin", ".dds", ".hdr", ".jpg", ".jpeg", ".tga", ".bmp", ".pcx"};
    for (const char* e : extensions) {
        // The name must be longer than the extension, so a file called just ".dds" does not count.
        // For "a.DDS", n is 4 and the comparison starts at offset 1, ignoring case.
        const size_t n = std::strlen(e);
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, e) == 0) return true;
    }
    return false;
}

// Appends the matching file names without their folder. False means only that the folder could not
// be opened; a folder with no pictures gives true and adds nothing.
bool listPictures(const char* folder, std::vector<std::string>* names) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info;
        // stat follows symbolic links, so a link to a regular file is listed, while a directory
        // with a picture's extension is not.
        if (isPictureName(name) && stat((std::string(folder) + "/" + name).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            names->push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting keeps the rows in the same order from run to run.
    std::sort(names->begin(), names->end());
    return true;
}

// compress.shd beside the program, as the demo finds it, else in the
// source tree.
std::string shaderFile() {
    char self[4096];
    // readlink does not terminate the string, so the path is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, size_t(n));
        // Keeps the slash and replaces the file name: "/opt/bin/tool" becomes
        // "/opt/bin/compress.shd".
        path = path.substr(0, path.rfind('/') + 1) + "compress.shd";
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return VARENNA_SOURCE_DIR "/demo/compress.shd";
}

// The threads llvmpipe rasterises with: all cores unless LP_NUM_THREADS says.
int gpuThreads() {
    // This count is only shown in the table and the progress line; it does not set the device's
    // threads.
    const char* env = std::getenv("LP_NUM_THREADS");
    if (env && std::atoi(env) > 0) return std::atoi(env);
    return int(std::thread::hardware_concurrency());
}

// On a terminal one line rewritten in place; otherwise a plain line a step.
void progress(size_t picture, size_t pictures, const std::string& name, const char* encoder, int threads) {
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    // The escape sequence returns to the first column and clears the line, so a shorter text
    // leaves no remains of a longer one.
    std::fprintf(stderr, "%s[%zu/%zu] %s: %s, %d thread%s%s", terminal ? "\r\033[K" : "", picture + 1, pictures,
                 name.c_str(), encoder, threads, threads == 1 ? "" : "s", terminal ? "" : "\n");
    std::fflush(stderr);
}

// Clears the rewritten line before an error message or the table appears; does nothing when stderr
// is not a terminal.
void endProgress() {
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\r\033[K");
}

bool writeCsv(const char* fileName, const std::vector<Row>& rows) {
    FILE* f = std::fopen(fileName, "w");
    if (!f) return false;
    std::fprintf(f, "image,encoder,psnr_db,mpix_per_s,mpix_per_s_lowest,mpix_per_s_highest,threads\n");
    for (const Row& r : rows)
        std::fprintf(f, "%s,%s,%.4f,%.3f,%.3f,%.3f,%d\n", r.image.c_str(), r.encoder.c_str(), r.psnr, r.mpixPerSecond,
                     r.lowest, r.highest, r.threads);
    // Closing flushes what is still buffered, so a failed write at that point is reported as well.
    return std::fclose(f) == 0;
}

// The widths match the heading line printed by runCompressBench; change both together.
void printRow(const Row& r) {
    std::printf("%-24s %-18s %7d %10.3f %12.2f %9.2f-%-9.2f\n", r.image.c_str(), r.encoder.c_str(), r.threads, r.psnr,
                r.mpixPerSecond, r.lowest, r.highest);
}

// The throughput of a set of timings: total pixels over total time, and the
// lowest and highest of the repeats' own (pixels[r], seconds[r]).
void throughput(const std::vector<double>& pixels, const std::vector<double>& seconds, Row* row) {
    // The main figure weighs each repeat by its time. With 10 Mpixel in 1 s and again in 3 s, it
    // is 20 / 4 = 5 Mpixel/s, not the mean of 10 and 3.33, which are the highest and lowest. Both
    // vectors need the same length.
    double allPixels = 0, allSeconds = 0;
    // Starts above any real figure so that the first repeat replaces it.
    row->lowest = INFINITY;
    row->highest = 0;
    for (size_t r = 0; r < pixels.size(); ++r) {
        allPixels += pixels[r];
        allSeconds += seconds[r];
        row->lowest = std::min(row->lowest, pixels[r] / seconds[r] / 1e6);
        row->highest = std::max(row->highest, pixels[r] / seconds[r] / 1e6);
    }
    row->mpixPerSecond = allPixels / allSeconds / 1e6;
}

}  // namespace

// Returns 2 for bad arguments, 1 when a later step fails and 0 on success. A picture that does not
// load is only skipped, unless none is left.
int runCompressBench(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: varenna-bench compress FOLDER [--csv FILE] [--chart FILE] [--passes N] [--shader FILE] "
                     "[--repeats N] [--gpu-only] [--decode exact|truncate|round|device]\n");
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
        // Added together with the picture, so that loaded[p] is the name of pictures[p] even after
        // skipped files.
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
    // hardware_concurrency may return 0 when the count is unknown.
    const int allThreads = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Config> configs;
    // The field for the other kind of encoder holds its enum's COUNT value as a filler, here and
    // for the CPU entries below, so check gpu before reading either.
    for (int e = 0; e < ENCODER_COUNT; ++e)
        configs.push_back({gpuEncoderNames[e], gpuThreads(), true, Encoder(e), REFERENCE_COUNT});
    for (int r = 0; r < (options.gpuOnly ? 0 : int(REFERENCE_COUNT)); ++r)
        for (int threads : {1, allThreads})
            configs.push_back(
                {referenceEncoderName(ReferenceEncoder(r)), threads, false, ENCODER_COUNT, ReferenceEncoder(r)});

    // Every repeat runs every picture through every encoder, so that a
    // change in the machine's load falls on all of them alike.
    const size_t P = pictures.size(), C = configs.size(), R = size_t(options.repeats);
    // PSNR has one value per picture and config; pixels and seconds have one for each repeat as
    // well.
    std::vector<double> psnr(P * C), pixels(R * P * C), seconds(R * P * C);
    std::vector<uint8_t> blocks;
    for (size_t r = 0; r < R; ++r)
        for (size_t p = 0; p < P; ++p) {
            const Picture& source = pictures[p];
            if (!pass.setPicture(source, &error)) {
                endProgress();
                std::fprintf(stderr, "varenna-bench: %s\n", error.c_str());
                return 1;
            }
            const double picturePixels = double(source.width) * source.height;
            for (size_t c = 0; c < C; ++c) {
                const Config& config = configs[c];
                progress(p, P, loaded[p] + " (repeat " + std::to_string(r + 1) + "/" + std::to_string(R) + ")",
                         config.encoder.c_str(), config.threads);
                // Config varies fastest, then picture, then repeat. With P = 3 and C = 4, r = 1, p
                // = 2, c = 3 gives (3 + 2) * 4 + 3 = 23. The gathering loops below repeat this
                // formula and must change with it.
                const size_t at = (r * P + p) * C + c;
                if (config.gpu) {
                    seconds[at] = pass.secondsOfPasses(config.gpuEncoder, options.passes);
                    // The time covers all the passes, so the pixels must too: a 1024 x 1024
                    // picture at 10 passes counts 10,485,760.
                    pixels[at] = picturePixels * options.passes;
                    // The time is tested first, so encode is not called after a failed timing. Its
                    // call fetches the blocks for the PSNR and lies outside the measured time.
                    if (seconds[at] <= 0 || !pass.encode(config.gpuEncoder, &blocks, &error)) {
                        endProgress();
                        std::fprintf(stderr, "varenna-bench: %s\n",
                                     seconds[at] <= 0 ? "the device did not finish" : error.c_str());
                        return 1;
                    }
                } else {
                    // A steady clock is not moved by changes to the system time.
                    const auto start = std::chrono::steady_clock::now();
                    encodeWithReference(config.reference, source, config.threads, &blocks);
                    seconds[at] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    pixels[at] = picturePixels;
                }
                // PSNR is therefore filled in the first repeat only; later ones add just timings.
                if (r > 0) continue;  // the blocks are the same every time
                if (options.decoding == DECODE_DEVICE) {
                    Picture decoded;
                    if (!pass.decodeOnDevice(blocks, &decoded, &error)) {
                        endProgress();
                        std::fprintf(stderr, "varenna-bench: %s\n", error.c_str());
                        return 1;
                    }
                    psnr[p * C + c] = rgbPsnr(source, decoded);
                } else
                    psnr[p * C + c] = bc1Psnr(source, blocks, BC1Rounding(options.decoding));
            }
        }
    endProgress();

    std::printf("thirds decoded: %s; GPU: %d passes a picture, each finished before the next; %d repeats\n",
                decodingNames[options.decoding], options.passes, options.repeats);
    std::printf("%-24s %-18s %7s %10s %12s %-19s\n", "image", "encoder", "threads", "PSNR (dB)", "Mpixel/s",
                "repeats' range");
    std::vector<Row> rows;
    for (size_t p = 0; p < P; ++p)
        for (size_t c = 0; c < C; ++c) {
            std::vector<double> px(R), s(R);
            for (size_t r = 0; r < R; ++r) px[r] = pixels[(r * P + p) * C + c], s[r] = seconds[(r * P + p) * C + c];
            // The three zeros are filled in by throughput.
            Row row = {loaded[p], configs[c].encoder, psnr[p * C + c], 0, 0, 0, configs[c].threads};
            throughput(px, s, &row);
            rows.push_back(row);
            printRow(row);
        }
    std::printf("\nover %zu pictures: mean PSNR; total pixels over total time:\n", P);
    std::vector<ChartPoint> points;
    for (size_t c = 0; c < C; ++c) {
        // Both vectors start at zero and sum over the pictures within each repeat, so the range
        // printed for an encoder compares whole repeats, not single pictures.
        std::vector<double> px(R), s(R);
        double psnrSum = 0;
        for (size_t p = 0; p < P; ++p) {
            psnrSum += psnr[p * C + c];
            for (size_t r = 0; r < R; ++r) px[r] += pixels[(r * P + p) * C + c], s[r] += seconds[(r * P + p) * C + c];
        }
        // Each picture counts equally in the mean PSNR, whatever its size, whereas in the
        // throughput larger pictures weigh more.
        Row row = {"", configs[c].encoder, psnrSum / double(P), 0, 0, 0, configs[c].threads};
        throughput(px, s, &row);
        printRow(row);
        const Config& config = configs[c];
        // Thread counts keep the CPU series apart in the legend, as in ", 1 thread" and ", 8
        // threads"; a GPU encoder has one entry and keeps its bare name.
        points.push_back({config.encoder + (config.gpu            ? std::string()
                                            : config.threads == 1 ? std::string(", 1 thread")
                                                                  : ", " + std::to_string(config.threads) + " threads"),
                          row.mpixPerSecond, row.psnr});
    }
    // The table is already printed by now, so a failure here loses only the files; if the CSV
    // fails, the chart is not attempted.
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
