#pragma once
// The stage objects on OpenGL. Each is one separable OpenGL program; the
// device puts the bound three into one program pipeline. The parsed blob
// stays with the object: its combined samplers say which texture and sampler
// slots feed which texture units, its inputs where vertex data goes.

#include "gpu/shaders.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"
#include "gpu/hlsl/shader_code.h"

// The OpenGL side shared by the three stage objects.
class GLShaderStage : public GLDeviceChild {
public:
    GLShaderStage(GLDevice* device, ShaderCode&& code, GLuint program);
    ~GLShaderStage() override;
    const ShaderCode code;
    const GLuint program;
};

class GLVertexShader final : public ID3D10VertexShader {
public:
    GLVertexShader(GLDevice* device, ShaderCode&& code, GLuint program) : stage(device, std::move(code), program) {}
    void GetDevice(ID3D10Device** out) override { stage.getDevice(out); }
    GLShaderStage stage;
};

class GLGeometryShader final : public ID3D10GeometryShader {
public:
    GLGeometryShader(GLDevice* device, ShaderCode&& code, GLuint program) : stage(device, std::move(code), program) {}
    void GetDevice(ID3D10Device** out) override { stage.getDevice(out); }
    GLShaderStage stage;
};

class GLPixelShader final : public ID3D10PixelShader {
public:
    GLPixelShader(GLDevice* device, ShaderCode&& code, GLuint program) : stage(device, std::move(code), program) {}
    void GetDevice(ID3D10Device** out) override { stage.getDevice(out); }
    GLShaderStage stage;
};

// Parses a code blob of the given stage and links its program. Fails with
// E_INVALIDARG for bytes that are not such a blob, E_FAIL when OpenGL does
// not link the program (its log goes to standard error).
HRESULT createGLVertexShader(GLDevice* device, const void* code, SIZE_T size, ID3D10VertexShader** shader);
HRESULT createGLGeometryShader(GLDevice* device, const void* code, SIZE_T size, ID3D10GeometryShader** shader);
HRESULT createGLPixelShader(GLDevice* device, const void* code, SIZE_T size, ID3D10PixelShader** shader);
