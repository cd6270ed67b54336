// Reflection objects over a parsed code blob.

#include "gpu/shader_reflection.h"

#include "gpu/hlsl/shader_code.h"

#include <cstring>
#include <new>

namespace {

// What an index or name that does not exist returns: callers may chain
// GetConstantBufferByIndex(i)->GetDesc(...) without a null check.
class MissingVariable final : public ID3D10ShaderReflectionVariable {
public:
    // Leaves the descriptor untouched. E_FAIL marks an object that was never found, while the real
    // objects below answer a null descriptor with E_INVALIDARG.
    HRESULT GetDesc(D3D10_SHADER_VARIABLE_DESC*) override { return E_FAIL; }
};
// Stateless, so one static instance can stand in for every failed variable lookup. It is not heap
// memory and must never be deleted.
MissingVariable missingVariable;

class MissingConstantBuffer final : public ID3D10ShaderReflectionConstantBuffer {
public:
    HRESULT GetDesc(D3D10_SHADER_BUFFER_DESC*) override { return E_FAIL; }
    // A missing buffer hands out the missing variable, so a chain of two failed lookups still ends
    // in E_FAIL and not in a null dereference.
    ID3D10ShaderReflectionVariable* GetVariableByIndex(UINT) override { return &missingVariable; }
    ID3D10ShaderReflectionVariable* GetVariableByName(const char*) override { return &missingVariable; }
};
MissingConstantBuffer missingConstantBuffer;

// A view of one variable's entry: it keeps a reference, not a copy, so it is valid only while the
// ShaderCode behind it lives and its tables stay in place.
class Variable final : public ID3D10ShaderReflectionVariable {
public:
    explicit Variable(const ShaderVariableInfo& v) : info(v) {}
    // The name pointer is borrowed from the entry's string, so the caller must not free it or use
    // it after the reflection object is gone. Flags are reported as 0 and the default value as
    // null.
    HRESULT GetDesc(D3D10_SHADER_VARIABLE_DESC* desc) override {
        if (!desc) return E_INVALIDARG;
        *desc = D3D10_SHADER_VARIABLE_DESC{info.name.c_str(), info.startOffset, info.size, 0, nullptr};
        return S_OK;
    }

private:
    const ShaderVariableInfo& info;
};

// Keeps one Variable for each entry of info.variables, in the same order. Both lookups rely on
// that: an index found in one vector is used directly in the other.
class ConstantBuffer final : public ID3D10ShaderReflectionConstantBuffer {
public:
    explicit ConstantBuffer(const ShaderConstantBufferInfo& cb) : info(cb) {
        variables.reserve(cb.variables.size());
        for (const ShaderVariableInfo& v : cb.variables) variables.emplace_back(v);
    }
    HRESULT GetDesc(D3D10_SHADER_BUFFER_DESC* desc) override {
        if (!desc) return E_INVALIDARG;
        *desc =
            D3D10_SHADER_BUFFER_DESC{info.name.c_str(), D3D10_CT_CBUFFER, UINT(info.variables.size()), info.size, 0};
        return S_OK;
    }
    ID3D10ShaderReflectionVariable* GetVariableByIndex(UINT index) override {
        return index < variables.size() ? static_cast<ID3D10ShaderReflectionVariable*>(&variables[index])
                                        : &missingVariable;
    }
    // Exact, case-sensitive match; the first of any duplicates wins. A null name skips the loop,
    // because comparing a std::string with a null pointer is undefined, and gives the missing
    // variable.
    ID3D10ShaderReflectionVariable* GetVariableByName(const char* name) override {
        for (size_t i = 0; name && i < info.variables.size(); i++)
            if (info.variables[i].name == name) return &variables[i];
        return &missingVariable;
    }

private:
    const ShaderConstantBufferInfo& info;
    std::vector<Variable> variables;
};

// Direct3D's version token: the program type in the high 16 bits, the shader model in the low
// byte, major then minor. 0x41 is model 4.1, so a vertex shader gives 0xFFFE0041 and a pixel
// shader 0xFFFF0041.
UINT versionToken(ShaderStage stage) {
    UINT type = stage == SHADER_STAGE_VERTEX ? 0xFFFE : stage == SHADER_STAGE_GEOMETRY ? 0xFFFD : 0xFFFF;
    return type << 16 | 0x41;
}

// Owns the parsed ShaderCode, and with it every string and table that the descriptors and
// sub-objects point into.
class ShaderReflection final : public ID3D10ShaderReflection {
public:
    // The blob is moved into the member first and the views are built from that member, not from
    // the parameter, whose tables are empty after the move.
    explicit ShaderReflection(ShaderCode&& parsed) : code(std::move(parsed)) {
        buffers.reserve(code.constantBuffers.size());
        for (const ShaderConstantBufferInfo& cb : code.constantBuffers) buffers.emplace_back(cb);
    }

