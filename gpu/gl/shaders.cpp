/*
 * Makes shader stage objects from compiled code blobs. The three creation functions share
 * createStage, which parses the blob, checks that it is for the expected stage, links its GLSL
 * with linkProgram and hands both code and program to the new object. GLShaderStage then owns the
 * program and deletes it after the device has forgotten it.
 */
#include "gpu/gl/shaders.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/device.h"

#include <cstdio>
#include <vector>

namespace {

// Links the stage's GLSL as a separable program; 0 on failure.
GLuint linkProgram(GLenum type, const std::string& glsl) {
    takeGLError();
    const char* text = glsl.c_str();
    GLuint program = glCreateShaderProgramv(type, 1, &text);
    GLint linked = 0;
    // A program of 0 leaves `linked` at 0, so both kinds of failure take the path below; only a
    // real program has a log to read and needs deleting.
    if (program) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (program) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            // At least one zero byte, so that an empty log still prints as a string.
            std::vector<char> log(size_t(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
            std::fprintf(stderr, "shader program does not link:\n%s\n", log.data());
            glDeleteProgram(program);
        }
        // Clears what the failed attempt raised, so that a later error check does not blame
        // another call.
        takeGLError();
        return 0;
    }
    return program;
}

template <class Object, class Interface>
HRESULT createStage(GLDevice* device, ShaderStage stage, GLenum type, const void* bytes, SIZE_T size, Interface** out) {
    if (out) *out = nullptr;
    const char* op = stage == SHADER_STAGE_VERTEX     ? "CreateVertexShader"
                     : stage == SHADER_STAGE_GEOMETRY ? "CreateGeometryShader"
                                                      : "CreatePixelShader";
    if (!bytes || size == 0) return refuse(op, "no code");
    ShaderCode code;
    if (!parseShaderCode(bytes, size, code)) return refuse(op, "the bytes are not a code blob of the shader compiler");
    if (code.stage != stage) return refuse(op, "the code blob is of another stage");
    // With a null `out` the blob is checked but not linked, so S_FALSE does not promise that
    // OpenGL accepts the GLSL.
    if (!out) return S_FALSE;
    // Must come before the object is made, since that moves `code` away.
    GLuint program = linkProgram(type, code.glsl);
    if (!program) return E_FAIL;
    *out = new Object(device, std::move(code), program);
    return S_OK;
}

}  // namespace

GLShaderStage::GLShaderStage(GLDevice* device, ShaderCode&& shaderCode, GLuint linked)
    : GLDeviceChild(device), code(std::move(shaderCode)), program(linked) {}

GLShaderStage::~GLShaderStage() {
    // Goes first: it makes the context current for the deletion and takes the program out of the
    // pipeline object.
    device()->forgetShader(this);
    glDeleteProgram(program);
}

HRESULT createGLVertexShader(GLDevice* device, const void* code, SIZE_T size, ID3D10VertexShader** out) {
    return createStage<GLVertexShader>(device, SHADER_STAGE_VERTEX, GL_VERTEX_SHADER, code, size, out);
}
HRESULT createGLGeometryShader(GLDevice* device, const void* code, SIZE_T size, ID3D10GeometryShader** out) {
    return createStage<GLGeometryShader>(device, SHADER_STAGE_GEOMETRY, GL_GEOMETRY_SHADER, code, size, out);
}
HRESULT createGLPixelShader(GLDevice* device, const void* code, SIZE_T size, ID3D10PixelShader** out) {
    return createStage<GLPixelShader>(device, SHADER_STAGE_PIXEL, GL_FRAGMENT_SHADER, code, size, out);
}
