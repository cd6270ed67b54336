// varenna-compress-bench: how fast varenna-compress turns a folder of
// pictures into DDS files, against the compression pass alone (the figure
// varenna-bench compress gives), in one run, and where the rest of the time
// goes.
//
//   varenna-compress-bench FOLDER [--passes N] [--output FOLDER]
//
// For each encoder, one level and the whole mip chain: every picture of the
// folder through the program's own Compressor (read, mip chain, upload,
// pass with copy and readback, quality measurement, DDS file written,
// flushed and renamed into a scratch folder, or into --output's), after one
// untimed picture (the software rasterizer compiles the shader at its first
// draw); then the pass alone on each picture, timed as varenna-bench
// compress times it (N passes, 10 by default, each the draw and the copy
// into the BC1 texture, finished before the next). Throughput is level 0's
// megapixels over the time.

#include "tools/varenna_compress/compressor.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const struct {
    Encoder encoder;
    const char* name;
} ENCODERS[] = {{ENCODER_LEAST_SQUARES, "search"}, {ENCODER_PLAIN, "plain"}};

std::vector<std::string> picturesIn(const std::string& folder) {
    std::vector<std::string> paths;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return paths;
    while (dirent* entry = readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        if (entry->d_name[0] != '.' && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) paths.push_back(path);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string outputName(const std::string& folder, size_t index) {
    return folder + "/bench" + std::to_string(index) + ".dds";
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, output;
    int passes = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc)
            passes = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (argv[i][0] != '-' && folder.empty())
            folder = argv[i];
        else
            folder.clear(), i = argc;
    }
    if (folder.empty() || passes < 1) {
        std::fprintf(stderr, "usage: varenna-compress-bench FOLDER [--passes N] [--output FOLDER]\n");
        return 2;
    }
    std::string scratch;
    if (output.empty()) {
        char pattern[] = "/tmp/varenna-compress-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::fprintf(stderr, "varenna-compress-bench: no scratch folder\n");
            return 1;
        }
        output = scratch = pattern;
    }

    std::vector<std::string> candidates;  // the pictures the program reads
    for (const std::string& path : picturesIn(folder)) {
        Picture picture;
        std::string error;
        if (loadWholePicture(path.c_str(), &picture, &error))
            candidates.push_back(path);
        else
            std::fprintf(stderr, "varenna-compress-bench: skipping %s\n", error.c_str());
    }
    if (candidates.empty()) {
        std::fprintf(stderr, "varenna-compress-bench: no picture to compress in %s\n", folder.c_str());
        return 1;
    }
    std::printf("%-8s %6s %8s %12s %12s | ms a picture: %6s %6s = %6s %7s %6s %6s %7s %6s\n", "encoder", "levels",
                "pictures", "pass Mpix/s", "tool Mpix/s", "pass", "tool", "read", "mipmaps", "upload", "encode",
                "measure", "write");
    int status = 0;
    for (const auto& e : ENCODERS) {
        Compressor compressor;
        std::string error;
        if (!compressor.open(shaderBesideProgram(), e.encoder, &error)) {
            std::fprintf(stderr, "varenna-compress-bench: %s\n", error.c_str());
            status = 1;
            break;
        }
        for (const bool mipmaps : {false, true}) {
            compressor.compress(candidates[0], outputName(output, 0), mipmaps, true);
            const StageSeconds before = compressor.stageSeconds();
            std::vector<std::string> pictures;  // those compressed
            double megapixels = 0, toolSeconds = 0;
            for (size_t i = 0; i < candidates.size(); ++i) {
                const FileReport r = compressor.compress(candidates[i], outputName(output, i), mipmaps, true);
                if (!r.failure.empty()) {
                    std::fprintf(stderr, "varenna-compress-bench: %s\n", r.failure.c_str());
                    status = 1;
                    continue;
                }
                pictures.push_back(candidates[i]);
                megapixels += double(r.width) * r.height / 1e6;
                toolSeconds += r.seconds;
            }
            const StageSeconds after = compressor.stageSeconds();

            // The pass alone, on the same pictures.
            double passSeconds = 0, passMegapixels = 0;
            for (const std::string& path : pictures) {
                Picture picture;
                if (!loadWholePicture(path.c_str(), &picture, &error) ||
                    !compressor.headlessPass().setPicture(picture, &error)) {
                    std::fprintf(stderr, "varenna-compress-bench: %s\n", error.c_str());
                    status = 1;
                    continue;
                }
                const double seconds = compressor.headlessPass().secondsOfPasses(e.encoder, passes);
                if (seconds <= 0) continue;
                passSeconds += seconds;
                passMegapixels += double(picture.width) * picture.height / 1e6 * passes;
            }
            const double stage[6] = {after.read - before.read,       after.mipmaps - before.mipmaps,
                                     after.upload - before.upload,   after.encode - before.encode,
                                     after.measure - before.measure, after.write - before.write};
            const double passRate = passSeconds > 0 ? passMegapixels / passSeconds : 0;
            const double toolRate = toolSeconds > 0 ? megapixels / toolSeconds : 0;
            const double count = double(std::max<size_t>(1, pictures.size()));
            auto ms = [&](double seconds) { return 1000 * seconds / count; };
            std::printf(
                "%-8s %6s %8zu %12.1f %12.1f |               %6.1f %6.1f = %6.1f %7.1f %6.1f %6.1f %7.1f %6.1f\n",
                e.name, mipmaps ? "all" : "1", pictures.size(), passRate, toolRate,
                passRate > 0 ? 1000 * megapixels / passRate / count : 0, ms(toolSeconds), ms(stage[0]), ms(stage[1]),
                ms(stage[2]), ms(stage[3]), ms(stage[4]), ms(stage[5]));
            std::fflush(stdout);
        }
    }
    if (!scratch.empty()) {
        for (const std::string& file : picturesIn(scratch)) unlink(file.c_str());
        rmdir(scratch.c_str());
    }
    return status;
}
