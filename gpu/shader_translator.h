#pragma once
// The back half of the shader compiler: the SPIR-V of one HLSL stage becomes
// the contents of a code blob (gpu/shader_code.h): reflection in Direct3D's
// terms, stage signatures, and the GLSL 4.50 for a separable program with the
// per-stage binding layout.
//
// translateShader fills `code` and returns true, or returns false with a
// one-line reason in `error` (no file or line: these faults concern the stage
// as a whole, such as two semantics that need the same interpolator). It
// catches every exception of the SPIR-V library; nothing escapes.

#include "gpu/shader_code.h"

#include <string>
#include <vector>

bool translateShader(ShaderStage stage, const std::vector<uint32_t>& spirv, ShaderCode& code, std::string& error);

// Splits "TEXCOORD12" into "TEXCOORD" and 12; a name without trailing digits
// has index 0. The name is upper-cased, as semantics compare without case.
void splitSemantic(const std::string& semantic, std::string& name, uint32_t& index);

// The interpolator location of a user semantic between stages, the same in
// every stage so that stages meet by semantic; -1 for names that have none.
int semanticLocation(const std::string& upperName, uint32_t index);
