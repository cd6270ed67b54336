#pragma once
// 32-bit little-endian words: the byte order of code blobs, of the include
// channel and of the result the compile process sends back.

#include <cstddef>
#include <cstdint>

// Appends v to a byte container (std::string, std::vector<unsigned char>),
// one byte at a time: GCC 12 at -O3 takes a range insert for an overflow.
template <class Bytes>
void appendLittleEndian32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<typename Bytes::value_type>((v >> (8 * i)) & 0xff));
}

inline uint32_t loadLittleEndian32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Reads the word at `at` of `bytes` (of `size` bytes) and moves past it;
// false when fewer than four bytes are left.
inline bool readLittleEndian32(const unsigned char* bytes, size_t size, size_t& at, uint32_t& v) {
    if (at > size || size - at < 4) return false;
    v = loadLittleEndian32(bytes + at);
    at += 4;
    return true;
}
