#pragma once
// The demo's compression pass on a headless device, through the renderer as
// the demo drives it: "compress.shd" loaded twice with addShaderFromFile (as
// it stands, and with "#define USE_LEAST_SQUARES\n" in front), a picture as
// the source texture "Tex", one triangle over the 256 x 256 FORMAT_RG32UI
// target, and the target read back as the blocks of a 1024 x 1024 BC1 level.
//
// Use (SDL_VIDEODRIVER=offscreen where there is no display):
//   CompressPass pass;
//   if (!pass.open(shaderFile, &error)) ...
//   pass.setPicture(picture);
//   pass.encode(ENCODER_LEAST_SQUARES, &blocks);
//   double seconds = pass.secondsPerPass(ENCODER_PLAIN, 50);
// Failures return false with the reason in `error`.

#include "tests/demo/compress/picture.h"

#include <cstdint>
#include <string>
#include <vector>

enum Encoder {
    ENCODER_LEAST_SQUARES,  // compiled with USE_LEAST_SQUARES, the demo's default
    ENCODER_PLAIN,
    ENCODER_COUNT
};

class CompressPass {
public:
    CompressPass();
    ~CompressPass();
    CompressPass(const CompressPass&) = delete;
    CompressPass& operator=(const CompressPass&) = delete;

    // Makes the device and the block target and compiles the two encoders.
    bool open(const char* shaderFile, std::string* error);

    // Uploads the source texture (replacing an earlier one).
    bool setPicture(const Picture& picture, std::string* error);

    // One pass, read back: BC1_LEVEL_BYTES of blocks in rows.
    bool encode(Encoder encoder, std::vector<uint8_t>* blocks, std::string* error);

    // Mean seconds of one pass over `passes` passes, from the first draw to
    // the event query's end after the last. One pass runs and finishes first,
    // outside the timing: the driver compiles the shader's code at its first
    // draw. Negative on failure.
    double secondsPerPass(Encoder encoder, int passes);

private:
    struct Device;
    Device* d;
    void draw(Encoder encoder);
    bool finish();
};
