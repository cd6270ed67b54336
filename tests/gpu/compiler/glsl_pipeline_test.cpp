// The generated GLSL on the OpenGL driver: each stage links as a separable
// program, stages compiled apart meet by semantic in a program pipeline,
// uniform blocks sit at the per-stage binding points, the row-major flag
// transforms as Direct3D does, and SV_Position follows Direct3D's upper-left
// convention under the device's clip control.

#include "renderer/builtin_2d_shaders.h"
#include "tests/gpu/compiler/compile.h"

#include <SDL2/SDL.h>
// This has to stand before the include of glcorearb.h, which declares the entry points as callable
// functions only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <gtest/gtest.h>

#include <array>

namespace {

// One hidden window and one context serve all tests of the suite, while the linked programs belong
// to a single test. Context state such as the viewport, the uniform buffer bindings and the clip
// control therefore outlives a test, so a test must set what it depends on and put back what would
// disturb the others.
class GlslPipeline : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failing ASSERT leaves this function at once, so the teardown may find the window, the
        // context or both still null.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The attributes must be set before the window is created. Version 4.5 core provides the
        // glCreate* and glNamed* calls and glClipControl that the tests use.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        window = SDL_CreateWindow("glsl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        // The context goes before the window it was created for. The null checks cover a setup
        // that stopped halfway.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }
    void TearDown() override {
        for (GLuint p : programs) glDeleteProgram(p);
        programs.clear();
    }

    // A separable program from a code blob's GLSL; 0 with the log on failure.
    GLuint program(const Compiled& c, std::string& log) {
        // Indexed by the stage number of the compiled code, so the order here must match the
        // values of that enumeration.
        static const GLenum types[] = {GL_VERTEX_SHADER, GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER};
        const char* text = c.code.glsl.c_str();
        // Compiles and links the text as a separable program in one call. Compile errors also end
        // up in the program's info log, so the program log is the only one that has to be read.
        GLuint p = glCreateShaderProgramv(types[c.code.stage], 1, &text);
        GLint linked = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &linked);
        if (!linked) {
            char buffer[4096] = {0};
            glGetProgramInfoLog(p, sizeof buffer, nullptr, buffer);
            log = buffer;
            glDeleteProgram(p);
            return 0;
        }
        // Only linked programs are kept for TearDown; a failed one has already been deleted above.
        programs.push_back(p);
        return p;
    }

    // EXPECT is used because ASSERT needs a function that returns void. A failure is recorded and
    // 0 comes back, so a caller that goes on to draw must check the program first.
    GLuint compileAndLink(const std::string& source, const char* profile) {
        Compiled c = compileSource(source, profile);
        EXPECT_EQ(c.hr, S_OK) << c.messages;
        std::string log;
        GLuint p = program(c, log);
        EXPECT_NE(p, 0u) << log << "\n" << c.code.glsl;
        return p;
    }

    // Draws one triangle covering a 4 x 4 RGBA32F target with the two
    // programs and returns its texels, first row in memory first.
    std::array<float, 64> draw(GLuint vertexProgram, GLuint pixelProgram) {
        GLuint pipeline, texture, framebuffer, vertexArray;
        glCreateProgramPipelines(1, &pipeline);
        // The two programs were linked without knowledge of each other and meet only here. A
        // disagreement between their interfaces would show in the drawn values, not in a link
        // status.
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertexProgram);
        glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, pixelProgram);
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        // A float format stores results unclamped, so values such as 33 or -0.25 can be read back
        // as the shader wrote them.
        glTextureStorage2D(texture, 1, GL_RGBA32F, 4, 4);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
        // The core profile refuses to draw without a vertex array object, even though the vertex
        // shaders use no attributes.
        glCreateVertexArrays(1, &vertexArray);

        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, 4, 4);
        glBindProgramPipeline(pipeline);
        glBindVertexArray(vertexArray);
        // The callers' vertex shaders build the corners from the vertex index: 0, 1 and 2 give uv
        // (0, 0), (2, 0) and (0, 2), hence clip positions (-1, -1), (3, -1) and (-1, 3). That
        // triangle contains the whole viewport.
        glDrawArrays(GL_TRIANGLES, 0, 3);

        std::array<float, 64> texels{};
        // 4 x 4 texels of 4 floats make 64 values; component k of a texel is at (row * 4 + column)
        // * 4 + k.
        glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, sizeof texels, texels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        glDeleteProgramPipelines(1, &pipeline);
        // Errors stay recorded until they are asked for, so this also catches one raised by the
        // caller's buffer or binding calls before the draw.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return texels;
    }

    static SDL_Window* window;
    static SDL_GLContext context;
    std::vector<GLuint> programs;
};

