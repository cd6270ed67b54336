#pragma once
// The compression pass on a device of its own, without a window, for the
// tests and the tools (SDL_VIDEODRIVER=offscreen where there is no display):
// a device and renderer, the demo's CompressPass with both encoders of a
// shader file, and pictures uploaded as its source.
//
// Use:
//   HeadlessPass pass;
//   if (!pass.open(shaderFile, &error)) ...
//   pass.setPicture(picture, &error);
//   pass.encode(ENCODER_LEAST_SQUARES, &blocks, &error);
//   double seconds = pass.secondsOfPasses(ENCODER_PLAIN, 10);
//   pass.decodeOnDevice(blocks, &decoded, &error);
// Failures return false with the reason in `error`.

#include "demo/compress_pass.h"
#include "tools/bc1_reference/picture.h"

#include <cstdint>
#include <string>
#include <vector>

struct ID3D10Device1;
struct ID3D10Query;

class HeadlessPass {
public:
    HeadlessPass() = default;
    ~HeadlessPass();
    HeadlessPass(const HeadlessPass&) = delete;
    HeadlessPass& operator=(const HeadlessPass&) = delete;

    // Makes the device and compiles the two encoders of `shaderFile`.
    bool open(const char* shaderFile, std::string* error);

    // Uploads the picture (any size) as the pass's source, replacing an
    // earlier one.
    bool setPicture(const Picture& picture, std::string* error);

    // One pass, read back: rows of ceil(width / 4) blocks.
    bool encode(Encoder encoder, std::vector<uint8_t>* blocks, std::string* error);

    // Seconds of `passes` passes timed as the demo's frame runs them: each is
    // the draw and the copy into the BC1 texture, finished on the device
    // before the next starts (passes drawn back to back into one target
    // would let the driver overlap them). One pass runs and finishes first,
    // outside the timing: the driver compiles the shader's code at its first
    // draw. Negative on failure.
    double secondsOfPasses(Encoder encoder, int passes);

    // Blocks of the current picture's size (any encoder's) as the device
    // decodes them: uploaded into the pass's BC1 texture, drawn 1:1 with
    // texel loads into an RGBA8 target and read back, cropped to the
    // picture; alpha is 255.
    bool decodeOnDevice(const std::vector<uint8_t>& blocks, Picture* decoded, std::string* error);

    ID3D10Device1* device() const { return d3dDevice; }
    Direct3D10Renderer* renderer() const { return d3dRenderer; }
    CompressPass* pass() const { return compressPass; }

private:
    bool finish();

    ID3D10Device1* d3dDevice = nullptr;
    Direct3D10Renderer* d3dRenderer = nullptr;
    CompressPass* compressPass = nullptr;
    ID3D10Query* done = nullptr;
    TextureID source = ID_NONE;
    int width = 0, height = 0;      // the picture's
    ShaderID viewShader = ID_NONE;  // made by the first decodeOnDevice
};
