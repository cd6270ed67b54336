/*
 * Reads one BC1 block back from the device and measures it against the picture. A request draws
 * the block's decoded texels and raw bytes into a small integer target and queues its coordinates;
 * a later poll pairs each finished readback with the oldest queued coordinates, unpacks it and
 * computes the errors. The free functions need no device and work on the bytes alone.
 */
#include "demo/block_inspector.h"

#include "renderer/direct3d10_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int FETCH_WIDTH = 4, FETCH_HEIGHT = 5;  // inspect_block.shd's target
constexpr int TEXEL_BYTES = 16;                   // RGBA32UI

}  // namespace

uint16_t blockEndpoint(const uint8_t bytes[8], int which) {
    return uint16_t(bytes[2 * which] | (bytes[2 * which + 1] << 8));
}

// Two bits per texel, lowest first, one byte per row: texel 6 is in byte 5, bits 4 and 5.
int blockIndex(const uint8_t bytes[8], int texel) { return (bytes[4 + texel / 4] >> (2 * (texel % 4))) & 3; }

bool blockIsFourColour(const uint8_t bytes[8]) { return blockEndpoint(bytes, 0) > blockEndpoint(bytes, 1); }

// Repeating the top bits in the low ones makes full scale reach 255: red 31 gives 248 | 7 = 255,
// and red 16 gives 128 | 4 = 132.
void widen565(uint16_t value, uint8_t rgb[3]) {
    int r = value >> 11, g = (value >> 5) & 63, b = value & 31;
    rgb[0] = uint8_t((r << 3) | (r >> 2));
    rgb[1] = uint8_t((g << 2) | (g >> 4));
    rgb[2] = uint8_t((b << 3) | (b >> 2));
}

void compareWithSource(const SourcePicture& picture, InspectedBlock* block) {
    double squares = 0;
    int channels = 0;
    block->largestError = 0;
    for (int t = 0; t < 16; t++) {
        // In a picture 10 texels wide, block column 2 covers x 8 to 11, so only 8 and 9 count
        // towards the errors.
        int x = block->x * 4 + t % 4, y = block->y * 4 + t / 4;
        block->inside[t] = x < picture.width && y < picture.height;
        if (!block->inside[t]) {
            std::memset(block->source[t], 0, 3);
            continue;
        }
        const uint8_t* texel = &picture.rgb[(size_t(y) * picture.width + x) * 3];
        for (int c = 0; c < 3; c++) {
            block->source[t][c] = texel[c];
            int error = std::abs(int(block->decoded[t][c]) - int(texel[c]));
            squares += double(error) * error;
            channels++;
            block->largestError = std::max(block->largestError, error);
        }
    }
    // A block wholly outside the picture has no channels and gets 0 instead of a division by zero.
    block->rmsError = channels ? std::sqrt(squares / channels) : 0;
}

bool BlockInspector::load(Direct3D10Renderer* owner, const char* shaderFile) {
    release();
    renderer = owner;
    shader = renderer->addShaderFromFile(shaderFile);
    if (shader == ID_NONE || !targetPass.makeStates(renderer) ||
        !readback.create(renderer, FETCH_WIDTH, FETCH_HEIGHT, FORMAT_RGBA32UI)) {
        release();
        return false;
    }
    return true;
}

void BlockInspector::release() {
    readback.release();
    requested.clear();
    renderer = nullptr;
    hasBlock = false;
}

bool BlockInspector::request(TextureID blocks, TextureID compressed, int x, int y) {
    if (renderer == nullptr) return false;
    TextureID target = readback.beginSlot();
    if (target == ID_NONE) return false;
    const int block[2] = {x, y};
    targetPass.begin(target, shader);
    renderer->setConstantBytes("block", block, sizeof block);
    renderer->setTexture("Blocks", blocks);
    renderer->setTexture("Compressed", compressed);
    targetPass.draw();
    readback.endSlot();
    renderer->bindBackBuffer();
    // Queued only once the slot is in use, so coordinates and readbacks stay in step.
    requested.push_back(x);
    requested.push_back(y);
    return true;
}

bool BlockInspector::poll(const SourcePicture& picture) {
    bool changed = false;
    while (!requested.empty()) {
        ReadbackState state = readback.takeFinished(&texels);
        if (state == READBACK_PENDING) break;
        int x = requested[0], y = requested[1];
        // Removed for a failed readback too, or every later block would get its predecessor's
        // coordinates.
        requested.erase(requested.begin(), requested.begin() + 2);
        if (state == READBACK_FAILED) continue;
        InspectedBlock block = {};
        block.x = x;
        block.y = y;
        uint32_t words[4];
        for (int t = 0; t < 16; t++) {
            std::memcpy(words, &texels[size_t(t) * TEXEL_BYTES], sizeof words);
            for (int c = 0; c < 3; c++) block.decoded[t][c] = uint8_t(std::min<uint32_t>(words[c], 255));
        }
        // Texel 16, the first of the fifth row, holds the block's two 32-bit words, lowest byte
        // first.
        std::memcpy(words, &texels[size_t(16) * TEXEL_BYTES], sizeof words);
        for (int b = 0; b < 4; b++) {
            block.bytes[b] = uint8_t(words[0] >> (8 * b));
            block.bytes[4 + b] = uint8_t(words[1] >> (8 * b));
        }
        compareWithSource(picture, &block);
        shown = block;
        hasBlock = true;
        changed = true;
    }
    return changed;
}