SDL_Window* GlslPipeline::window = nullptr;
SDL_GLContext GlslPipeline::context = nullptr;

// Nothing is drawn here; a case passes when it compiles and links. The inline sources add a
// geometry stage, structs and matrices in a constant buffer, texture arrays and integer render
// target output. Failures are not fatal, so the remaining cases still run.
TEST_F(GlslPipeline, EveryStageLinksAsASeparableProgram) {
    // clang-format off
    struct Case {
        std::string source;
        const char* profile;
    } cases[] = {
        {builtin2d::PLAIN_VERTEX, "vs_4_1"},
        {builtin2d::PLAIN_PIXEL, "ps_4_1"},
        {builtin2d::assemble(nullptr, builtin2d::TEXTURED_HEADER, 0, builtin2d::TEXTURED_VERTEX), "vs_4_1"},
        {builtin2d::assemble(nullptr, builtin2d::TEXTURED_HEADER, 0, builtin2d::TEXTURED_PIXEL), "ps_4_1"},
        {"struct V { float4 p : SV_Position; float2 t : TEXCOORD0; };\n"
         "[maxvertexcount(4)] void main(point V i[1], inout TriangleStream<V> s) {\n"
         "    for (int k = 0; k < 4; k++) { V v = i[0]; v.p.x += k; s.Append(v); }\n"
         "}\n",
         "gs_4_1"},
        {"struct Light { float3 direction; float intensity; float2 range; };\n"
         "cbuffer Scene { Light lights[3]; int count; uint mask; bool enabled; float4x3 skew; float3x4 wide; "
         "column_major float2x3 small; };\n"
         "float4 main(float4 p : SV_Position) : SV_Target {\n"
         "    float4 c = 0;\n"
         "    for (int i = 0; i < count; i++) c.xyz += lights[i].direction * lights[i].intensity * lights[i].range.x;\n"
         "    return enabled ? c + mask + mul(p, skew).xyzz + mul(wide, p).xyzz + mul(small, p.xyz).xyxy : 0;\n"
         "}\n",
         "ps_4_1"},
        {"Texture2D t[2] : register(t1); Texture2D u; SamplerState s;\n"
         "float4 main(float4 p : SV_Position) : SV_Target "
         "{ return t[0].Sample(s, p.xy) + t[1].Sample(s, p.xy) + u.Sample(s, p.xy); }",
         "ps_4_1"},
        {"Texture2D Tex; uint2 main(float4 p : SV_Position) : SV_Target {\n"
         "    float4 c = Tex.Load(int3(p.xy * 4, 0));\n"
         "    return uint2(c.r * 31, c.g * 63);\n"
         "}\n",
         "ps_4_1"},
    };
    // clang-format on
    for (const Case& c : cases) compileAndLink(c.source, c.profile);
}

