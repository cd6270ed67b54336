// Fuzzes the readers of code blobs and input signature blobs, which the
// device and reflection run on whatever bytes they are handed: any bytes are
// refused or read within their size, and a blob that parses serialises back
// to the same bytes.

#include "gpu/hlsl/shader_code.h"
#include "gpu/shader_reflection.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ShaderCode code;
    if (parseShaderCode(data, size, code)) {
        std::vector<unsigned char> again = serializeShaderCode(code);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
        ID3D10ShaderReflection* reflection = nullptr;
        if (FAILED(D3D10ReflectShader(data, size, &reflection))) std::abort();
        D3D10_SHADER_DESC desc;
        reflection->GetDesc(&desc);
        for (UINT i = 0; i <= desc.ConstantBuffers; i++) {
            D3D10_SHADER_BUFFER_DESC buffer;
            ID3D10ShaderReflectionConstantBuffer* cb = reflection->GetConstantBufferByIndex(i);
            if (SUCCEEDED(cb->GetDesc(&buffer)))
                for (UINT v = 0; v <= buffer.Variables; v++) {
                    D3D10_SHADER_VARIABLE_DESC variable;
                    cb->GetVariableByIndex(v)->GetDesc(&variable);
                }
        }
        for (UINT i = 0; i <= desc.InputParameters; i++) {
            D3D10_SIGNATURE_PARAMETER_DESC parameter;
            reflection->GetInputParameterDesc(i, &parameter);
        }
        reflection->Release();
    }
    std::vector<ShaderSignatureElement> inputs;
    if (parseInputSignature(data, size, inputs) && std::memcmp(data, "VSIG", 4) == 0) {
        std::vector<unsigned char> again = serializeInputSignature(inputs);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
    return 0;
}
