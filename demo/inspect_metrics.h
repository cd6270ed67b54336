#pragma once
// The live metrics of a compressed picture against its source: RGB PSNR, luma
// PSNR (Rec. 601 Y of 8-bit values) and the largest error of one channel,
// measured on the device from the BC1 texture as the device decodes it.
//
// Use, with a renderer:
//   MetricsPass metrics;
//   metrics.load(renderer, "inspect_metrics.shd");           // per device life
//   metrics.measure(source, compressed, width, height, tag); // a pass and its reduction
//   EncoderMetrics figures; int tag;
//   while (metrics.takeResult(&figures, &tag)) ...           // a few frames later
// `tag` comes back with the figures, so that a caller measuring two encoders
// knows whose they are. measure does nothing while every read-back slot is
// in flight (it returns false); nothing here waits for the device.

#include "demo/delayed_readback.h"
#include "demo/target_pass.h"
#include "renderer/renderer.h"

#include <vector>

class Direct3D10Renderer;

struct EncoderMetrics {
    double rgbPsnr;    // dB; infinite for an exact picture
    double lumaPsnr;   // dB
    int largestError;  // 8-bit levels, of one channel of one texel
};

// The figures from the reduction's sums over `texels` texels:
// 10 log10(255^2 / MSE), the RGB MSE taken over three channels per texel.
EncoderMetrics metricsFromSums(double rgbSquaredErrors, double lumaSquaredErrors, double largestError, long texels);

class MetricsPass {
public:
    bool load(Direct3D10Renderer* renderer, const char* shaderFile);
    // Forgets the device's objects (at the end of a device life).
    void release();

    // Sizes in texels of the source; the compressed texture is at least as
    // large (BC1 rounds up to whole blocks). False when it could not be issued.
    bool measure(TextureID source, TextureID compressed, int width, int height, int tag);
    bool takeResult(EncoderMetrics* figures, int* tag);

private:
    Direct3D10Renderer* renderer = nullptr;
    struct Level {
        TextureID target;
        int width, height;
    };
    ShaderID tileShader = ID_NONE, reduceShader = ID_NONE;
    // The reduction's targets, largest first; the last pass writes the slot.
    std::vector<Level> chain;
    int chainWidth = 0, chainHeight = 0;  // the source size the chain is for
    DelayedReadback readback;
    // Per slot in flight, oldest first: the tag and texel count of its pass.
    std::vector<int> tags;
    std::vector<long> texelCounts;
    std::vector<uint8_t> texels;
    TargetPass targetPass;

    bool makeChain(int width, int height);
};
