/*
 * Gives the compiler an include's bytes in a malloc'd buffer that Open fills and Close frees, so a
 * successful Open needs one matching Close.
 */
#include "renderer/shader_includes.h"

#include "image/image_io.h"

#include <cstdio>
#include <cstdlib>

HRESULT ShaderFileIncludes::Open(D3D10_INCLUDE_TYPE, const char* fileName, const void*, const void** data,
                                 UINT* bytes) {
    *data = nullptr;
    *bytes = 0;
    const char* failure = nullptr;
    FILE* file = fileName ? openRegularFile(fileName, &failure) : nullptr;
    if (file == nullptr) return E_FAIL;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    // A failed seek or ftell leaves -1, which must be caught before the cast to an unsigned size.
    if (length < 0 || SIZE_T(length) > SHADER_SOURCE_LIMIT || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return E_FAIL;
    }
    char* text = static_cast<char*>(std::malloc(size_t(length) + 1));
    // A file that shrinks while read gives what it still holds.
    size_t got = text ? std::fread(text, 1, size_t(length), file) : 0;
    std::fclose(file);
    if (text == nullptr) return E_OUTOFMEMORY;
    // The NUL is not counted in *bytes: a 10 byte file allocates 11 and reports 10.
    text[got] = '\0';
    *data = text;
    *bytes = UINT(got);
    return S_OK;
}

HRESULT ShaderFileIncludes::Close(const void* data) {
    std::free(const_cast<void*>(data));
    return S_OK;
}
