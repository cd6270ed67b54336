/*
 * Repacks colour values between 32-bit floats and smaller encodings. The half conversions work on
 * a float's raw bits, rebasing the exponent and moving the mantissa by 13 bits, with separate
 * paths for denormals and for infinity or NaN. The RGBE and RGB9E5 functions scale three channels
 * by one shared power of two.
 */
#include "image/pixel_math.h"

#include <math.h>
#include <string.h>

namespace {

uint32_t bitsOf(float x) {
    uint32_t bits;
    memcpy(&bits, &x, sizeof(bits));
    return bits;
}

float floatOf(uint32_t bits) {
    float x;
    memcpy(&x, &bits, sizeof(x));
    return x;
}

}  // namespace

uint16_t halfFromFloat(float x) {
    uint32_t bits = bitsOf(x);
    uint32_t sign = (bits >> 16) & 0x8000;
    // The exponent biases differ by 127 - 15 = 112, so 1.0, stored with 127, gets e = 15.
    int e = int((bits >> 23) & 255) - 112;
    uint32_t m = bits & 0x7FFFFF;

    if (e <= 0) {
        // Denormal half or zero; the hidden bit joins the mantissa.
        int shift = 1 - e;
        // A shift of 24 already empties the 24-bit mantissa, and one of 32 or more would be
        // undefined.
        if (shift >= 24) return uint16_t(sign);
        return uint16_t(sign | ((((m | 0x800000) >> shift) + 0x1000) >> 13));
    }
    if (e == 143) {
        // Infinity or NaN; a NaN keeps at least one mantissa bit.
        uint32_t nan = m >> 13;
        if (m != 0 && nan == 0) nan = 1;
        return uint16_t(sign | 0x7C00 | nan);
    }
    m += 0x1000;
    // Rounding can carry into the exponent: 65520 has e = 30 and m = 0x7FF000, so it ends as e =
    // 31, infinity.
    if (m & 0x800000) {
        m = 0;
        e += 1;
    }
    if (e >= 31) return uint16_t(sign | 0x7C00);
    return uint16_t(sign | uint32_t(e) << 10 | (m >> 13));
}

float floatFromHalf(uint16_t h) {
    uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t e = (h >> 10) & 31;
    uint32_t m = h & 0x3FF;
    if (e == 0) {
        if (m == 0) return floatOf(sign);
        uint32_t shifts = 0;
        // Moves the top set bit to the hidden place: h = 1 takes 10 shifts and gets exponent 103,
        // which is 2^-24.
        while (!(m & 0x400)) {
            m <<= 1;
            shifts++;
        }
        return floatOf(sign | (113 - shifts) << 23 | (m & 0x3FF) << 13);
    }
    if (e == 31) return floatOf(sign | (m | 0x3FC00) << 13);
    return floatOf(sign | (e + 112) << 23 | m << 13);
}

void rgbeToFloat(const unsigned char rgbe[4], float rgb[3]) {
    if (rgbe[3] == 0) {
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        return;
    }
    float f = float(ldexp(1.0, int(rgbe[3]) - 136));
    rgb[0] = float(rgbe[0]) * f;
    rgb[1] = float(rgbe[1]) * f;
    rgb[2] = float(rgbe[2]) * f;
}

uint32_t floatToRGB9E5(float r, float g, float b) {
    // Written so that NaN fails the comparison and becomes 0.
    r = r > 0.0f ? r : 0.0f;
    g = g > 0.0f ? g : 0.0f;
    b = b > 0.0f ? b : 0.0f;
    float m = r > g ? r : g;
    if (b > m) m = b;

    if (m < 1.0f / 65536.0f) return 0;
    if (m < 65536.0f) {
        // In double, so that the largest channel stays below 512 after
        // rounding and cannot carry into its neighbour.
        int e;
        double f = frexp(double(m), &e);
        // f / m is 2^-e, so 1.0 (f = 0.5, e = 1) is scaled by 256 and stored as mantissa 256,
        // exponent 16.
        double scale = f / double(m) * 512.0;
        uint32_t r9 = uint32_t(double(r) * scale);
        uint32_t g9 = uint32_t(double(g) * scale);
        uint32_t b9 = uint32_t(double(b) * scale);
        return uint32_t(e + 15) << 27 | b9 << 18 | g9 << 9 | r9;
    }
    // With the exponent pinned at 31 a mantissa step is worth 128; channels from 65536 up saturate
    // instead of overflowing nine bits.
    uint32_t r9 = r >= 65536.0f ? 511 : uint32_t(r / 128.0f);
    uint32_t g9 = g >= 65536.0f ? 511 : uint32_t(g / 128.0f);
    uint32_t b9 = b >= 65536.0f ? 511 : uint32_t(b / 128.0f);
    return uint32_t(31) << 27 | b9 << 18 | g9 << 9 | r9;
}

float clamp(float x, float lo, float hi) {
    // The upper limit is applied last, so hi wins if lo exceeds it.
    float t = x > lo ? x : lo;
    return t < hi ? t : hi;
}
