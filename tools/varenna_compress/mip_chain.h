#pragma once
// The mipmap chain of a picture: level l measures max(1, w >> l) x
// max(1, h >> l), down to 1 x 1, as DDS files and the image library count
// them. Each level is made from the one above by a box filter in linear
// light: the picture's 8-bit values are sRGB, decoded to linear, averaged,
// and encoded back (rounded to the nearest 8-bit value). Averaging the 8-bit
// values themselves would darken every edge between light and dark.
//
// Odd sizes: a side of n texels halved to m = max(1, n / 2) gives each texel
// below an equal share n / m of the texels above, so a side of 5 gives two
// texels of 2.5 each (the middle texel split between them) and a side of 3
// one texel of all three; every texel above counts with its share, none is
// dropped. A side of 1 stays 1.

#include <cstdint>
#include <vector>

// Number of levels of a full chain: 1 + floor(log2(max(width, height))).
int mipLevelCount(int width, int height);

// The next level of an RGBA8 picture (rows top first) of width x height:
// max(1, width / 2) x max(1, height / 2) texels into `below`. Red, green and
// blue are filtered in linear light; alpha, which is linear already, is
// averaged as it is.
void halveInLinearLight(const uint8_t* rgba, int width, int height, std::vector<uint8_t>* below);
