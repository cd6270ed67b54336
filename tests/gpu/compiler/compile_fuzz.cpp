// Fuzzes the compile operation. The first byte chooses the profile, the
// flags and whether includes are served (every included file is the source
// itself, so that nesting and cycles are reached); the rest is the source
// text. Whatever the text, the compiler must
// return either a code blob that parses and reflects, or a failure with a
// non-empty, NUL-terminated error blob.

#include "gpu/hlsl/shader_code.h"
#include "gpu/shader_compiler.h"
#include "gpu/shader_reflection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class SelfInclude : public ID3D10Include {
public:
    SelfInclude(const char* text, UINT size) : source(text), bytes(size) {}
    HRESULT Open(D3D10_INCLUDE_TYPE, const char*, const void*, const void** data, UINT* size) override {
        *data = source;
        *size = bytes;
        return S_OK;
    }
    HRESULT Close(const void*) override { return S_OK; }

private:
    const char* source;
    UINT bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* profiles[] = {"vs_4_1", "gs_4_1", "ps_4_1", "vs_4_0"};
    const char* profile = profiles[data[0] & 3];
    UINT flags = data[0] & 4 ? D3D10_SHADER_ENABLE_STRICTNESS | D3D10_SHADER_PACK_MATRIX_ROW_MAJOR : 0;
    const char* source = reinterpret_cast<const char*>(data + 1);
    SelfInclude self(source, UINT(size - 1));
    ID3D10Include* include = data[0] & 8 ? &self : nullptr;

    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX10CompileFromMemory(source, size - 1, "fuzz.shd", nullptr, include, "main", profile, flags, 0,
                                         nullptr, &code, &errors, nullptr);
    if (SUCCEEDED(hr)) {
        if (!code) std::abort();
        ShaderCode parsed;
        if (!parseShaderCode(code->GetBufferPointer(), code->GetBufferSize(), parsed) || parsed.glsl.empty())
            std::abort();
        ID3D10ShaderReflection* reflection = nullptr;
        if (FAILED(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection))) std::abort();
        reflection->Release();
        code->Release();
    } else {
        if (code || !errors || errors->GetBufferSize() < 2) std::abort();
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        if (text[errors->GetBufferSize() - 1] != '\0' || std::strlen(text) == 0) std::abort();
    }
    if (errors) errors->Release();
    return 0;
}
