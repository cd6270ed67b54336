#pragma once
// The block-compression pass: the one place that encodes a picture to BC1 on
// the device. The demo's frame, the tests and the tools all go through it.
//
// It owns the two compiled encoders of "compress.shd" (the least-squares
// search, compiled with USE_LEAST_SQUARES defined, and the plain one), the
// block target (one texel of two 32-bit unsigned integers per 4 x 4 block)
// and the BC1 texture the target is copied into raw. A pass draws one
// triangle over the block target with the chosen encoder reading the source
// texture "Tex", binds the back buffer again and copies the blocks into the
// BC1 texture.
//
// Sizes: for a source of w x h texels the block target is ceil(w / 4) x
// ceil(h / 4) and the BC1 texture 4 ceil(w / 4) x 4 ceil(h / 4); the encoder
// pads an edge block by repeating the source's last column and row. A
// 1024 x 1024 source gives a 256 x 256 target and a 1024 x 1024 BC1 texture.
//
// Use, once per device life (the renderer owns every texture made here and
// frees them with itself, so the pass may go before or after it):
//   CompressPass pass(renderer);
//   if (!pass.loadEncoders("compress.shd")) ...   // the renderer said why
//   if (!pass.setSource(texture, width, height)) ...
//   pass.encode(ENCODER_LEAST_SQUARES);           // every frame
//   renderer->setTexture("Tex", pass.compressedTexture());
// Failures return false; loadEncoders leaves the message to the renderer's
// shader loading, the others say why in `error` where they take one.

#include "renderer/renderer.h"

#include <cstdint>
#include <string>
#include <vector>

class Direct3D10Renderer;
struct ID3D10Texture2D;

enum Encoder {
    ENCODER_LEAST_SQUARES,  // compiled with USE_LEAST_SQUARES: the demo's default, the search encoder
    ENCODER_PLAIN,          // the file as it stands: the fast one (F6 held in the demo)
    ENCODER_COUNT
};

constexpr int BC1_BLOCK_SIZE = 4;               // texels on a side of a block
constexpr size_t BC1_BLOCK_BYTES = 8;           // one block: two 5:6:5 endpoints, sixteen 2-bit indices
extern const char* const LEAST_SQUARES_DEFINE;  // "#define USE_LEAST_SQUARES\n"

class CompressPass {
public:
    explicit CompressPass(Direct3D10Renderer* renderer);
    ~CompressPass();
    CompressPass(const CompressPass&) = delete;
    CompressPass& operator=(const CompressPass&) = delete;

    // Compiles both encoders from `shaderFile`, removing the ones they
    // replace from the renderer. On failure the encoders loaded before stay
    // in use and nothing new stays in the renderer.
    bool loadEncoders(const char* shaderFile);
    // Makes the block target and the BC1 texture for a source texture of
    // width x height texels (both at least 1), replacing earlier ones.
    bool setSource(TextureID source, int width, int height, std::string* error);

    // One pass with `encoder` into the BC1 texture: drawBlocks, then the back
    // buffer bound again and the raw copy. Needs loadEncoders and setSource
    // to have succeeded.
    void encode(Encoder encoder);
    // The encoder's draw into the block target alone (the target stays bound).
    void drawBlocks(Encoder encoder);
    // The blocks of the last pass, read back through a staging texture (this
    // waits for the device): blocksHigh() rows of blocksWide() blocks of
    // BC1_BLOCK_BYTES each. Fails without a source or without encoders.
    bool readBlocks(std::vector<uint8_t>* blocks, std::string* error);

    ShaderID encoderShader(Encoder encoder) const { return shaders[encoder]; }
    TextureID sourceTexture() const { return source; }
    TextureID blockTarget() const { return target; }
    TextureID compressedTexture() const { return compressed; }
    int sourceWidth() const { return width; }
    int sourceHeight() const { return height; }
    int blocksWide() const { return (width + BC1_BLOCK_SIZE - 1) / BC1_BLOCK_SIZE; }
    int blocksHigh() const { return (height + BC1_BLOCK_SIZE - 1) / BC1_BLOCK_SIZE; }

private:
    void removeTargets();

    Direct3D10Renderer* renderer;
    ShaderID shaders[ENCODER_COUNT] = {ID_NONE, ID_NONE};
    RasterizerStateID cullNone = ID_NONE;
    DepthStateID noDepthTest = ID_NONE;
    TextureID source = ID_NONE;  // not owned
    TextureID target = ID_NONE;
    TextureID compressed = ID_NONE;
    ID3D10Texture2D* staging = nullptr;  // made by the first readBlocks for these sizes
    int width = 0, height = 0;
};
