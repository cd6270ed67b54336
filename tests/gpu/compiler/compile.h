/*
 * Runs D3DX10CompileFromMemory on a string and gathers the result, the parsed code and the
 * diagnostics in one value holding its own copies, so callers have no blob to release. Breaches of
 * the API's contract are noted in the messages instead of stopping the run, so a test comparing
 * that text sees them too. The lookups return pointers into the ShaderCode they are given, which
 * dangle once it is destroyed or its vectors change.
 */
#pragma once
// Compiling a source text in one call, for the tests of the shader compiler.

#include "gpu/hlsl/shader_code.h"
#include "gpu/shader_compiler.h"

#include <cstring>
#include <string>

struct Compiled {
    HRESULT hr = E_FAIL;
    // Set before parsing, so true does not prove that the code below was filled in.
    bool hasCode = false;  // a code blob came back
    ShaderCode code;       // parsed from the code blob
    std::string blob;      // the code blob's bytes
    std::string messages;  // the error blob's text, empty without one
};

inline Compiled compileSource(const std::string& source, const char* profile,
                              UINT flags = D3D10_SHADER_ENABLE_STRICTNESS | D3D10_SHADER_PACK_MATRIX_ROW_MAJOR,
                              const char* fileName = "test.shd", const char* entryPoint = "main",
                              const D3D10_SHADER_MACRO* defines = nullptr, ID3D10Include* include = nullptr) {
    Compiled c;
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    // Starts as S_FALSE so that a call returning S_OK or E_FAIL without writing this parameter
    // fails the comparison below.
    HRESULT reported = S_FALSE;
    c.hr = D3DX10CompileFromMemory(source.data(), source.size(), fileName, defines, include, entryPoint, profile, flags,
                                   0, nullptr, &code, &errors, &reported);
    if (reported != c.hr) c.messages = "result parameter differs from the returned value\n";
    if (code) {
        c.hasCode = true;
        // The explicit length keeps zero bytes inside the binary code, where a plain C string copy
        // would stop.
        c.blob.assign(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
        if (!parseShaderCode(code->GetBufferPointer(), code->GetBufferSize(), c.code))
            c.messages += "code blob does not parse\n";
        code->Release();
    }
    if (errors) {
        const char* text = static_cast<const char*>(errors->GetBufferPointer());
        // An error blob is NUL-terminated text, the terminator counted in its size.
        if (errors->GetBufferSize() == 0 || text[errors->GetBufferSize() - 1] != '\0')
            c.messages += "error blob is not NUL-terminated\n";
        else
            c.messages += text;
        errors->Release();
    }
    return c;
}

inline const ShaderConstantBufferInfo* findBuffer(const ShaderCode& code, const std::string& name) {
    for (const ShaderConstantBufferInfo& cb : code.constantBuffers)
        if (cb.name == name) return &cb;
    return nullptr;
}

// Searches the buffers in order and returns the first match, so a same-named variable in a later
// buffer is not reached.
inline const ShaderVariableInfo* findVariable(const ShaderCode& code, const std::string& name) {
    for (const ShaderConstantBufferInfo& cb : code.constantBuffers)
        for (const ShaderVariableInfo& v : cb.variables)
            if (v.name == name) return &v;
    return nullptr;
}

inline const ShaderResourceInfo* findResource(const ShaderCode& code, const std::string& name, uint32_t type) {
    for (const ShaderResourceInfo& r : code.resources)
        if (r.name == name && r.type == type) return &r;
    return nullptr;
}

// The name must match exactly, case included, with the index given apart: TEXCOORD1 is looked up
// as "TEXCOORD" and 1.
inline const ShaderSignatureElement* findElement(const std::vector<ShaderSignatureElement>& elements,
                                                 const std::string& name, uint32_t index) {
    for (const ShaderSignatureElement& e : elements)
        if (e.semanticName == name && e.semanticIndex == index) return &e;
    return nullptr;
}