// The vertex stage writes four semantics and a matrix product; two pixel
// stages read different subsets in different orders. Each must see the
// values of its own semantics, and the matrix, stored row by row as the
// renderer copies a mat4, must transform (1, 2, 3, 1) by its rows.
TEST_F(GlslPipeline, StagesMeetBySemanticAndMatricesAreRowMajor) {
    GLuint vs = compileAndLink(
        "cbuffer Transform : register(b1) { float4x4 m; };\n"
        "float4 tint;\n"
        "struct Out { float4 pos : SV_Position; float4 a : COLOR0; float4 b : TEXCOORD3; float4 c : FOG; "
        "float4 d : TEXCOORD0; };\n"
        "Out main(uint id : SV_VertexID) {\n"
        "    Out o;\n"
        "    float2 uv = float2((id << 1) & 2, id & 2);\n"
        "    o.pos = float4(uv * 2 - 1, 0, 1);\n"
        "    o.a = tint;\n"
        "    o.b = mul(m, float4(1, 2, 3, 1));\n"
        "    o.c = float4(5, 6, 7, 8);\n"
        "    o.d = float4(-1, -2, -3, -4);\n"
        "    return o;\n"
        "}\n",
        "vs_4_1");
    GLuint readsMatrix =
        compileAndLink("float4 main(float4 c : FOG, float4 b : TEXCOORD3) : SV_Target { return b; }", "ps_4_1");
    // The inputs are declared in another order than the vertex outputs and spelled differently:
    // case does not matter in a semantic, and COLOR or Fog without a number means index 0.
    GLuint readsOthers = compileAndLink(
        "float4 main(float4 d : texcoord0, float4 a : COLOR, float4 c : Fog) : SV_Target { return c + a * 10 + d; }",
        "ps_4_1");
    ASSERT_TRUE(vs && readsMatrix && readsOthers);

    const float rows[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};  // translation (10, 20, 30)
    const float tint[4] = {0.5f, 0.25f, 0.125f, 2};
    GLuint buffers[2];
    glCreateBuffers(2, buffers);
    glNamedBufferData(buffers[0], sizeof tint, tint, GL_STATIC_DRAW);
    glNamedBufferData(buffers[1], sizeof rows, rows, GL_STATIC_DRAW);
    // The loose global tint is expected in slot 0, while Transform asks for slot 1 with
    // register(b1).
    glBindBufferBase(GL_UNIFORM_BUFFER, shaderUniformBlockBinding(SHADER_STAGE_VERTEX, 0), buffers[0]);
    glBindBufferBase(GL_UNIFORM_BUFFER, shaderUniformBlockBinding(SHADER_STAGE_VERTEX, 1), buffers[1]);

    std::array<float, 64> matrixTexels = draw(vs, readsMatrix);
    std::array<float, 64> otherTexels = draw(vs, readsOthers);
    glDeleteBuffers(2, buffers);

    // Each row is multiplied with (1, 2, 3, 1): the first gives 1 + 10 = 11. Read as columns, the
    // same data would give (1, 2, 3, 141).
    const float transformed[4] = {11, 22, 33, 1};
    // This is c + a * 10 + d per component, for example 5 + 0.5 * 10 - 1 = 9 for the first.
    const float others[4] = {5 + 5 - 1, 6 + 2.5f - 2, 7 + 1.25f - 3, 8 + 20 - 4};
    // All three corners output the same values, so interpolation changes nothing and every texel
    // must match.
    for (int texel = 0; texel < 16; texel++)
        for (int k = 0; k < 4; k++) {
            EXPECT_FLOAT_EQ(matrixTexels[texel * 4 + k], transformed[k]) << "texel " << texel << " component " << k;
            EXPECT_FLOAT_EQ(otherTexels[texel * 4 + k], others[k]) << "texel " << texel << " component " << k;
        }
}

