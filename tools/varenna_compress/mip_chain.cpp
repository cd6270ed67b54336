#include "tools/varenna_compress/mip_chain.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// Fewer rows than this below are not worth a thread of their own.
constexpr int ROWS_PER_BAND = 32;

// The sRGB transfer function, from the stored value to light, on 0..1.
double linearFromSrgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// The 8-bit values in linear light, and the light at which the rounded
// 8-bit encoding moves from v to v + 1 (the light of v + 0.5): encoding
// increases with light, so the encoding of x rounded to the nearest value is
// the number of those steps at or below x, found without a power function
// per texel.
struct SrgbTables {
    double linear[256];
    double step[255];
    SrgbTables() {
        for (int i = 0; i < 256; ++i) linear[i] = linearFromSrgb(i / 255.0);
        for (int i = 0; i < 255; ++i) step[i] = linearFromSrgb((i + 0.5) / 255.0);
    }
    uint8_t encode(double x) const { return uint8_t(std::upper_bound(step, step + 255, x) - step); }
};

// One texel below and the texels above it covers, with their shares.
struct Tap {
    int first, count;
    double weights[3];  // a share is at most 3 texels wide (n / m < 3)
};

// The box filter of a side of n texels halved to m: texel i below covers
// [i n / m, (i + 1) n / m) of the side above; in units of 1 / m of a texel
// above that is [i n, (i + 1) n), and texel s above covers [s m, (s + 1) m).
std::vector<Tap> boxTaps(int n, int m) {
    std::vector<Tap> taps(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        const long start = long(i) * n, end = long(i + 1) * n;
        Tap& tap = taps[size_t(i)];
        tap.first = int(start / m);
        tap.count = 0;
        for (int s = tap.first; s < n && long(s) * m < end && tap.count < 3; ++s) {
            const long overlap = std::min(end, long(s + 1) * m) - std::max(start, long(s) * m);
            tap.weights[tap.count++] = double(overlap) / double(n);
        }
    }
    return taps;
}

}  // namespace

int mipLevelCount(int width, int height) {
    int largest = std::max(width, height), count = 1;
    while (largest > 1) {
        largest >>= 1;
        ++count;
    }
    return count;
}

void halveInLinearLight(const uint8_t* rgba, int width, int height, std::vector<uint8_t>* below) {
    static const SrgbTables srgb;
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    const std::vector<Tap> columns = boxTaps(width, w), rows = boxTaps(height, h);
    below->assign(size_t(w) * h * 4, 0);

    // Rows [first, end) below: each the sum, over the rows above it covers, of
    // their share times the row filtered across, in four linear channels.
    // Rows below depend on the picture above only, so bands of them run on
    // threads of their own.
    auto halveRows = [&](int first, int end) {
        std::vector<double> sum(size_t(w) * 4);
        for (int y = first; y < end; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0);
            const Tap& down = rows[size_t(y)];
            for (int j = 0; j < down.count; ++j) {
                const uint8_t* row = rgba + size_t(down.first + j) * width * 4;
                for (int x = 0; x < w; ++x) {
                    const Tap& across = columns[size_t(x)];
                    double* out = &sum[size_t(x) * 4];
                    for (int k = 0; k < across.count; ++k) {
                        const uint8_t* texel = row + size_t(across.first + k) * 4;
                        const double weight = down.weights[j] * across.weights[k];
                        for (int c = 0; c < 3; ++c) out[c] += weight * srgb.linear[texel[c]];
                        out[3] += weight * texel[3];
                    }
                }
            }
            uint8_t* out = &(*below)[size_t(y) * w * 4];
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) out[x * 4 + c] = srgb.encode(sum[size_t(x) * 4 + c]);
                out[x * 4 + 3] = uint8_t(std::clamp(std::round(sum[size_t(x) * 4 + 3]), 0.0, 255.0));
            }
        }
    };
    const int bands = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, h / ROWS_PER_BAND));
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; ++b) threads.emplace_back(halveRows, h * b / bands, h * (b + 1) / bands);
    halveRows(0, h / bands);
    for (std::thread& t : threads) t.join();
}
