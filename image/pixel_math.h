// Numeric helpers of the pixel conversions: half floats, Radiance RGBE and
// the shared-exponent RGB9E5 word. Pure functions, defined for every input.
#pragma once

#include <stdint.h>

// Nearest half, halves rounded up in magnitude; overflow gives infinity,
// values below the smallest denormal a signed zero, NaN stays NaN.
uint16_t halfFromFloat(float x);

// Exact: every half is a float.
float floatFromHalf(uint16_t h);

// Radiance pixel to linear RGB: mantissas times 2^(e - 136); e = 0 is black.
void rgbeToFloat(const unsigned char rgbe[4], float rgb[3]);

// Packs three non-negative floats with a shared 5-bit exponent and 9-bit
// mantissas (red in the low bits). Negative values and NaN count as 0.
uint32_t floatToRGB9E5(float r, float g, float b);

// x limited to [lo, hi]; a NaN x gives lo.
float clamp(float x, float lo, float hi);