// The renderer writes each constant at its reflected offset; the shader must
// read it from there. A buffer with every kind of placement: small members
// sharing registers, a float3 moved to the next register, an array, a
// row-major matrix, and members after both.
TEST_F(GlslPipeline, ConstantsAreReadFromTheirReflectedOffsets) {
    // By Direct3D's packing rules a is at byte 0, b at 4, c at 16, d at 28, arr at 32, e at 68
    // behind the last array element, m at 80, f at 124 and g at 128.
    const char* declarations =
        "float a; float2 b; float3 c; float d; float arr[3]; float e; float3x3 m; float f; float4 g;\n";
    // clang-format off
    struct Case {
        const char* expression;
        // These are the values the put calls below store for the members named in the expression;
        // m[1][2], for instance, is 20 + 3 * 1 + 2 = 25.
        float expected[4];
    } cases[] = {
        {"float4(a, b, d)", {1, 2, 3, 7}},
        {"float4(c, e)", {4, 5, 6, 11}},
        {"float4(arr[0], arr[1], arr[2], f)", {8, 9, 10, 40}},
        {"float4(m[0][1], m[1][2], m[2][0], m[2][2])", {21, 25, 26, 28}},
        {"g", {41, 42, 43, 44}},
    };
    // clang-format on
    GLuint vs = compileAndLink(
        "float4 main(uint id : SV_VertexID) : SV_Position {\n"
        "    return float4(float2((id << 1) & 2, id & 2) * 2 - 1, 0, 1);\n"
        "}\n",
        "vs_4_1");
    ASSERT_NE(vs, 0u);
    for (const Case& c : cases) {
        std::string source = std::string(declarations) + "float4 main() : SV_Target { return " + c.expression + "; }";
        Compiled ps = compileSource(source, "ps_4_1");
        ASSERT_EQ(ps.hr, S_OK) << ps.messages;
        ASSERT_EQ(ps.code.constantBuffers.size(), 1u);
        const ShaderConstantBufferInfo& cb = ps.code.constantBuffers[0];
        // The fill of -1 is a value no case expects, so a shader that reads padding or a place
        // nobody wrote fails the comparison.
        std::vector<float> bytes(cb.size / 4, -1.0f);
        // Stores one float at a byte offset within the named variable. The ASSERT leaves only the
        // lambda, not the test, and a name absent from the reflection writes nothing.
        auto put = [&](const char* name, uint32_t byteOffset, float value) {
            for (const ShaderVariableInfo& v : cb.variables)
                if (v.name == name) {
                    ASSERT_LT(byteOffset, v.size) << name;
                    // Offsets are in bytes and the vector holds floats: a variable at 16 with
                    // byteOffset 4 lands in element 5.
                    bytes[(v.startOffset + byteOffset) / 4] = value;
                }
        };
        put("a", 0, 1);
        put("b", 0, 2), put("b", 4, 3);
        put("c", 0, 4), put("c", 4, 5), put("c", 8, 6);
        put("d", 0, 7);
        for (int i = 0; i < 3; i++) put("arr", 16 * i, 8.0f + i);  // each element starts a register
        put("e", 0, 11);
        // Rows start 16 bytes apart although each holds only 12 bytes of data, so m[2][0] is at
        // byte 32 of the matrix.
        for (int row = 0; row < 3; row++)
            for (int column = 0; column < 3; column++) put("m", 16 * row + 4 * column, 20.0f + 3 * row + column);
        put("f", 0, 40);
        for (int i = 0; i < 4; i++) put("g", 4 * i, 41.0f + i);

        std::string log;
        GLuint pixel = program(ps, log);
        ASSERT_NE(pixel, 0u) << log;
        GLuint buffer;
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, GLsizeiptr(cb.size), bytes.data(), GL_STATIC_DRAW);
        // The binding point comes from the compiled code's own table, not from a slot number
        // assumed here.
        glBindBufferBase(GL_UNIFORM_BUFFER, ps.code.constantBufferBindings[0].glBinding, buffer);
        std::array<float, 64> texels = draw(vs, pixel);
        glDeleteBuffers(1, &buffer);
        // One texel is enough, since the colour depends on constants alone.
        for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(texels[k], c.expected[k]) << c.expression << " component " << k;
    }
}

// With the device's clip control, the first row in memory is the one where
// SV_Position.y is 0.5, clip-space y = +1 lands there, and depth runs 0 to 1.
TEST_F(GlslPipeline, PixelPositionFollowsTheUpperLeftConvention) {
    // The copy of the clip position travels as an ordinary interpolated value, so the pixel stage
    // can compare it with the SV_Position it receives.
    GLuint vs = compileAndLink(
        "struct Out { float4 pos : SV_Position; float2 clip : TEXCOORD0; };\n"
        "Out main(uint id : SV_VertexID) {\n"
        "    Out o;\n"
        "    float2 uv = float2((id << 1) & 2, id & 2);\n"
        "    o.pos = float4(uv * 2 - 1, 0.25, 1);\n"
        "    o.clip = o.pos.xy;\n"
        "    return o;\n"
        "}\n",
        "vs_4_1");
    GLuint ps = compileAndLink(
        "float4 main(float4 p : SV_Position, float2 clip : TEXCOORD0) : SV_Target "
        "{ return float4(p.x, p.y, p.z, clip.y); }",
        "ps_4_1");
    ASSERT_TRUE(vs && ps);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    std::array<float, 64> texels = draw(vs, ps);
    // These are OpenGL's defaults. They are restored before any check because the context is
    // shared with the other tests.
    glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++) {
            // For row 2, column 1 the texel starts at float 36 and must hold x 1.5, y 2.5 and clip
            // y 1 - 2.5 / 2 = -0.25.
            const float* t = &texels[(row * 4 + column) * 4];
            EXPECT_FLOAT_EQ(t[0], column + 0.5f);
            EXPECT_FLOAT_EQ(t[1], row + 0.5f);
            // Depth passes through unchanged with the zero-to-one range; the default range would
            // turn 0.25 into 0.625.
            EXPECT_FLOAT_EQ(t[2], 0.25f);
            // Clip y falls from +1 at the top (first row in memory) to -1.
            EXPECT_NEAR(t[3], 1 - (row + 0.5f) / 2, 1e-5) << "row " << row;
        }
}

}  // namespace
