#pragma once
// A block of bytes handed out by the shader compiler: compiled code, an error
// text (NUL-terminated, the terminator counted in the size) or an input
// signature.

#include "gpu/unknown.h"

#include <cstring>
#include <vector>

class ID3D10Blob : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual SIZE_T GetBufferSize() = 0;
};

// A blob holding a copy of the given bytes.
class MemoryBlob : public ID3D10Blob {
public:
    MemoryBlob(const void* data, size_t size)
        : bytes(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size) {}
    void* GetBufferPointer() override { return bytes.empty() ? nullptr : bytes.data(); }
    SIZE_T GetBufferSize() override { return bytes.size(); }

private:
    std::vector<unsigned char> bytes;
};

// A blob holding the text and its terminating NUL.
inline ID3D10Blob* createTextBlob(const char* text) { return new MemoryBlob(text, std::strlen(text) + 1); }