    HRESULT GetDesc(D3D10_SHADER_DESC* desc) override {
        if (!desc) return E_INVALIDARG;
        // Fields not set below, such as the instruction counts, read as 0.
        std::memset(desc, 0, sizeof *desc);
        desc->Version = versionToken(code.stage);
        desc->Creator = "HLSL to SPIR-V and GLSL 4.50";
        desc->ConstantBuffers = UINT(code.constantBuffers.size());
        desc->BoundResources = UINT(code.resources.size());
        desc->InputParameters = UINT(code.inputs.size());
        desc->OutputParameters = UINT(code.outputs.size());
        return S_OK;
    }
    ID3D10ShaderReflectionConstantBuffer* GetConstantBufferByIndex(UINT index) override {
        return index < buffers.size() ? static_cast<ID3D10ShaderReflectionConstantBuffer*>(&buffers[index])
                                      : &missingConstantBuffer;
    }
    ID3D10ShaderReflectionConstantBuffer* GetConstantBufferByName(const char* name) override {
        for (size_t i = 0; name && i < code.constantBuffers.size(); i++)
            if (code.constantBuffers[i].name == name) return &buffers[i];
        return &missingConstantBuffer;
    }
    HRESULT GetResourceBindingDesc(UINT index, D3D10_SHADER_INPUT_BIND_DESC* desc) override {
        // The unsigned index needs only an upper bound; an empty table refuses every index.
        if (!desc || index >= code.resources.size()) return E_INVALIDARG;
        const ShaderResourceInfo& r = code.resources[index];
        *desc = D3D10_SHADER_INPUT_BIND_DESC{
            r.name.c_str(), D3D10_SHADER_INPUT_TYPE(r.type), r.bindPoint, r.bindCount, 0, 0, 0, 0};
        return S_OK;
    }
    HRESULT GetInputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC* desc) override {
        return parameterDesc(code.inputs, index, desc);
    }
    HRESULT GetOutputParameterDesc(UINT index, D3D10_SIGNATURE_PARAMETER_DESC* desc) override {
        return parameterDesc(code.outputs, index, desc);
    }

private:
    // Shared by inputs and outputs, which differ only in the table they read.
    static HRESULT parameterDesc(const std::vector<ShaderSignatureElement>& elements, UINT index,
                                 D3D10_SIGNATURE_PARAMETER_DESC* desc) {
        if (!desc || index >= elements.size()) return E_INVALIDARG;
        const ShaderSignatureElement& e = elements[index];
        // One low bit for each component: a count of 3 gives (1 << 3) - 1 = 7, that is x, y and z.
        // Parsing admits only counts 1 to 4, so the mask stays within 1 to 15. It is reported both
        // as the mask and as the read-write mask.
        BYTE mask = BYTE((1u << e.componentCount) - 1);
        *desc = D3D10_SIGNATURE_PARAMETER_DESC{e.semanticName.c_str(),
                                               e.semanticIndex,
                                               e.location,
                                               D3D10_NAME(e.systemValue),
                                               D3D10_REGISTER_COMPONENT_TYPE(e.componentType),
                                               mask,
                                               mask};
        return S_OK;
    }

    // Declared before buffers so that it is destroyed after them.
    ShaderCode code;
    std::vector<ConstantBuffer> buffers;  // views into code.constantBuffers, which never changes
};

}  // namespace

// The output is cleared before parsing, so a caller who passed a valid pointer finds null there
// after a malformed blob or a failed allocation of the object.
HRESULT D3D10ReflectShader(const void* shaderBytecode, SIZE_T bytecodeLength, ID3D10ShaderReflection** reflector) {
    if (!reflector) return E_INVALIDARG;
    *reflector = nullptr;
    ShaderCode code;
    if (!parseShaderCode(shaderBytecode, bytecodeLength, code)) return E_INVALIDARG;
    ShaderReflection* reflection = new (std::nothrow) ShaderReflection(std::move(code));
    if (!reflection) return E_OUTOFMEMORY;
    *reflector = reflection;
    return S_OK;
}

HRESULT D3D10GetInputSignatureBlob(const void* shaderBytecode, SIZE_T bytecodeLength, ID3D10Blob** signatureBlob) {
    if (!signatureBlob) return E_INVALIDARG;
    *signatureBlob = nullptr;
    ShaderCode code;
    if (!parseShaderCode(shaderBytecode, bytecodeLength, code)) return E_INVALIDARG;
    // Only the inputs are carried over, under the signature blob's own tag, so the result is far
    // smaller than a whole code blob and parseInputSignature can still read it.
    std::vector<unsigned char> bytes = serializeInputSignature(code.inputs);
    *signatureBlob = new MemoryBlob(bytes.data(), bytes.size());
    return S_OK;
}
