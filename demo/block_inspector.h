#pragma once
// The block inspector: the 4 x 4 block under the mouse as the encoder wrote
// it and as the device samples it, beside the picture's own texels, shown in
// a panel. Its readbacks come back a few frames late, so the frame never
// waits for them.
//
// Call load() after the renderer is made, request() each frame after the
// compression pass while a block is selected, and poll() every frame;
// `shown` is valid once `hasBlock` is true.

#include "demo/delayed_readback.h"
#include "demo/target_pass.h"
#include "renderer/renderer.h"

#include <cstdint>
#include <vector>

class Direct3D10Renderer;

// The picture the blocks were made from, RGB8, top row first.
struct SourcePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

struct InspectedBlock {
    int x, y;                // block coordinates
    uint8_t bytes[8];        // the encoder's 8 bytes for the block
    uint8_t decoded[16][3];  // texel 4j + i sampled from the BC1 texture
    uint8_t source[16][3];   // the picture's texels (edge blocks: inside only)
    bool inside[16];         // the texel lies inside the picture
    double rmsError;         // over the channels of the texels inside, 8-bit levels
    int largestError;        // of one channel of one texel inside
};

// Endpoints and indices of a block's bytes.
uint16_t blockEndpoint(const uint8_t bytes[8], int which);
int blockIndex(const uint8_t bytes[8], int texel);
// True when the first endpoint's 16-bit value is above the second's.
bool blockIsFourColour(const uint8_t bytes[8]);
// 5:6:5 to 8-bit RGB, widened as the device widens it.
void widen565(uint16_t value, uint8_t rgb[3]);

// Fills in the source texels and the errors of a block whose x, y, bytes
// and decoded texels are set.
void compareWithSource(const SourcePicture& picture, InspectedBlock* block);

class BlockInspector {
public:
    bool load(Direct3D10Renderer* renderer, const char* shaderFile);
    void release();

    // Queues a copy of block (x, y) from the pass's output and the BC1
    // texture; false when no readback slot is free.
    bool request(TextureID blocks, TextureID compressed, int x, int y);
    // Takes what has come back; true when `shown` changed.
    bool poll(const SourcePicture& picture);

    bool hasBlock = false;
    InspectedBlock shown = {};

private:
    Direct3D10Renderer* renderer = nullptr;
    ShaderID shader = ID_NONE;
    TargetPass targetPass;
    DelayedReadback readback;
    std::vector<int> requested;  // per slot in flight: x, y
    std::vector<uint8_t> texels;
};
