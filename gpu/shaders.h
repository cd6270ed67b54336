#pragma once
// Stage objects: vertex, geometry and pixel shaders made from the code
// blobs of the shader compiler (gpu/shader_compiler.h).

#include "gpu/resource.h"

class ID3D10VertexShader : public ID3D10DeviceChild {};
class ID3D10GeometryShader : public ID3D10DeviceChild {};
class ID3D10PixelShader : public ID3D10DeviceChild {};
