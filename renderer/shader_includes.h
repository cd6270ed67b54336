#pragma once
// The include handler of the renderer's shader compiles: #include "name" and
// #include <name> read the file `name` relative to the working folder (the
// program's own folder, where the shader files are), or `name` itself when
// it is absolute. Only regular files are read (a named pipe or a folder
// fails at once instead of blocking the compile), and none larger than the
// compiler takes as source. The compiler reports a file that cannot be read
// at its #include line, and refuses include cycles itself.

#include "gpu/shader_compiler.h"

class ShaderFileIncludes : public ID3D10Include {
public:
    HRESULT Open(D3D10_INCLUDE_TYPE includeType, const char* fileName, const void* parentData, const void** data,
                 UINT* bytes) override;
    HRESULT Close(const void* data) override;
};
