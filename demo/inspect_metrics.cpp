/*
 * Measures the error between two textures by drawing into ever smaller float targets: a tile pass
 * reads both pictures, reduction passes shrink the partial sums, and the last pass writes a 1 x 1
 * read-back slot. measure issues the passes and queues their tag and texel count; takeResult
 * collects the slot later and turns its sums into decibels. The two queues run in step with the
 * read-back's ring, so whatever adds or retires a slot must do the same to both.
 */
#include "demo/inspect_metrics.h"

#include "gpu/device.h"
#include "renderer/direct3d10_renderer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int TILE = 4, REDUCTION = 8;  // as in inspect_metrics.shd

double psnr(double meanSquaredError) {
    // Zero error would divide by zero below.
    if (meanSquaredError <= 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / meanSquaredError);
}

}  // namespace

// For example, an RGB error sum of 300 over 100 texels is a mean of 1, about 48.13 dB.
EncoderMetrics metricsFromSums(double rgbSquaredErrors, double lumaSquaredErrors, double largestError, long texels) {
    EncoderMetrics figures;
    figures.rgbPsnr = psnr(rgbSquaredErrors / (3.0 * double(texels)));
    figures.lumaPsnr = psnr(lumaSquaredErrors / double(texels));
    figures.largestError = int(largestError + 0.5);
    return figures;
}

bool MetricsPass::load(Direct3D10Renderer* owner, const char* shaderFile) {
    release();
    renderer = owner;
    tileShader = renderer->addShaderFromFile(shaderFile);
    // The same file compiled with REDUCE defined gives the reduction shader.
    reduceShader = renderer->addShaderFromFile(shaderFile, "#define REDUCE\n");
    if (tileShader == ID_NONE || reduceShader == ID_NONE || !targetPass.makeStates(renderer) ||
        !readback.create(renderer, 1, 1, FORMAT_RGBA32F)) {
        release();
        return false;
    }
    return true;
}

void MetricsPass::release() {
    readback.release();
    tags.clear();
    texelCounts.clear();
    renderer = nullptr;
    // Only forgotten, as the renderer owns the targets; makeChain, which keeps the renderer,
    // removes them one by one.
    chain.clear();
    chainWidth = chainHeight = 0;
}

// The chain's targets follow the source's size: ceil(w / TILE) x ceil(h /
// TILE), then each REDUCTION times smaller, down to (but without) the one
// texel of the read-back slot. A picture of another size makes a new chain.
bool MetricsPass::makeChain(int width, int height) {
    if (width == chainWidth && height == chainHeight) return true;
    for (const Level& level : chain) renderer->removeTexture(level.target);
    chain.clear();
    // Stays zero until the new chain is complete, so after a failure half way the next call builds
    // it again.
    chainWidth = chainHeight = 0;
    // A 1920 x 1080 source gives targets of 480 x 270, 60 x 34 and 8 x 5; the next size is 1 x 1,
    // the slot.
    int w = (width + TILE - 1) / TILE, h = (height + TILE - 1) / TILE;
    while (w > 1 || h > 1) {
        Level level = {renderer->addRenderTarget(w, h, 1, 1, FORMAT_RGBA32F, 1, ID_NONE, 0), w, h};
        if (level.target == ID_NONE) return false;
        chain.push_back(level);
        w = (w + REDUCTION - 1) / REDUCTION;
        h = (h + REDUCTION - 1) / REDUCTION;
    }
    chainWidth = width;
    chainHeight = height;
    return true;
}

bool MetricsPass::measure(TextureID source, TextureID compressed, int width, int height, int tag) {
    if (renderer == nullptr || width < 1 || height < 1 || !makeChain(width, height)) return false;
    TextureID result = readback.beginSlot();
    if (result == ID_NONE) return false;

    const int sourceSize[2] = {width, height};
    // A source of at most 4 x 4 texels has no chain, so the tile pass writes the slot itself.
    targetPass.begin(chain.empty() ? result : chain[0].target, tileShader);
    renderer->setConstantBytes("inputSize", sourceSize, sizeof sourceSize);
    renderer->setTexture("Source", source);
    renderer->setTexture("Compressed", compressed);
    targetPass.draw();
    for (size_t i = 0; i < chain.size(); i++) {
        const int inputSize[2] = {chain[i].width, chain[i].height};
        targetPass.begin(i + 1 < chain.size() ? chain[i + 1].target : result, reduceShader);
        renderer->setConstantBytes("inputSize", inputSize, sizeof inputSize);
        renderer->setTexture("Partial", chain[i].target);
        targetPass.draw();
    }
    readback.endSlot();

    renderer->bindBackBuffer();
    // Queued once the slot is in flight, in the order takeFinished returns them.
    tags.push_back(tag);
    texelCounts.push_back(long(width) * height);
    return true;
}

bool MetricsPass::takeResult(EncoderMetrics* figures, int* tag) {
    for (;;) {
        if (tags.empty()) return false;
        ReadbackState state = readback.takeFinished(&texels);
        if (state == READBACK_PENDING) return false;
        if (state == READBACK_DONE) break;
        // A slot that could not be read is dropped with its tag.
        tags.erase(tags.begin());
        texelCounts.erase(texelCounts.begin());
    }
    // The slot's single RGBA32F texel: RGB sum, luma sum and largest error in the first three
    // channels.
    float sums[4];
    std::memcpy(sums, texels.data(), sizeof sums);
    *figures = metricsFromSums(sums[0], sums[1], sums[2], texelCounts.front());
    *tag = tags.front();
    tags.erase(tags.begin());
    texelCounts.erase(texelCounts.begin());
    return true;
}
