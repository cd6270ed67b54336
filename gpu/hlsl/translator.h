#pragma once
// The back half of the shader compiler: the SPIR-V of one HLSL stage becomes
// the contents of a code blob (gpu/hlsl/shader_code.h): reflection in Direct3D's
// terms, stage signatures, and the GLSL 4.50 for a separable program with the
// per-stage binding layout.
//
// translateShader fills `code` and returns true, or returns false with a
// one-line reason in `error` (no file or line: these faults concern the stage
// as a whole, such as two semantics that need the same interpolator). It
// catches every exception of the SPIR-V library; nothing escapes.

#include "gpu/hlsl/shader_code.h"

#include <string>
#include <vector>

// Register classes of Direct3D's bound resources (b#, t#, s#).
enum ShaderRegisterClass : uint32_t {
    REGISTER_CLASS_CONSTANT_BUFFER = 0,
    REGISTER_CLASS_TEXTURE = 1,
    REGISTER_CLASS_SAMPLER = 2,
};

// A resource as the source declares it, in declaration order. The block of
// global variables is named "$Global".
struct DeclaredResource {
    uint32_t registerClass = REGISTER_CLASS_CONSTANT_BUFFER;
    std::string name;
    int32_t explicitSlot = -1;  // the register() number, -1 without one
};

// Registers follow Direct3D's rule: a register() number is kept; the other
// resources the stage uses take the lowest free number of their class, the
// global variables' buffer first, then in declaration order. Resources the
// stage does not use get no register and are not reflected.
bool translateShader(ShaderStage stage, const std::vector<uint32_t>& spirv,
                     const std::vector<DeclaredResource>& declarations, ShaderCode& code, std::string& error);

// Splits "TEXCOORD12" into "TEXCOORD" and 12; a name without trailing digits
// has index 0. The name is upper-cased, as semantics compare without case.
void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index);

// The interpolator location (0 to 31) of a user semantic between stages, the
// same in every stage so that stages meet by semantic. Common semantics have
// places of their own; others share a few places by a hash of name and index.
int semanticLocation(const std::string& upperName, uint32_t index);
