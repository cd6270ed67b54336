/*
 * Encodes a picture to BC1 on the CPU with squish or stb_dxt. The caller's buffer is sized and
 * zeroed first, since both paths then write through its raw pointer. Squish takes the whole
 * picture in one call, while stb takes single blocks, so its block rows are shared out among
 * threads here.
 */
#include "tests/demo/compress/reference_encoders.h"

#include <omp.h>
#include <squish.h>

#include <cstring>
#include <thread>

// stb_dxt's implementation, which needs memcpy declared before it.
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

// The names stand in enumerator order; REFERENCE_COUNT itself would index past the end.
const char* referenceEncoderName(ReferenceEncoder encoder) {
    static const char* const names[REFERENCE_COUNT] = {"squish-range", "squish-cluster", "squish-iterative", "stb",
                                                       "stb-hq"};
    return names[encoder];
}

namespace {

void encodeSquish(int fit, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    omp_set_num_threads(threads);
    squish::CompressImage(picture.rgba.data(), PICTURE_SIZE, PICTURE_SIZE, blocks->data(), squish::kDxt1 | fit);
}

// Covers every rowStep-th block row: with 4 threads, the one starting at 1 takes rows 1, 5, 9. No
// two threads write the same bytes, so no lock is needed.
void encodeStbRows(int mode, const Picture& picture, int firstRow, int rowStep, uint8_t* blocks) {
    for (int by = firstRow; by < BLOCKS_PER_ROW; by += rowStep)
        for (int bx = 0; bx < BLOCKS_PER_ROW; ++bx) {
            uint8_t texels[16 * 4];
            for (int j = 0; j < 4; ++j) std::memcpy(texels + 16 * j, picture.at(bx * 4, by * 4 + j), 16);
            stb_compress_dxt_block(blocks + (size_t(by) * BLOCKS_PER_ROW + bx) * BC1_BLOCK_BYTES, texels, 0, mode);
        }
}

// Needs threads of at least 1, as it is also the row step; the calling thread takes share 0.
void encodeStb(int mode, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(encodeStbRows, mode, std::cref(picture), t, threads, blocks->data());
    encodeStbRows(mode, picture, 0, threads, blocks->data());
    // The workers hold a reference to the picture and a pointer into the blocks, so they must
    // finish before this returns.
    for (std::thread& w : workers) w.join();
}

}  // namespace

void encodeWithReference(ReferenceEncoder encoder, const Picture& picture, int threads, std::vector<uint8_t>* blocks) {
    blocks->assign(BC1_LEVEL_BYTES, 0);
    switch (encoder) {
        case REFERENCE_SQUISH_RANGE: encodeSquish(squish::kColourRangeFit, picture, threads, blocks); break;
        case REFERENCE_SQUISH_CLUSTER: encodeSquish(squish::kColourClusterFit, picture, threads, blocks); break;
        case REFERENCE_SQUISH_ITERATIVE: encodeSquish(squish::kColourIterativeClusterFit, picture, threads, blocks); break;
        case REFERENCE_STB: encodeStb(STB_DXT_NORMAL, picture, threads, blocks); break;
        case REFERENCE_STB_HIGH_QUALITY: encodeStb(STB_DXT_HIGHQUAL, picture, threads, blocks); break;
        // Leaves the blocks all zero.
        case REFERENCE_COUNT: break;
    }
}
