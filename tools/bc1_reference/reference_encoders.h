#pragma once
// The CPU encoders the GPU encoders are measured against, on the same
// picture: libsquish's range fit, cluster fit and iterative cluster fit
// (uniform colour weights, as the RGB PSNR measures; through its image call,
// which spreads the blocks over OpenMP threads) and stb_dxt in its normal and
// high-quality modes (one block per call, the rows of blocks split between
// our own threads).

#include "tools/bc1_reference/picture.h"

#include <cstdint>
#include <vector>

enum ReferenceEncoder {
    REFERENCE_SQUISH_RANGE,
    REFERENCE_SQUISH_CLUSTER,
    REFERENCE_SQUISH_ITERATIVE,
    REFERENCE_STB,
    REFERENCE_STB_HIGH_QUALITY,
    REFERENCE_COUNT
};

// The name the benchmark prints: "squish-range", "squish-cluster",
// "squish-iterative", "stb", "stb-hq".
const char* referenceEncoderName(ReferenceEncoder encoder);

// Encodes the whole picture on `threads` threads into its blocks in rows
// (ceil(width / 4) x ceil(height / 4) blocks of BC1_BLOCK_BYTES).
void encodeWithReference(ReferenceEncoder encoder, const Picture& picture, int threads, std::vector<uint8_t>* blocks);
