#pragma once
// Reflection of a compiled stage and its input signature, read from a code
// blob made by D3DX10CompileFromMemory (gpu/shader_compiler.h).
//
// Use:
//   ID3D10ShaderReflection* reflection = nullptr;
//   if (SUCCEEDED(D3D10ReflectShader(code->GetBufferPointer(), code->GetBufferSize(), &reflection))) {
//       D3D10_SHADER_DESC desc; reflection->GetDesc(&desc);
//       for (UINT i = 0; i < desc.ConstantBuffers; i++) reflection->GetConstantBufferByIndex(i)->GetDesc(...);
//       reflection->Release();
//   }
// Constant buffers come in bind-point order (b0 first); "$Globals" holds the
// global variables. Bound resources come as samplers, textures, then
// constant buffers, each class by bind point; only resources the stage uses
// are listed.
//
// Offsets are where the generated code reads each variable, and follow HLSL
// packing: a vector never crosses a 16-byte register, arrays, matrices and
// structures start a register and give each element its own, and sizes leave
// out the padding after the last element (float a[4]: 52 bytes). Two
// placements differ from the platform compiler's, because the generated code's uniform
// block cannot express them: a vector is aligned to its own size (a float2
// after one float starts at 8, not 4), and a member after an array, matrix or
// structure starts a new register instead of filling the last one.
//
// Errors: D3D10ReflectShader and D3D10GetInputSignatureBlob return
// E_INVALIDARG (and a null object) for bytes that are not a code blob. An
// index or name that does not exist gives an object whose GetDesc returns
// E_FAIL, never a null pointer. Strings in descriptions and the buffer and
// variable objects belong to the reflection object and live until its last
// Release.

#include "gpu/blob.h"

// System-value semantics of signature elements.
enum D3D10_NAME : UINT {
    D3D10_NAME_UNDEFINED = 0,
    D3D10_NAME_POSITION = 1,
    D3D10_NAME_CLIP_DISTANCE = 2,
    D3D10_NAME_CULL_DISTANCE = 3,
    D3D10_NAME_RENDER_TARGET_ARRAY_INDEX = 4,
    D3D10_NAME_VIEWPORT_ARRAY_INDEX = 5,
    D3D10_NAME_VERTEX_ID = 6,
    D3D10_NAME_PRIMITIVE_ID = 7,
    D3D10_NAME_INSTANCE_ID = 8,
    D3D10_NAME_IS_FRONT_FACE = 9,
    D3D10_NAME_SAMPLE_INDEX = 10,
    D3D10_NAME_TARGET = 64,
    D3D10_NAME_DEPTH = 65,
    D3D10_NAME_COVERAGE = 66,
};

enum D3D10_REGISTER_COMPONENT_TYPE : UINT {
    D3D10_REGISTER_COMPONENT_UNKNOWN = 0,
    D3D10_REGISTER_COMPONENT_UINT32 = 1,
    D3D10_REGISTER_COMPONENT_SINT32 = 2,
    D3D10_REGISTER_COMPONENT_FLOAT32 = 3,
};

enum D3D10_SHADER_INPUT_TYPE : UINT {
    D3D10_SIT_CBUFFER = 0,
    D3D10_SIT_TBUFFER = 1,
    D3D10_SIT_TEXTURE = 2,
    D3D10_SIT_SAMPLER = 3,
};

enum D3D10_CBUFFER_TYPE : UINT {
    D3D10_CT_CBUFFER = 0,
    D3D10_CT_TBUFFER = 1,
};

