#pragma once
// Whole transfers over a pipe or socket between the caller and its compile
// process: each call moves every byte or fails (the other end has gone),
// retrying after signals. Writes never raise SIGPIPE in the caller.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hlsl {

bool writeAll(int fd, const void* data, size_t size);
inline bool writeAll(int fd, const std::string& bytes) { return writeAll(fd, bytes.data(), bytes.size()); }
bool readAll(int fd, void* data, size_t size);
// One 32-bit little-endian word.
bool readWord(int fd, uint32_t& v);

}  // namespace hlsl
