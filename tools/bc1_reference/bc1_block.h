#pragma once
// The reference BC1 decoder: one 8-byte block in, its sixteen RGB texels out.
//
// Block layout (little-endian): bytes 0-1 endpoint 0, bytes 2-3 endpoint 1,
// each 5:6:5 with red in the top five bits; bytes 4-7 sixteen 2-bit indices,
// texel (i, j) (column i, row j) at bits 2 (4j + i). Endpoints widen to
// 8 bits by bit replication ((q << 3) | (q >> 2) for five bits,
// (q << 2) | (q >> 4) for six). With endpoint 0 > endpoint 1 as 16-bit
// numbers the palette is e0, e1, (2 e0 + e1) / 3, (e0 + 2 e1) / 3; otherwise
// e0, e1, (e0 + e1) / 2, and black (transparent) for index 3. The format
// defines the thirds and the half exactly; decoders differ in how they bring
// them to whole numbers, and an encoder is measured against each way.

#include <cstdint>

enum BC1Rounding {
    BC1_EXACT,     // the thirds and the half as they are, not whole numbers
    BC1_TRUNCATE,  // down to the whole number below
    BC1_ROUND,     // to the nearest whole number, halves up
    BC1_ROUNDING_COUNT
};

// Texels in row order (texel (i, j) at 4j + i), three bytes each, red first;
// the thirds and the half truncated.
void decodeBC1Block(const uint8_t block[8], uint8_t rgb[16][3]);

// The same texels at six times their value, so that exact thirds and halves
// are whole numbers: 6 x the 8-bit value for BC1_TRUNCATE and BC1_ROUND.
void decodeBC1BlockInSixths(const uint8_t block[8], BC1Rounding rounding, int sixths[16][3]);

// Endpoint 0 > endpoint 1: the block uses the four-colour palette.
bool isFourColourBlock(const uint8_t block[8]);

// A three-colour block with a texel at index 3, which decodes to black (and
// transparent where the picture has alpha): never valid for an opaque texel.
bool usesThreeColourBlack(const uint8_t block[8]);
