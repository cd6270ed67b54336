#pragma once
// One picture through the tool, on one headless device for the whole run:
// read it, make its levels (level 0 alone, or the whole mip chain), compress
// each with the demo's compression pass, measure level 0 against the picture
// through the reference decoder, and write the DDS file safely.
//
//   Compressor compressor;
//   if (!compressor.open(shaderFile, ENCODER_LEAST_SQUARES, &error)) ...
//   FileReport report = compressor.compress("a.jpg", "out/a.dds", mipmaps, force);
//   if (!report.failure.empty()) ...   // this picture failed, for that reason
//
// Where there is no display (neither DISPLAY nor WAYLAND_DISPLAY), open
// chooses SDL's offscreen driver, unless SDL_VIDEODRIVER names one.

#include "demo/compress_pass.h"
#include "tools/bc1_reference/headless_pass.h"
#include "tools/varenna_compress/report.h"

#include <string>

// compress.shd beside the running program, where the build lays it out for
// the demo.
std::string shaderBesideProgram();

// Where a file's time goes, in seconds, summed over the files compressed.
struct StageSeconds {
    double read = 0;     // the picture file, decoded to RGBA8
    double mipmaps = 0;  // the levels below level 0, on the processor
    double upload = 0;   // each level as the pass's source texture
    double encode = 0;   // each level's pass, its copy and the readback (waits for the device)
    double measure = 0;  // level 0 through the reference decoder, PSNR and largest error
    double write = 0;    // the DDS file: written, flushed to the disk, renamed
};

class Compressor {
public:
    bool open(const std::string& shaderFile, Encoder encoder, std::string* error);

    FileReport compress(const std::string& picture, const std::string& output, bool mipmaps, bool replace);

    const StageSeconds& stageSeconds() const { return stages; }
    HeadlessPass& headlessPass() { return pass; }

private:
    HeadlessPass pass;
    Encoder encoder = ENCODER_LEAST_SQUARES;
    StageSeconds stages;
};
