#pragma once
// What a compiled shader stage carries from the compiler (gpu/shader_compiler.*)
// to the device (gpu/device.* and the stage objects): the contents of a code
// blob. The compiler fills a ShaderCode and serialises it into the code blob;
// CreateVertexShader / CreateGeometryShader / CreatePixelShader parse the blob
// back and never need the HLSL source again.
//
// Binding layout. Direct3D slots are per stage; OpenGL binding points are
// shared by every stage of a program pipeline. The generated GLSL therefore
// uses one range of binding points per stage, and the tables below say which
// Direct3D slot feeds each binding point:
//   uniform block of constant-buffer slot b in stage s: binding s * 14 + b
//   combined image samplers of stage s: texture units s * 16 + i, i < 16
//   (16 is what OpenGL guarantees a stage; 48 units fit the 80 it guarantees in all),
//   each recording the texture slot t and the sampler slot s that feed it.
//
// Vertex inputs carry the location the device feeds them from; stage outputs
// and inputs get their locations from their semantics, so stages meet by
// semantic, not by declaration order.

#include "host/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

enum ShaderStage : uint32_t {
    SHADER_STAGE_VERTEX = 0,
    SHADER_STAGE_GEOMETRY = 1,
    SHADER_STAGE_PIXEL = 2,
};

constexpr uint32_t SHADER_CONSTANT_BUFFER_SLOT_COUNT = 14;
constexpr uint32_t SHADER_TEXTURE_UNITS_PER_STAGE = 16;

inline uint32_t shaderUniformBlockBinding(ShaderStage stage, uint32_t slot) {
    return uint32_t(stage) * SHADER_CONSTANT_BUFFER_SLOT_COUNT + slot;
}
inline uint32_t shaderTextureUnit(ShaderStage stage, uint32_t index) {
    return uint32_t(stage) * SHADER_TEXTURE_UNITS_PER_STAGE + index;
}

// One uniform block of the generated GLSL.
struct ShaderConstantBufferBinding {
    uint32_t slot;       // Direct3D constant-buffer slot (b#)
    uint32_t glBinding;  // shaderUniformBlockBinding(stage, slot)
    uint32_t size;       // bytes, HLSL packing
};

// One combined image sampler of the generated GLSL.
struct ShaderCombinedSampler {
    uint32_t glUnit;       // shaderTextureUnit(stage, i)
    uint32_t textureSlot;  // Direct3D shader-resource slot (t#)
    int32_t samplerSlot;   // Direct3D sampler slot (s#), -1 where the texture is only read with Load
};

// Component types of signature elements (the Direct3D register component types).
enum ShaderComponentType : uint32_t {
    SHADER_COMPONENT_UNKNOWN = 0,
    SHADER_COMPONENT_UINT32 = 1,
    SHADER_COMPONENT_SINT32 = 2,
    SHADER_COMPONENT_FLOAT32 = 3,
};

// One element of a stage's input or output signature.
struct ShaderSignatureElement {
    std::string semanticName;  // upper case, index split off: "TEXCOORD" for TEXCOORD1
    uint32_t semanticIndex;    // 1 for TEXCOORD1, 0 when the name has no digits
    uint32_t systemValue;      // 0 for user semantics; non-zero for SV_ semantics (SV_Position, SV_VertexID, ...),
                               // the D3D10_NAME values of gpu/shader_reflection.h
    uint32_t componentType;    // ShaderComponentType
    uint32_t componentCount;   // 1 to 4
    uint32_t location;         // GLSL location the element is fed from / written to; unused for system values
                               // except SV_Target n, which is output location n
};

// Reflection of one constant-buffer variable (HLSL packing offsets).
struct ShaderVariableInfo {
    std::string name;
    uint32_t startOffset;
    uint32_t size;
};

struct ShaderConstantBufferInfo {
    std::string name;  // "$Globals" for the buffer of global variables
    uint32_t size;     // bytes, rounded up to 16
    uint32_t slot;     // bind point (b#)
    std::vector<ShaderVariableInfo> variables;
};

// Types of bound resources as reflection reports them.
enum ShaderInputType : uint32_t {
    SHADER_INPUT_CBUFFER = 0,
    SHADER_INPUT_TBUFFER = 1,
    SHADER_INPUT_TEXTURE = 2,
    SHADER_INPUT_SAMPLER = 3,
};

struct ShaderResourceInfo {
    std::string name;
    uint32_t type;  // ShaderInputType
    uint32_t bindPoint;
    uint32_t bindCount;
};

struct ShaderCode {
    ShaderStage stage = SHADER_STAGE_VERTEX;
    std::vector<uint32_t> spirv;
    std::string glsl;  // GLSL 4.50 for a separable program
    std::vector<ShaderConstantBufferBinding> constantBufferBindings;
    std::vector<ShaderCombinedSampler> combinedSamplers;
    std::vector<ShaderSignatureElement> inputs;
    std::vector<ShaderSignatureElement> outputs;
    // Reflection: constant buffers in bind-point order, bound resources in
    // Direct3D's order (declaration order within each class).
    std::vector<ShaderConstantBufferInfo> constantBuffers;
    std::vector<ShaderResourceInfo> resources;
};

// Serialised form, the bytes of a code blob. parseShaderCode fails (returns
// false) on any bytes that are not a well-formed code blob; it never reads past
// size.
std::vector<unsigned char> serializeShaderCode(const ShaderCode& code);
bool parseShaderCode(const void* data, size_t size, ShaderCode& code);

// Input signature blob (what D3D10GetInputSignatureBlob gives): the vertex
// stage's inputs alone. parseInputSignature accepts either such a blob or a
// whole vertex-stage code blob.
std::vector<unsigned char> serializeInputSignature(const std::vector<ShaderSignatureElement>& inputs);
bool parseInputSignature(const void* data, size_t size, std::vector<ShaderSignatureElement>& inputs);
