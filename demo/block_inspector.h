#pragma once
// The block inspector: what the encoder made of the 4 x 4 block under the
// cursor. The encoder's output for the block and the colours the device's
// BC1 sampling gives back arrive a few frames after the request (readbacks
// never stall the frame); they are compared with the picture and shown in a
// panel.
//
// Use: load once the renderer exists; while a block is selected, request it
// each frame after the compression pass; poll() every frame; `shown` holds
// the latest answer once `hasBlock` is set.

#include "demo/delayed_readback.h"
#include "demo/target_pass.h"
#include "renderer/renderer.h"

#include <cstdint>
#include <vector>

class Direct3D10Renderer;

// The picture the blocks were made from: RGB8, first row at the top.
struct SourcePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

struct InspectedBlock {
    int x, y;                // block coordinates
    uint8_t bytes[8];        // as stored in a BC1 texture: endpoints 0 and 1, then the index bits
    uint8_t decoded[16][3];  // texel 4j + i: what sampling the BC1 texture returned
    uint8_t source[16][3];   // the picture's texels (edge blocks: inside only)
    bool inside[16];         // the texel lies inside the picture
    double rmsError;         // over the channels of the texels inside, 8-bit levels
    int largestError;        // of one channel of one texel inside
};

// Endpoints and indices of a block's bytes.
uint16_t blockEndpoint(const uint8_t bytes[8], int which);
int blockIndex(const uint8_t bytes[8], int texel);
// Whether the block uses the palette with two interpolated colours (endpoint
// 0 greater than endpoint 1) rather than the one with black.
bool blockIsFourColour(const uint8_t bytes[8]);
// A 5:6:5 colour at 8 bits a channel, each level's top bits repeated below it.
void widen565(uint16_t value, uint8_t rgb[3]);

// Fills in the source texels and the errors of a block whose x, y, bytes
// and decoded texels are set.
void compareWithSource(const SourcePicture& picture, InspectedBlock* block);

class BlockInspector {
public:
    bool load(Direct3D10Renderer* renderer, const char* shaderFile);
    void release();

    // Copies block (x, y) out of the pass's output and the BC1 texture into
    // a free readback slot; false while all slots are still waiting.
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
