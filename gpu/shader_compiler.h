#pragma once
// The shader compiler: HLSL source text of one pipeline stage in, a code blob
// (or an error blob) out.
//
// Use:
//   ID3D10Blob* code = nullptr; ID3D10Blob* errors = nullptr;
//   HRESULT hr = D3DX10CompileFromMemory(text, strlen(text), "compress.shd", nullptr, nullptr, "main", "ps_4_1",
//                                        D3D10_SHADER_ENABLE_STRICTNESS | D3D10_SHADER_PACK_MATRIX_ROW_MAJOR, 0,
//                                        nullptr, &code, &errors, nullptr);
// On success `code` holds a code blob (its bytes are the layer's own) that the device turns
// into a stage object and that D3D10ReflectShader and D3D10GetInputSignatureBlob
// read; `errors` holds the warnings, if any. On failure the result is a failure
// code, `code` is null and `errors` holds the compiler's text, one message per
// line in the form "file(line,column): error: message" (the column where the
// front end gives one), lines numbered as the source's #line directives number
// them. The caller owns both blobs and releases them.
//
// Profiles: "vs_4_0", "vs_4_1", "gs_4_0", "gs_4_1", "ps_4_0", "ps_4_1".
// Flags: D3D10_SHADER_PACK_MATRIX_ROW_MAJOR makes matrices without an explicit
// packing row-major, so a matrix stored row by row in a constant buffer reaches
// the shader as the same rows; other flags are accepted and have no effect.
// Macros, when given, are defined before the first line of the source. An
// #include is resolved through the include handler; without one it is an
// error, and so is a file that includes itself, directly or through others,
// or included files nested more than 32 deep (reported at the #include
// line). The thread pump must be null. Nothing here throws.
//
// Float-to-integer conversions in the compiled code follow the platform's
// rule: truncation toward zero, NaN gives 0, a value beyond the integer's
// range gives its nearest end. Conversions of constants the compiler
// evaluates itself (a literal such as (uint)-3.5) are the exception: the
// front end folds them with the host's own conversion.
//
// Bad input: any text (empty, binary, longer than SHADER_SOURCE_LIMIT, an
// undeclared entry point) gives an error blob. Each compile runs in a child
// process with limits on processor time and memory, so a source that crashes
// the HLSL front end or expands macros without bound also ends in an error
// blob. The child process ends when the calling process does. The include
// handler is still called in this process: the child asks for each file.
// One compile runs at a time; calls from several threads wait for each
// other.

#include "gpu/blob.h"

// Compile flags (values of the platform's compiler).
enum : UINT {
    D3D10_SHADER_DEBUG = 0x1,
    D3D10_SHADER_SKIP_VALIDATION = 0x2,
    D3D10_SHADER_SKIP_OPTIMIZATION = 0x4,
    D3D10_SHADER_PACK_MATRIX_ROW_MAJOR = 0x8,
    D3D10_SHADER_PACK_MATRIX_COLUMN_MAJOR = 0x10,
    D3D10_SHADER_PARTIAL_PRECISION = 0x20,
    D3D10_SHADER_NO_PRESHADER = 0x100,
    D3D10_SHADER_AVOID_FLOW_CONTROL = 0x200,
    D3D10_SHADER_PREFER_FLOW_CONTROL = 0x400,
    D3D10_SHADER_ENABLE_STRICTNESS = 0x800,
    D3D10_SHADER_ENABLE_BACKWARDS_COMPATIBILITY = 0x1000,
    D3D10_SHADER_IEEE_STRICTNESS = 0x2000,
    D3D10_SHADER_WARNINGS_ARE_ERRORS = 0x40000,
};

// One macro definition; a table of them ends with an entry whose Name is null.
struct D3D10_SHADER_MACRO {
    const char* Name;
    const char* Definition;
};

enum D3D10_INCLUDE_TYPE {
    D3D10_INCLUDE_LOCAL = 0,   // #include "file"
    D3D10_INCLUDE_SYSTEM = 1,  // #include <file>
};

// Supplies the text of included files. Open hands out a buffer that stays
// valid until the matching Close.
class ID3D10Include {
public:
    virtual HRESULT Open(D3D10_INCLUDE_TYPE includeType, const char* fileName, const void* parentData,
                         const void** data, UINT* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;

protected:
    ~ID3D10Include() = default;
};

// Asynchronous compilation is not provided; the pump parameter must be null.
class ID3DX10ThreadPump;

// Largest source text accepted; longer texts give an error blob.
constexpr SIZE_T SHADER_SOURCE_LIMIT = 1u << 20;

HRESULT D3DX10CompileFromMemory(const char* srcData, SIZE_T srcDataLen, const char* fileName,
                                const D3D10_SHADER_MACRO* defines, ID3D10Include* include, const char* functionName,
                                const char* profile, UINT flags1, UINT flags2, ID3DX10ThreadPump* pump,
                                ID3D10Blob** shader, ID3D10Blob** errorMsgs, HRESULT* result);
