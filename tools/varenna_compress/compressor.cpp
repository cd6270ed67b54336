/*
 * Takes one picture from file to DDS, with the device opened once and used for each picture after
 * it. The cheap refusals come first, then reading, the smaller levels, one pass for level 0 and at
 * most one more for the levels below it, and the write. Each step returns early with its reason in
 * report.failure, which stays empty only for a picture that was written. One clock runs through
 * the steps and adds to totals that last as long as the Compressor.
 */
#include "tools/varenna_compress/compressor.h"

#include "gpu/texture.h"
#include "image/regular_file.h"
#include "tools/bc1_reference/picture.h"
#include "tools/varenna_compress/bc1_dds.h"
#include "tools/varenna_compress/level_atlas.h"
#include "tools/varenna_compress/mip_chain.h"
#include "tools/varenna_compress/safe_file.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Adds the time since `*since` to `*total` and restarts the clock.
void lap(Clock::time_point* since, double* total) {
    // One reading ends this stage and starts the next, so no time falls between two stages.
    const Clock::time_point now = Clock::now();
    *total += std::chrono::duration<double>(now - *since).count();
    *since = now;
}

}  // namespace

std::string shaderBesideProgram() {
    char self[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "compress.shd";
    const std::string path(self, size_t(n));
    // The + 1 keeps the slash: /opt/bin/tool gives /opt/bin/compress.shd.
    return path.substr(0, path.rfind('/') + 1) + "compress.shd";
}

bool Compressor::open(const std::string& shaderFile, Encoder chosen, std::string* error) {
    // The final 0 keeps a driver the user has already set.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    encoder = chosen;
    return pass.open(shaderFile.c_str(), error);
}

FileReport Compressor::compress(const std::string& picture, const std::string& output, bool mipmaps, bool replace) {
    const Clock::time_point start = Clock::now();
    Clock::time_point clock = start;
    FileReport report;
    report.picture = picture;
    report.output = output;
    // Checked before the work as well as by the rename, so that an existing
    // output costs no compression. A folder is never replaced by a file.
    if (isFolder(output.c_str())) {
        report.failure = output + " is a folder";
        return report;
    }
    if (!replace && pathExists(output)) {
        report.failure = output + " exists (--force replaces it)";
        return report;
    }

    Picture level;
    if (!loadWholePicture(picture.c_str(), &level, &report.failure)) return report;
    lap(&clock, &stages.read);
    if (level.width > int(D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION) ||
        level.height > int(D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION)) {
        report.failure = picture + ": " + std::to_string(level.width) + " x " + std::to_string(level.height) +
                         " is larger than the largest texture a device makes (" +
                         std::to_string(D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION) + " a side)";
        return report;
    }
    report.width = level.width;
    report.height = level.height;
    report.levels = mipmaps ? mipLevelCount(level.width, level.height) : 1;

    // Level 0 has a pass of its own; the levels below share one (see
    // level_atlas.h).
    std::vector<Picture> smaller;
    for (int l = 1; l < report.levels; ++l) {
        // This refers into `smaller` from level 2 on, and push_back may move the elements, so
        // `above` must not be used after it.
        const Picture& above = l == 1 ? level : smaller.back();
        Picture below(std::max(1, above.width / 2), std::max(1, above.height / 2));
        halveInLinearLight(above.rgba.data(), above.width, above.height, &below.rgba);
        smaller.push_back(std::move(below));
    }
    // With no smaller levels this is a single black block, which is never uploaded.
    const LevelAtlas atlas = packLevels(smaller);
    lap(&clock, &stages.mipmaps);

    // Index 0 is level 0; the smaller levels are appended in order, so the index stays the level
    // number.
    std::vector<std::vector<uint8_t>> blocks(1);
    if (!pass.setPicture(level, &report.failure)) return report;
    lap(&clock, &stages.upload);
    if (!pass.encode(encoder, &blocks[0], &report.failure)) return report;
    lap(&clock, &stages.encode);
    // The thirds as the format defines them, as varenna-bench compress
    // measures by default.
    const BC1Error quality = bc1Error(level, blocks[0], BC1_EXACT);
    report.psnr = quality.psnr;
    report.largestError = quality.largest;
    lap(&clock, &stages.measure);
    if (!smaller.empty()) {
        std::vector<uint8_t> atlasBlocks;
        if (!pass.setPicture(atlas.picture, &report.failure)) return report;
        lap(&clock, &stages.upload);
        if (!pass.encode(encoder, &atlasBlocks, &report.failure)) return report;
        for (size_t l = 0; l < smaller.size(); ++l) blocks.push_back(levelBlocks(atlas, l, atlasBlocks));
        lap(&clock, &stages.encode);
    }
    for (const std::vector<uint8_t>& levelOfBlocks : blocks) report.blocks += levelOfBlocks.size() / BC1_BLOCK_BYTES;

    const bool written = writeFileSafely(
        output, replace,
        [&](const char* temporary, std::string* error) {
            return writeBC1DDS(blocks, report.width, report.height, temporary, error);
        },
        &report.failure);
    // Taken before the result is looked at, so a failed write counts in the stage's time too.
    lap(&clock, &stages.write);
    if (!written) return report;
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
}
