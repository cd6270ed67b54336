#pragma once
// One compile as the entry point has checked and prepared it, and what comes
// back from it: the records the compiler's parts (compiler.cpp,
// front_end.*, child_process.*, includes.*) hand each other.

#include "gpu/hlsl/shader_code.h"
#include "gpu/shader_compiler.h"

#ifndef ENABLE_HLSL
#define ENABLE_HLSL  // declares the front end's HLSL settings
#endif
#include <glslang/Public/ShaderLang.h>

#include <string>
#include <vector>

namespace hlsl {

struct CompileRequest {
    std::string source;
    std::string fileName;
    std::string preamble;  // macros and the matrix packing pragma
    std::string entryPoint;
    EShLanguage language = EShLangVertex;
    ShaderStage stage = SHADER_STAGE_VERTEX;
    ID3D10Include* include = nullptr;
    int includeSocket = -1;  // in the child, the socket to the parent's include handler
};

struct CompileResult {
    HRESULT hr = E_FAIL;
    std::vector<unsigned char> code;
    std::string messages;  // errors on failure, warnings on success
};

}  // namespace hlsl
