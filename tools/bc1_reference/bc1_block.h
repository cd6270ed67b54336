#pragma once
// The reference BC1 decoder: one 8-byte block in, its sixteen RGB texels out.
//
// Block layout (little-endian): bytes 0-1 endpoint 0, bytes 2-3 endpoint 1,
// each 5:6:5 with red in the top five bits; bytes 4-7 sixteen 2-bit indices,
// texel (i, j) (column i, row j) at bits 2 (4j + i). Endpoints widen to
// 8 bits by bit replication ((q << 3) | (q >> 2) for five bits,
// (q << 2) | (q >> 4) for six). With endpoint 0 > endpoint 1 as 16-bit
// numbers the palette is e0, e1, (2 e0 + e1) / 3, (e0 + 2 e1) / 3, each third
// truncated; otherwise e0, e1, (e0 + e1) / 2 truncated, and black (transparent)
// for index 3.

#include <cstdint>

// Texels in row order (texel (i, j) at 4j + i), three bytes each, red first.
void decodeBC1Block(const uint8_t block[8], uint8_t rgb[16][3]);

// Endpoint 0 > endpoint 1: the block uses the four-colour palette.
bool isFourColourBlock(const uint8_t block[8]);