struct D3D10_SHADER_DESC {
    UINT Version;  // 0xTTTT0041: TTTT = 0xFFFE vertex, 0xFFFD geometry, 0xFFFF pixel; shader model 4.1
    const char* Creator;
    UINT Flags;
    UINT ConstantBuffers;
    UINT BoundResources;
    UINT InputParameters;
    UINT OutputParameters;
    // Instruction statistics: not measured, always 0.
    UINT InstructionCount;
    UINT TempRegisterCount;
    UINT TempArrayCount;
    UINT DefCount;
    UINT DclCount;
    UINT TextureNormalInstructions;
    UINT TextureLoadInstructions;
    UINT TextureCompInstructions;
    UINT TextureBiasInstructions;
    UINT TextureGradientInstructions;
    UINT FloatInstructionCount;
    UINT IntInstructionCount;
    UINT UintInstructionCount;
    UINT StaticFlowControlCount;
    UINT DynamicFlowControlCount;
    UINT MacroInstructionCount;
    UINT ArrayInstructionCount;
    UINT CutInstructionCount;
    UINT EmitInstructionCount;
    UINT GSOutputTopology;
    UINT GSMaxOutputVertexCount;
};

struct D3D10_SHADER_BUFFER_DESC {
    const char* Name;
    D3D10_CBUFFER_TYPE Type;
    UINT Variables;
    UINT Size;  // bytes, a multiple of 16
    UINT uFlags;
};

struct D3D10_SHADER_VARIABLE_DESC {
    const char* Name;
    UINT StartOffset;  // bytes from the start of the buffer
    UINT Size;         // bytes, HLSL packing (no padding after the last element)
    UINT uFlags;
    void* DefaultValue;  // always null
};

struct D3D10_SHADER_INPUT_BIND_DESC {
    const char* Name;
    D3D10_SHADER_INPUT_TYPE Type;
    UINT BindPoint;
    UINT BindCount;
    UINT uFlags;
    UINT ReturnType;  // not reflected: 0
    UINT Dimension;   // not reflected: 0
    UINT NumSamples;  // not reflected: 0
};

struct D3D10_SIGNATURE_PARAMETER_DESC {
    const char* SemanticName;  // upper case, index split off
    UINT SemanticIndex;
    UINT Register;  // the location the element is fed from / written to
    D3D10_NAME SystemValueType;
    D3D10_REGISTER_COMPONENT_TYPE ComponentType;
    BYTE Mask;           // one bit per component
    BYTE ReadWriteMask;  // same as Mask
};

class ID3D10ShaderReflectionVariable {
public:
    virtual HRESULT GetDesc(D3D10_SHADER_VARIABLE_DESC* desc) = 0;

protected:
    ~ID3D10ShaderReflectionVariable() = default;
};

class ID3D10ShaderReflectionConstantBuffer {
public:
    virtual HRESULT GetDesc(D3D10_SHADER_BUFFER_DESC* desc) = 0;
    virtual ID3D10ShaderReflectionVariable* GetVariableByIndex(UINT index) = 0;
    virtual ID3D10ShaderReflectionVariable* GetVariableByName(const char* name) = 0;

protected:
    ~ID3D10ShaderReflectionConstantBuffer() = default;
};

class ID3D10ShaderReflection : public IUnknown {
public:
    virtual HRESULT GetDesc(D3D10_SHADER_DESC* desc) = 0;
    virtual ID3D10ShaderReflectionConstantBuffer* GetConstantBufferByIndex(UINT index) = 0;
    virtual ID3D10ShaderReflectionConstantBuffer* GetConstantBufferByName(const char* name) = 0;
    virtual HRESULT GetResourceBindingDesc(UINT resourceIndex, D3D10_SHADER_INPUT_BIND_DESC* desc) = 0;
    virtual HRESULT GetInputParameterDesc(UINT parameterIndex, D3D10_SIGNATURE_PARAMETER_DESC* desc) = 0;
    virtual HRESULT GetOutputParameterDesc(UINT parameterIndex, D3D10_SIGNATURE_PARAMETER_DESC* desc) = 0;
};

HRESULT D3D10ReflectShader(const void* shaderBytecode, SIZE_T bytecodeLength, ID3D10ShaderReflection** reflector);

// The stage's input signature as its own blob (for a vertex stage, what
// CreateInputLayout takes).
HRESULT D3D10GetInputSignatureBlob(const void* shaderBytecode, SIZE_T bytecodeLength, ID3D10Blob** signatureBlob);
