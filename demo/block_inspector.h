#pragma once
// The block inspector: the 4 x 4 block under the cursor, read back from the
// device a few frames after it was asked for (its 8 bytes from the block
// target and its sixteen texels as the device decodes them), compared with
// the source picture, and drawn as a panel.
//
// Use: load per device life; request(block) once a frame while a block is
// selected (after the pass that made it); poll() every frame; the newest
// answer is in `shown` once `hasBlock`.

#include "demo/delayed_readback.h"
#include "demo/target_pass.h"
#include "renderer/renderer.h"

#include <cstdint>
#include <vector>

class Direct3D10Renderer;

// The picture the blocks were made from, RGB8 in rows top first.
struct SourcePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

struct InspectedBlock {
    int x, y;                // block coordinates
    uint8_t bytes[8];        // the block's eight bytes: its two colours, then the indices
    uint8_t decoded[16][3];  // the sixteen texels row by row, as the device decodes them
    uint8_t source[16][3];   // the picture's texels (edge blocks: inside only)
    bool inside[16];         // the texel lies inside the picture
    double rmsError;         // over the channels of the texels inside, 8-bit levels
    int largestError;        // of one channel of one texel inside
};

// Endpoints and indices of a block's bytes.
uint16_t blockEndpoint(const uint8_t bytes[8], int which);
int blockIndex(const uint8_t bytes[8], int texel);
// The first colour above the second as 16-bit numbers: four colours.
bool blockIsFourColour(const uint8_t bytes[8]);
// A 5:6:5 value widened to 8 bits by bit replication.
void widen565(uint16_t value, uint8_t rgb[3]);

// Fills in the source texels and the errors of a block whose x, y, bytes
// and decoded texels are set.
void compareWithSource(const SourcePicture& picture, InspectedBlock* block);

class BlockInspector {
public:
    bool load(Direct3D10Renderer* renderer, const char* shaderFile);
    void release();

    // Fetches block (x, y) of the block target and the BC1 texture for
    // reading back; false when every slot is in flight.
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
