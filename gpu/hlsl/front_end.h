#pragma once
// The compile itself, as the compile process runs it: parse, link, SPIR-V,
// translation into a code blob.

#include "gpu/hlsl/compile_request.h"

namespace hlsl {

// Compiles one request into a code blob or error messages. Exceptions of the
// front end end here, as an error result with their text.
void compileCatching(const CompileRequest& request, CompileResult& result);

}  // namespace hlsl
