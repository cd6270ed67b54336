#include "tools/bc1_reference/reference_encoders.h"

#include <omp.h>
#include <squish.h>

#include <algorithm>
#include <cstring>
#include <thread>

// stb_dxt's implementation, which needs memcpy declared before it.
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

const char* referenceEncoderName(ReferenceEncoder encoder) {
    static const char* const names[REFERENCE_COUNT] = {"squish-range", "squish-cluster", "squish-iterative", "stb",
                                                       "stb-hq"};
    return names[encoder];
}

namespace {

void encodeSquish(int fit, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    omp_set_num_threads(threads);
    squish::CompressImage(picture.rgba.data(), picture.width, picture.height, blocks->data(), squish::kDxt1 | fit);
}

// A block over the picture's edge repeats its last column and row, as the
// device's pass does.
void encodeStbRows(int mode, const Picture& picture, int firstRow, int rowStep, uint8_t* blocks) {
    const int blocksWide = (picture.width + 3) / 4, blocksHigh = (picture.height + 3) / 4;
    for (int by = firstRow; by < blocksHigh; by += rowStep)
        for (int bx = 0; bx < blocksWide; ++bx) {
            uint8_t texels[16 * 4];
            for (int k = 0; k < 16; ++k)
                std::memcpy(texels + 4 * k,
                            picture.at(std::min(bx * 4 + (k & 3), picture.width - 1),
                                       std::min(by * 4 + (k >> 2), picture.height - 1)),
                            4);
            stb_compress_dxt_block(blocks + (size_t(by) * blocksWide + bx) * BC1_BLOCK_BYTES, texels, 0, mode);
        }
}

void encodeStb(int mode, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(encodeStbRows, mode, std::cref(picture), t, threads, blocks->data());
    encodeStbRows(mode, picture, 0, threads, blocks->data());
    for (std::thread& w : workers) w.join();
}

}  // namespace

void encodeWithReference(ReferenceEncoder encoder, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    blocks->assign(size_t((picture.width + 3) / 4) * size_t((picture.height + 3) / 4) * BC1_BLOCK_BYTES, 0);
    switch (encoder) {
        case REFERENCE_SQUISH_RANGE: encodeSquish(squish::kColourRangeFit, picture, threads, blocks); break;
        case REFERENCE_SQUISH_CLUSTER: encodeSquish(squish::kColourClusterFit, picture, threads, blocks); break;
        case REFERENCE_SQUISH_ITERATIVE: encodeSquish(squish::kColourIterativeClusterFit, picture, threads, blocks); break;
        case REFERENCE_STB: encodeStb(STB_DXT_NORMAL, picture, threads, blocks); break;
        case REFERENCE_STB_HIGH_QUALITY: encodeStb(STB_DXT_HIGHQUAL, picture, threads, blocks); break;
        case REFERENCE_COUNT: break;
    }
}
