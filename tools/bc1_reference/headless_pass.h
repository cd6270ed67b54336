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
//   double seconds = pass.secondsPerPass(ENCODER_PLAIN, 50);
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

    // Mean seconds of one draw of the blocks over `passes` draws, from the
    // first draw to the event query's end after the last. One draw runs and
    // finishes first, outside the timing: the driver compiles the shader's
    // code at its first draw. Negative on failure.
    double secondsPerPass(Encoder encoder, int passes);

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
};
