// The compile operation: profiles, HLSL packing, register assignment, stage
// signatures and interfaces, messages, and bad input.

#include "renderer/builtin_2d_shaders.h"
#include "tests/gpu/compiler/compile.h"

#include "gpu/shader_reflection.h"
#include "gpu/hlsl/translator.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Needs no vertex buffer: the corner comes from the bits of the vertex number. Ids 0, 1, 2 and 3
// give (0,0), (1,0), (0,1) and (1,1).
const char VERTEX_SHADER[] =
    "float4 main(uint id : SV_VertexID) : SV_Position { return float4(id & 1, id >> 1, 0, 1); }";
// Passes one triangle through unchanged. The loop appends three vertices, which is exactly what
// maxvertexcount allows.
const char GEOMETRY_SHADER[] =
    "struct V { float4 p : SV_Position; float2 t : TEXCOORD0; };\n"
    "[maxvertexcount(3)] void main(triangle V i[3], inout TriangleStream<V> s) {\n"
    "    for (int k = 0; k < 3; k++) s.Append(i[k]);\n"
    "}\n";
// Must stay an array rather than a pointer: later tests take its sizeof to get the text length,
// with or without the terminating NUL.
const char PIXEL_SHADER[] = "float4 main(float4 p : SV_Position) : SV_Target { return p; }";

// One row of the profile table: a source that is valid for the profile, and the stage that the
// code blob must then report.
struct ProfileCase {
    const char* profile;
    const char* source;
    ShaderStage stage;
};

// Value-parameterized fixture without state of its own; the rows come from the INSTANTIATE call
// that follows the test body.
class Profiles : public testing::TestWithParam<ProfileCase> {};

// Compiles one valid source per profile and checks both forms of output in the result, the SPIR-V
// words and the GLSL text.
TEST_P(Profiles, CompileToASelfContainedCodeBlob) {
    const ProfileCase& p = GetParam();
    Compiled c = compileSource(p.source, p.profile);
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    ASSERT_TRUE(c.hasCode);
    // A clean compile must leave no text at all, so even a warning on one of these small shaders
    // fails the test.
    EXPECT_EQ(c.messages, "");
    EXPECT_EQ(c.code.stage, p.stage);
    // An ASSERT rather than an EXPECT, because the next check reads word 0 and an empty vector has
    // none.
    ASSERT_FALSE(c.code.spirv.empty());
    EXPECT_EQ(c.code.spirv[0], 0x07230203u);  // SPIR-V magic
    EXPECT_NE(c.code.glsl.find("#version 450"), std::string::npos);
}

// Vertex and pixel shaders run under both 4_0 and 4_1 with the same source, so a difference
// between the two versions shows up as one failing row.
INSTANTIATE_TEST_SUITE_P(Compiler, Profiles,
                         testing::Values(ProfileCase{"vs_4_1", VERTEX_SHADER, SHADER_STAGE_VERTEX},
                                         ProfileCase{"vs_4_0", VERTEX_SHADER, SHADER_STAGE_VERTEX},
                                         ProfileCase{"gs_4_1", GEOMETRY_SHADER, SHADER_STAGE_GEOMETRY},
                                         ProfileCase{"ps_4_1", PIXEL_SHADER, SHADER_STAGE_PIXEL},
                                         ProfileCase{"ps_4_0", PIXEL_SHADER, SHADER_STAGE_PIXEL}));

// ---- constant buffers ---------------------------------------------------------

struct Layout {
    const char* name;
    // In bytes from the start of the buffer. A register is 16 bytes, so offset 28 is the fourth
    // float of the second register.
    uint32_t offset;
    // In bytes without trailing padding, so a float3 counts 12 and not 16.
    uint32_t size;
};

// Declarations, an expression that uses them, and the layout they must get. The variables are
// listed in the order reflection gives them, because the test compares them index by index.
struct PackingCase {
    const char* declarations;  // all used by the pixel shader below
    const char* use;           // an expression reading every variable as a float4
    // Whole registers: the end of the last variable rounded up to a multiple of 16. In the first
    // row arr ends at 96 + 52 = 148, which gives 160.
    uint32_t bufferSize;
    std::vector<Layout> variables;
};

// Takes its layouts from the table after the test body, so a new packing rule needs only a new
// row.
class Packing : public testing::TestWithParam<PackingCase> {};

// Wraps the declarations in a minimal pixel shader and compares the reflected layout with the row.
// Loose globals and an explicit cbuffer are checked the same way, since both must end up as
// exactly one buffer.
TEST_P(Packing, FollowsHlslRules) {
    const PackingCase& p = GetParam();
    // The expression has to read each declared variable, so that the expected layout does not
    // depend on how unused ones are treated.
    std::string source = std::string(p.declarations) + "\nfloat4 main() : SV_Target { return " + p.use + "; }";
    Compiled c = compileSource(source, "ps_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    ASSERT_EQ(c.code.constantBuffers.size(), 1u);
    const ShaderConstantBufferInfo& cb = c.code.constantBuffers[0];
    EXPECT_EQ(cb.size, p.bufferSize);
    // Stops here when the counts differ, because the loop indexes both lists with the same i.
    ASSERT_EQ(cb.variables.size(), p.variables.size());
    for (size_t i = 0; i < p.variables.size(); i++) {
        EXPECT_EQ(cb.variables[i].name, p.variables[i].name);
        EXPECT_EQ(cb.variables[i].startOffset, p.variables[i].offset) << p.variables[i].name;
        EXPECT_EQ(cb.variables[i].size, p.variables[i].size) << p.variables[i].name;
    }
    // The uniform block the device creates has the reflected size.
    ASSERT_EQ(c.code.constantBufferBindings.size(), 1u);
    // Two separate records must agree: the reflected buffer and the binding entry. If the binding
    // were smaller, the last variables would lie outside the uniform block.
    EXPECT_EQ(c.code.constantBufferBindings[0].size, p.bufferSize);
}

// In the first row b takes 4 bytes at 16, and m then skips to the next register at 32 and fills 64
// bytes up to 96. Each element of arr starts a register, but the last one occupies only its own 4
// bytes, so the size is 3 * 16 + 4 = 52.
INSTANTIATE_TEST_SUITE_P(
    Compiler, Packing,
    testing::Values(PackingCase{"cbuffer C { float4 a; float b; float4x4 m; float arr[4]; };",
                                "a + b + m[1] + arr[3]",
                                160,
                                {{"a", 0, 16}, {"b", 16, 4}, {"m", 32, 64}, {"arr", 96, 52}}},
                    // A float4 never shares a register with what comes before it.
                    PackingCase{"float b; float4 a;", "a + b", 32, {{"b", 0, 4}, {"a", 16, 16}}},
                    // Small members share a register as long as they fit in it.
                    PackingCase{"float x; float y; float2 z; float3 p; float q;",
                                "float4(x + y, z, p.x + q)",
                                32,
                                {{"x", 0, 4}, {"y", 4, 4}, {"z", 8, 8}, {"p", 16, 12}, {"q", 28, 4}}},
                    // A float3 that would cross a register boundary starts the next one.
                    PackingCase{"float2 u; float3 v;", "float4(u, v.xy)", 32, {{"u", 0, 8}, {"v", 16, 12}}},
                    PackingCase{"float4 rows[3]; float4x4 viewProj;",
                                "rows[2] + viewProj[0]",
                                112,
                                {{"rows", 0, 48}, {"viewProj", 48, 64}}}));

// Row-major packing stores a float4x3 as 4 rows of 3 floats, column-major as
// 3 columns of 4: the flag shows in the matrix's size. An explicit packing
// keyword wins over the flag.
TEST(Compiler, MatrixPackingFlagChoosesRowMajor) {
    // Only k carries a packing keyword, so m follows the flag and k must not. Both are used in
    // mul, so both are reflected.
    const char* source =
        "float4x3 m; column_major float4x3 k;\n"
        "float4 main(float4 p : SV_Position) : SV_Target { return float4(mul(p, m) + mul(p, k), 1); }";
    Compiled rowMajor = compileSource(source, "ps_4_1", D3D10_SHADER_PACK_MATRIX_ROW_MAJOR);
    Compiled columnMajor = compileSource(source, "ps_4_1", 0);
    ASSERT_EQ(rowMajor.hr, S_OK) << rowMajor.messages;
    ASSERT_EQ(columnMajor.hr, S_OK) << columnMajor.messages;
    // Both lookups must succeed before the sizes are read through the returned pointers.
    ASSERT_TRUE(findVariable(rowMajor.code, "m") && findVariable(rowMajor.code, "k"));
    // Row-major gives four registers with three floats used in the last: 3 * 16 + 12 = 60.
    // Column-major gives three full registers, 3 * 16 = 48, which is also what k has in both
    // compiles.
    EXPECT_EQ(findVariable(rowMajor.code, "m")->size, 60u);
    EXPECT_EQ(findVariable(rowMajor.code, "k")->size, 48u);
    EXPECT_EQ(findVariable(columnMajor.code, "m")->size, 48u);
    EXPECT_EQ(findVariable(columnMajor.code, "k")->size, 48u);
}

// The edge case of a name in two stages: each stage reflects "color" in its
// own first buffer, so the renderer can merge them into one record.
TEST(Compiler, SameVariableInTwoStagesIsInEachFirstBuffer) {
    // Here color is the second global, behind scaleBias, so the check below looks for the name
    // anywhere in the buffer and not at a fixed index.
    Compiled vs = compileSource(
        "float4 scaleBias; float4 color;\n"
        "float4 main(float4 p : Position, out float4 c : COLOR) : SV_Position "
        "{ c = color; return p * scaleBias; }",
        "vs_4_1");
    Compiled ps = compileSource(builtin2d::PLAIN_PIXEL, "ps_4_1");
    // Iterates over pointers so that the two results are examined in place instead of being copied
    // into the list.
    for (const Compiled* c : {&vs, &ps}) {
        ASSERT_EQ(c->hr, S_OK) << c->messages;
        ASSERT_FALSE(c->code.constantBuffers.empty());
        const ShaderConstantBufferInfo& first = c->code.constantBuffers[0];
        EXPECT_EQ(first.name, "$Globals");
        EXPECT_EQ(first.slot, 0u);
        bool hasColor = false;
        for (const ShaderVariableInfo& v : first.variables) hasColor |= v.name == "color";
        EXPECT_TRUE(hasColor);
    }
}

// ---- registers ----------------------------------------------------------------

struct Binding {
    const char* name;
    // One of the SHADER_INPUT_ values. It matters because registers are numbered separately per
    // kind: t0, s0 and b0 can all be in use together.
    uint32_t type;
    // The register number within its kind. For an array it is the first of the registers the array
    // takes.
    uint32_t bindPoint;
};

// Declarations and an expression using them, with the complete list of resources that must come
// out. The label appears in failure messages, since the rows differ only in their text.
struct RegisterCase {
    const char* label;
    const char* declarations;
    const char* use;
    std::vector<Binding> expected;  // every reflected resource, in reflection order
};

class Registers : public testing::TestWithParam<RegisterCase> {};

// Compares the whole resource list, so a missing entry, an extra one or a different order fails as
// well as a wrong number. The rows expect samplers first, then textures, then constant buffers,
// each kind by rising register.
TEST_P(Registers, KeepExplicitNumbersAndFillTheLowestFree) {
    const RegisterCase& r = GetParam();
    // The position parameter p is in scope for the row's expression, which uses p.xy as a texture
    // coordinate.
    std::string source =
        std::string(r.declarations) + "\nfloat4 main(float4 p : SV_Position) : SV_Target { return " + r.use + "; }";
    Compiled c = compileSource(source, "ps_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    ASSERT_EQ(c.code.resources.size(), r.expected.size()) << r.label;
    for (size_t i = 0; i < r.expected.size(); i++) {
        EXPECT_EQ(c.code.resources[i].name, r.expected[i].name) << r.label;
        EXPECT_EQ(c.code.resources[i].type, r.expected[i].type) << r.label << " " << r.expected[i].name;
        EXPECT_EQ(c.code.resources[i].bindPoint, r.expected[i].bindPoint) << r.label << " " << r.expected[i].name;
    }
}

// Short names that keep the table rows readable.
const uint32_t TEX = SHADER_INPUT_TEXTURE, SMP = SHADER_INPUT_SAMPLER, CB = SHADER_INPUT_CBUFFER;

// Explicit registers are reserved first, then the rest fill the free numbers in declaration order.
// With high at t2, the textures x, y and z get 0, 1 and 3. With pair[2] at t1, registers 1 and 2
// are taken, so x gets 0 and y gets 3. The first row also shows that names differing only in case,
// Base and base, are distinct resources.
INSTANTIATE_TEST_SUITE_P(
    Compiler, Registers,
    testing::Values(RegisterCase{"built-in textured 2D pixel shader",
                                 "Texture2D Base: register(t0);SamplerState base: register(s0);float4 color;",
                                 "Base.Sample(base, p.xy) * color",
                                 {{"base", SMP, 0}, {"Base", TEX, 0}, {"$Globals", CB, 0}}},
                    RegisterCase{
                        "textures and samplers with and without register",
                        "Texture2D a; Texture2D b : register(t0); SamplerState s; SamplerState r : register(s0);",
                        "a.Sample(s, p.xy) + b.Sample(r, p.xy)",
                        {{"r", SMP, 0}, {"s", SMP, 1}, {"b", TEX, 0}, {"a", TEX, 1}}},
                    RegisterCase{"declaration order, not order of use",
                                 "Texture2D first; Texture2D second; SamplerState filter;",
                                 "second.Sample(filter, p.xy) + first.Sample(filter, p.xy)",
                                 {{"filter", SMP, 0}, {"first", TEX, 0}, {"second", TEX, 1}}},
                    RegisterCase{"a gap below an explicit number is filled",
                                 "Texture2D high : register(t2); Texture2D x; Texture2D y; Texture2D z;",
                                 "high.Load(int3(0, 0, 0)) + x.Load(int3(0, 0, 0)) + y.Load(int3(0, 0, 0)) + "
                                 "z.Load(int3(0, 0, 0))",
                                 {{"x", TEX, 0}, {"y", TEX, 1}, {"high", TEX, 2}, {"z", TEX, 3}}},
                    RegisterCase{"an array takes consecutive registers",
                                 "Texture2D pair[2] : register(t1); Texture2D x; Texture2D y;",
                                 "pair[0].Load(int3(0, 0, 0)) + pair[1].Load(int3(0, 0, 0)) + x.Load(int3(0, 0, 0)) + "
                                 "y.Load(int3(0, 0, 0))",
                                 {{"x", TEX, 0}, {"pair", TEX, 1}, {"y", TEX, 3}}},
                    RegisterCase{"unused resources get no register",
                                 "Texture2D unused; Texture2D used; SamplerState idle; SamplerState busy;",
                                 "used.Sample(busy, p.xy)",
                                 {{"busy", SMP, 0}, {"used", TEX, 0}}},
                    RegisterCase{"global variables form the first constant buffer",
                                 "cbuffer Early { float4 e; }; float4 g; cbuffer Late { float4 l; };",
                                 "e + g + l",
                                 {{"$Globals", CB, 0}, {"Early", CB, 1}, {"Late", CB, 2}}},
                    RegisterCase{"an explicit constant-buffer register is kept",
                                 "cbuffer Fixed : register(b0) { float4 f; }; float4 g; cbuffer Late { float4 l; };",
                                 "f + g + l",
                                 {{"Fixed", CB, 0}, {"$Globals", CB, 1}, {"Late", CB, 2}}}));

// The buffers are declared in the opposite order of their registers, so a list in declaration
// order would fail. Slot 1 is unused, which also shows that the index in the list is not the slot:
// entry 1 has slot 2.
TEST(Compiler, ConstantBuffersComeInBindPointOrder) {
    Compiled c = compileSource(
        "cbuffer Two : register(b2) { float4 t; }; cbuffer Zero : register(b0) { float4 z; };\n"
        "float4 main() : SV_Target { return t + z; }",
        "ps_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    ASSERT_EQ(c.code.constantBuffers.size(), 2u);
    EXPECT_EQ(c.code.constantBuffers[0].name, "Zero");
    EXPECT_EQ(c.code.constantBuffers[0].slot, 0u);
    EXPECT_EQ(c.code.constantBuffers[1].name, "Two");
    EXPECT_EQ(c.code.constantBuffers[1].slot, 2u);
}

// The device binds each GLSL sampler from the texture and sampler slots
// recorded with it; a texture read only with Load has no sampler.
TEST(Compiler, CombinedSamplersRecordTheirSlots) {
    Compiled c = compileSource(
        "Texture2D a : register(t3); Texture2D b; SamplerState s : register(s2);\n"
        "float4 main(float4 p : SV_Position) : SV_Target "
        "{ return a.Sample(s, p.xy) + b.Load(int3(0, 0, 0)); }",
        "ps_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    ASSERT_EQ(c.code.combinedSamplers.size(), 2u);
    // The order of the two entries is left open. Each flag is set if one of the entries matches,
    // and both must be set at the end.
    bool sampled = false, loaded = false;
    for (size_t i = 0; i < c.code.combinedSamplers.size(); i++) {
        const ShaderCombinedSampler& s = c.code.combinedSamplers[i];
        // The unit follows from the entry's position in the list, not from the texture slot: the
        // texture at t3 still gets one of the first two pixel units.
        EXPECT_EQ(s.glUnit, shaderTextureUnit(SHADER_STAGE_PIXEL, uint32_t(i)));
        sampled |= s.textureSlot == 3 && s.samplerSlot == 2;
        // The texture b has no register and takes the lowest free slot, 0, because a holds only
        // slot 3. A sampler slot of -1 stands for a texture that is read without a sampler.
        loaded |= s.textureSlot == 0 && s.samplerSlot == -1;
    }
    EXPECT_TRUE(sampled);
    EXPECT_TRUE(loaded);
}

// Each element of a texture array gets its own unit, fed from consecutive
// texture slots; no unit is given twice.
TEST(Compiler, TextureArraysTakeConsecutiveUnits) {
    Compiled c = compileSource(
        "Texture2D t[2] : register(t1); Texture2D u; SamplerState s;\n"
        "float4 main(float4 p : SV_Position) : SV_Target "
        "{ return t[0].Sample(s, p.xy) + t[1].Sample(s, p.xy) + u.Sample(s, p.xy); }",
        "ps_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    ASSERT_EQ(c.code.combinedSamplers.size(), 3u);
    // One entry per expected unit, where 99 means that no sampler has claimed the unit yet.
    std::vector<uint32_t> slotsByUnit(3, 99);
    for (const ShaderCombinedSampler& s : c.code.combinedSamplers) {
        // The subtraction is unsigned, so a unit below the pixel stage's first one wraps to a huge
        // number and is caught by the range check, before it is used as an index.
        uint32_t i = s.glUnit - shaderTextureUnit(SHADER_STAGE_PIXEL, 0);
        ASSERT_LT(i, 3u);
        EXPECT_EQ(slotsByUnit[i], 99u) << "unit " << s.glUnit << " given twice";
        slotsByUnit[i] = s.textureSlot;
        EXPECT_EQ(s.samplerSlot, 0);
    }
    // Which unit gets which slot is left open, so the slots are sorted before the comparison. The
    // array covers slots 1 and 2, and u fills the free slot 0.
    std::vector<uint32_t> sorted = slotsByUnit;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint32_t>{0, 1, 2}));
}

// The GL binding must be a function of stage and slot. The vertex shader has an explicit slot 3
// beside the globals, and the pixel shader has the globals alone, so both the slot and the stage
// part are exercised.
TEST(Compiler, UniformBlocksUseThePerStageBindingRange) {
    Compiled c = compileSource(
        "cbuffer A : register(b3) { float4 a; }; float4 g;\n"
        "float4 main() : SV_Position { return a + g; }",
        "vs_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    ASSERT_EQ(c.code.constantBufferBindings.size(), 2u);
    // Computes the expected binding from the slot in the entry itself, so the order of the two
    // buffers does not matter.
    for (const ShaderConstantBufferBinding& b : c.code.constantBufferBindings)
        EXPECT_EQ(b.glBinding, shaderUniformBlockBinding(SHADER_STAGE_VERTEX, b.slot));
    Compiled g = compileSource("float4 g; float4 main() : SV_Target { return g; }", "ps_4_1");
    ASSERT_EQ(g.code.constantBufferBindings.size(), 1u);
    EXPECT_EQ(g.code.constantBufferBindings[0].glBinding, shaderUniformBlockBinding(SHADER_STAGE_PIXEL, 0));
}

// ---- signatures and interfaces ------------------------------------------------------

TEST(Compiler, VertexSignaturesOfThe2DFormats) {
    Compiled plain = compileSource(builtin2d::PLAIN_VERTEX, "vs_4_1");
    Compiled textured = compileSource(
        builtin2d::assemble(nullptr, builtin2d::TEXTURED_HEADER, 0, builtin2d::TEXTURED_VERTEX), "vs_4_1");
    ASSERT_EQ(plain.hr, S_OK) << plain.messages;
    ASSERT_EQ(textured.hr, S_OK) << textured.messages;

    ASSERT_EQ(plain.code.inputs.size(), 1u);
    const ShaderSignatureElement& position = plain.code.inputs[0];
    // Semantic names are reflected in upper case and without their index, whatever the spelling in
    // the shader. Lookups must therefore use that form.
    EXPECT_EQ(position.semanticName, "POSITION");
    EXPECT_EQ(position.semanticIndex, 0u);
    // Zero marks an ordinary input that is fed from a vertex buffer.
    EXPECT_EQ(position.systemValue, 0u);
    EXPECT_EQ(position.componentType, uint32_t(SHADER_COMPONENT_FLOAT32));
    EXPECT_EQ(position.componentCount, 4u);  // fed from 2 floats; z and w default to 0 and 1

    ASSERT_EQ(textured.code.inputs.size(), 2u);
    // Found by semantic rather than by index, so the test does not depend on the order of the two
    // inputs.
    const ShaderSignatureElement* p = findElement(textured.code.inputs, "POSITION", 0);
    const ShaderSignatureElement* t = findElement(textured.code.inputs, "TEXCOORD", 0);
    ASSERT_TRUE(p && t);
    EXPECT_EQ(p->componentCount, 4u);
    EXPECT_EQ(t->componentCount, 2u);
    EXPECT_EQ(t->componentType, uint32_t(SHADER_COMPONENT_FLOAT32));
    // Two inputs at one location would read the same vertex attribute.
    EXPECT_NE(p->location, t->location);
}

// Mixes a generated input with an ordinary one. The first must carry its system value and its
// unsigned type, and the second must have system value 0, with TEXCOORD1 split into the name
// TEXCOORD and the index 1.
TEST(Compiler, SystemValueInputsAreFlagged) {
    Compiled c = compileSource(
        "float4 main(uint id : SV_VertexID, float2 uv : TEXCOORD1) : SV_Position "
        "{ return float4(uv, id, 1); }",
        "vs_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    const ShaderSignatureElement* id = findElement(c.code.inputs, "SV_VERTEXID", 0);
    const ShaderSignatureElement* uv = findElement(c.code.inputs, "TEXCOORD", 1);
    ASSERT_TRUE(id && uv);
    EXPECT_EQ(id->systemValue, uint32_t(D3D10_NAME_VERTEX_ID));
    EXPECT_EQ(id->componentType, uint32_t(SHADER_COMPONENT_UINT32));
    EXPECT_EQ(uv->systemValue, 0u);
    const ShaderSignatureElement* out = findElement(c.code.outputs, "SV_POSITION", 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->systemValue, uint32_t(D3D10_NAME_POSITION));
}

// Only the digits at the very end form the index, so A1B2 becomes A1B and 2. The number
// 12345678901 does not fit in 32 bits, and the digits then stay in the name with index 0. An empty
// semantic gives an empty name and 0.
TEST(Compiler, SplitSemanticNames) {
    struct Case {
        const char* semantic;
        const char* name;
        uint32_t index;
    } cases[] = {{"TEXCOORD1", "TEXCOORD", 1},       {"Position", "POSITION", 0}, {"color12", "COLOR", 12},
                 {"SV_Target3", "SV_TARGET", 3},     {"A1B2", "A1B", 2},          {"", "", 0},
                 {"T12345678901", "T12345678901", 0}};
    for (const Case& c : cases) {
        std::string name;
        // Starts at a value that no row expects, so a call that leaves the index unwritten is
        // noticed even where the answer is 0.
        uint32_t index = 99;
        splitSemantic(c.semantic, name, index);
        EXPECT_EQ(name, c.name) << c.semantic;
        EXPECT_EQ(index, c.index) << c.semantic;
    }
}

// Stages compiled apart meet by semantic: whatever subset and order a pixel
// shader reads, each input has the location of the vertex output of the same
// semantic (compared without case).
TEST(Compiler, StagesMeetBySemantic) {
    // The spellings vary on purpose: TexCoord3 and Normal are read below as texcoord3 and NORMAL0.
    // A semantic without a number means index 0, so COLOR0 and COLOR are the same.
    Compiled vs = compileSource(
        "struct Out { float4 pos : SV_Position; float4 c : COLOR0; float2 a : TEXCOORD0;\n"
        "             float3 b : TexCoord3; float4 n : Normal; float f : FOG; };\n"
        "Out main(float4 p : POSITION) { Out o = (Out)0; o.pos = p; return o; }",
        "vs_4_1");
    ASSERT_EQ(vs.hr, S_OK) << vs.messages;
    // clang-format off
    const char* pixelShaders[] = {
        "float4 main(float3 b : TEXCOORD3) : SV_Target { return b.xyzz; }",
        "float4 main(float f : fog, float3 b : texcoord3, float4 c : COLOR) : SV_Target { return c + b.x + f; }",
        "struct In { float4 n : NORMAL0; float2 a : TEXCOORD; float4 pos : SV_Position; };\n"
        "float4 main(In i) : SV_Target { return i.n + i.a.x; }",
    };
    // clang-format on
    for (const char* source : pixelShaders) {
        Compiled ps = compileSource(source, "ps_4_1");
        ASSERT_EQ(ps.hr, S_OK) << ps.messages;
        for (const ShaderSignatureElement& in : ps.code.inputs) {
            // System values such as SV_Position are not paired by location, so only the ordinary
            // inputs are compared.
            if (in.systemValue) continue;
            const ShaderSignatureElement* out = findElement(vs.code.outputs, in.semanticName, in.semanticIndex);
            // Stops before a null pointer is read when the vertex shader has no output with this
            // semantic.
            ASSERT_TRUE(out) << in.semanticName << in.semanticIndex;
            EXPECT_EQ(in.location, out->location) << source << ": " << in.semanticName << in.semanticIndex;
        }
    }
}

// The targets are declared in reverse, so numbering by declaration order would give SV_Target1
// location 0. The different types show that each element keeps its own component type and count.
TEST(Compiler, PixelTargetsAreOutputLocations) {
    Compiled c = compileSource(
        "struct Out { float4 one : SV_Target1; uint2 zero : SV_Target0; };\n"
        "Out main() { Out o; o.one = 1; o.zero = 2; return o; }",
        "ps_4_1");
    ASSERT_EQ(c.hr, S_OK) << c.messages;
    const ShaderSignatureElement* zero = findElement(c.code.outputs, "SV_TARGET", 0);
    const ShaderSignatureElement* one = findElement(c.code.outputs, "SV_TARGET", 1);
    ASSERT_TRUE(zero && one);
    EXPECT_EQ(zero->location, 0u);
    EXPECT_EQ(one->location, 1u);
    EXPECT_EQ(zero->componentType, uint32_t(SHADER_COMPONENT_UINT32));
    EXPECT_EQ(zero->componentCount, 2u);
}

// Two uncommon semantics that hash to one interpolator cannot both be
// passed; the compile says so instead of mixing them up.
TEST(Compiler, SemanticsSharingAnInterpolatorAreRefused) {
    // Also serves as the signal to stop: both loops run only while second is still empty.
    std::string first, second;
    // Tries up to 4950 pairs of names instead of fixing one pair here, so the test follows
    // semanticLocation if its hash changes. The trailing X keeps the digits inside the name;
    // without it they would be split off as the semantic index.
    for (int i = 0; i < 100 && second.empty(); i++)
        for (int j = i + 1; j < 100 && second.empty(); j++)
            if (semanticLocation("EXTRA" + std::to_string(i) + "X", 0) ==
                semanticLocation("EXTRA" + std::to_string(j) + "X", 0)) {
                first = "EXTRA" + std::to_string(i) + "X";
                second = "EXTRA" + std::to_string(j) + "X";
            }
    // Fails when no pair collides, so that the test cannot pass without having tried a collision.
    ASSERT_FALSE(second.empty());
    Compiled c = compileSource("float4 main(out float4 a : " + first + ", out float4 b : " + second +
                                   ") : SV_Position { a = 1; b = 2; return 0; }",
                               "vs_4_1");
    EXPECT_TRUE(FAILED(c.hr));
    EXPECT_FALSE(c.hasCode);
    EXPECT_NE(c.messages.find("same interpolator"), std::string::npos) << c.messages;
}

// ---- messages -------------------------------------------------------------

// Every message line reads "file(line[,column]): error: text" or, for faults
// of the stage as a whole, "file: error: text".
bool hasMessageForm(const std::string& line) {
    size_t severity = line.find(": error: ");
    if (severity == std::string::npos) severity = line.find(": warning: ");
    // The text ": error: " has 9 characters, so for an error the 10 demands at least one character
    // of message. A severity at position 0 would mean that nothing names the source.
    if (severity == std::string::npos || severity == 0 || line.size() < severity + 10) return false;
    std::string where = line.substr(0, severity);
    size_t open = where.find('(');
    if (open == std::string::npos) return where.find(')') == std::string::npos;
    // Something must stand before the parenthesis, so a message for a stage compiled without a
    // file name still needs a name there.
    if (open == 0 || where.back() != ')') return false;
    // Cuts out what lies between the parentheses. For "a.shd(12,5)" the length is 11 and open is
    // 5, so 11 - 5 - 2 = 4 characters remain: "12,5".
    std::string numbers = where.substr(open + 1, where.size() - open - 2);
    size_t comma = numbers.find(',');
    // Refuses an empty string too, so "(2,)" and "()" are not accepted.
    auto digits = [](const std::string& d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string::npos;
    };
    return comma == std::string::npos ? digits(numbers)
                                      : digits(numbers.substr(0, comma)) && digits(numbers.substr(comma + 1));
}

// Applies the form to each line separately, so one stray or blank line among good messages is
// reported with its text.
void expectMessageForm(const std::string& messages) {
    std::istringstream lines(messages);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(hasMessageForm(line)) << line;
        count++;
    }
    // Empty text would pass the loop unchecked, so at least one line is required.
    EXPECT_GT(count, 0);
}

// A source with one fault and the place where it must be reported.
struct MessageCase {
    const char* label;
    std::string source;
    const char* profile;
    // May be null, for a stage that is compiled without a name.
    const char* fileName;
    // The rows leave the parenthesis open, as in "compress.shd(3", so the text matches whether the
    // line number is followed by ")" or by a column.
    const char* expectedLocation;  // must appear in the text
};

class Messages : public testing::TestWithParam<MessageCase> {};

// Checks where a fault is reported, and that the messages as a whole keep the agreed form. The
// wording of the fault is left open.
TEST_P(Messages, NameTheFileAndTheLine) {
    const MessageCase& m = GetParam();
    Compiled c = compileSource(m.source, m.profile, 0x808, m.fileName);
    EXPECT_TRUE(FAILED(c.hr)) << m.label;
    EXPECT_FALSE(c.hasCode);
    EXPECT_NE(c.messages.find(m.expectedLocation), std::string::npos) << m.label << ":\n" << c.messages;
    expectMessageForm(c.messages);
}

// A file whose lines 1 to 3 are the header and whose section starts on line
// 5, assembled as the renderer does, with and without extra text.
const char HEADER[] = "float4 a;\nfloat4 b;\nfloat4 c = undeclaredInHeader;\n";
// As long as HEADER but without its fault, so in the rows that use it the section holds the only
// error.
const char GOOD_HEADER[] = "float4 a;\nfloat4 b;\nfloat4 c;\n";
const char SECTION_WITH_ERROR[] = "float4 main() : SV_Target {\n    return undeclaredInSection;\n}\n";

// The number given to assemble is the count of file lines before the section. Extra text shifts
// the header, so its third line is reported as 4, but the section's numbering is set anew and
// stays at 6 with or without it. With 20 lines before the geometry section, its second line is 22.
INSTANTIATE_TEST_SUITE_P(
    Compiler, Messages,
    testing::Values(MessageCase{"header error, no extra text", builtin2d::assemble(nullptr, HEADER, 4, PIXEL_SHADER),
                                "ps_4_1", "compress.shd", "compress.shd(3"},
                    MessageCase{"header error after one line of extra text is one line later",
                                builtin2d::assemble("#define USE_LEAST_SQUARES\n", HEADER, 4, PIXEL_SHADER), "ps_4_1",
                                "compress.shd", "compress.shd(4"},
                    MessageCase{"section error at its own line in the file",
                                builtin2d::assemble("#define USE_LEAST_SQUARES\n", GOOD_HEADER, 4, SECTION_WITH_ERROR),
                                "ps_4_1", "compress.shd", "compress.shd(6"},
                    MessageCase{"geometry section error",
                                builtin2d::assemble(nullptr, nullptr, 20,
                                                    "[maxvertexcount(3)]\nvoid main(inout "
                                                    "TriangleStream<float4> s) { s.Append(nothing); }"),
                                "gs_4_1", "viewTex.shd", "viewTex.shd(22"},
                    MessageCase{"a stage compiled without a file name", "float4 main() : SV_Target {\n return q;\n}",
                                "ps_4_1", nullptr, "(2"},
                    MessageCase{"syntax error has a column", "float4 main() : SV_Target {\n  return 1 +;\n}", "ps_4_1",
                                "col.shd", "col.shd(2,"}));

// ---- bad input ----------------------------------------------------------------

struct BadInput {
    const char* label;
    // A std::string and not a pointer, because some rows contain NUL bytes and need an exact
    // length.
    std::string source;
    const char* profile;
    const char* entryPoint;
    const char* expectedText;  // part of the message
};

class BadInputs : public testing::TestWithParam<BadInput> {};

// A refusal must deliver three things together: a failing result, no code, and a message that
// starts with the file name and contains the row's text.
TEST_P(BadInputs, GiveAnErrorBlobAndNoCode) {
    const BadInput& b = GetParam();
    Compiled c = compileSource(b.source, b.profile, 0x808, "bad.shd", b.entryPoint);
    EXPECT_TRUE(FAILED(c.hr)) << b.label;
    EXPECT_FALSE(c.hasCode) << b.label;
    EXPECT_NE(c.messages.find(b.expectedText), std::string::npos) << b.label << ":\n" << c.messages;
    EXPECT_EQ(c.messages.compare(0, 7, "bad.shd"), 0) << c.messages;
}

// A fixed pseudo-random sequence, so a failure can be repeated. The multiplier is odd, so each run
// of 256 bytes holds every value once. The first NUL comes at i = 61, where 61 * 7919 + 13 =
// 483072 is a multiple of 256.
std::string binaryBytes() {
    std::string s;
    for (int i = 0; i < 4096; i++) s += char((i * 7919 + 13) & 0xFF);
    return s;
}

// Bytes from 0x80 to 0xFF only. None of them is NUL, so these reach a different refusal than
// binaryBytes does.
std::string highBitBytes() {
    std::string s;
    for (int i = 0; i < 4096; i++) s += char(0x80 | ((i * 31) & 0x7F));
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Compiler, BadInputs,
    testing::Values(
        BadInput{"empty", "", "ps_4_1", "main", "empty"},
        BadInput{"only white space", " \n\t\r\n", "ps_4_1", "main", "empty"},
        BadInput{"binary", binaryBytes(), "ps_4_1", "main", "NUL"},
        BadInput{"bytes with the high bit set", highBitBytes(), "ps_4_1", "main", "error"},
        BadInput{"a NUL inside the text", std::string("float4 main() : SV_Target {\n\0 return 1; }", 41), "ps_4_1",
                 "main", "bad.shd(2)"},
        BadInput{"longer than the limit", std::string(SHADER_SOURCE_LIMIT + 1, ' '), "ps_4_1", "main", "limit"},
        BadInput{"an undeclared entry point", PIXEL_SHADER, "ps_4_1", "psMain", "entry point 'psMain' not found"},
        BadInput{"an entry point that is not a name", PIXEL_SHADER, "ps_4_1", "1;", "entry point"},
        BadInput{"an unknown profile", PIXEL_SHADER, "ps_5_0", "main", "unknown profile"},
        BadInput{"brackets nested without end", std::string(100000, '('), "ps_4_1", "main", "nested"},
        BadInput{"an include without a handler", "#include \"other.hlsl\"\nfloat4 main() : SV_Target { return 1; }",
                 "ps_4_1", "main", "bad.shd(1"},
        BadInput{"a pixel target that is no target", "float4 main() : COLOR1 { return 1; }", "ps_4_1", "main",
                 "SV_Target"}));

TEST(Compiler, NullArgumentsAreRefused) {
    // An invalid non-null value, there only to be overwritten: the check for null below proves
    // that the output is cleared on failure. It must not be read or released.
    ID3D10Blob* code = reinterpret_cast<ID3D10Blob*>(1);
    ID3D10Blob* errors = nullptr;
    HRESULT hr = D3DX10CompileFromMemory(nullptr, 10, "x.shd", nullptr, nullptr, "main", "ps_4_1", 0, 0, nullptr, &code,
                                         &errors, nullptr);
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(code, nullptr);
    // Even a refusal of the arguments explains itself in a blob, which the caller then owns and
    // releases.
    ASSERT_NE(errors, nullptr);
    errors->Release();
    // Without a place for the code blob nothing is compiled into the void.
    hr = D3DX10CompileFromMemory(PIXEL_SHADER, sizeof PIXEL_SHADER - 1, "x.shd", nullptr, nullptr, "main", "ps_4_1", 0,
                                 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(hr, E_INVALIDARG);
}

// A length that counts the terminating NUL compiles like the text alone.
TEST(Compiler, TerminatingNulIsNotText) {
    // Passing the size explicitly makes the NUL the last character of the string. Built from the
    // pointer alone, the string would end before it.
    Compiled c = compileSource(std::string(PIXEL_SHADER, sizeof PIXEL_SHADER), "ps_4_1");
    EXPECT_EQ(c.hr, S_OK) << c.messages;
}

// A long flat expression of variables makes a syntax tree as deep as the
// expression is long (on a default 8 MB stack this one overflows it); the
// compiler builds it and is still usable afterwards.
TEST(Compiler, LongExpressionsDoNotExhaustTheStack) {
    // Each "+p" adds two characters, so 200,000 characters give about 100,000 additions, and the
    // tree becomes about that deep.
    std::string source = "float4 main(float4 p : SV_Position) : SV_Target { return p";
    while (source.size() < 200 * 1000) source += "+p";
    source += "; }";
    Compiled c = compileSource(source, "ps_4_1");
    // Prints only the start of the messages, because they could quote a very long line.
    EXPECT_EQ(c.hr, S_OK) << c.messages.substr(0, 500);
    EXPECT_TRUE(c.hasCode);
    // A small shader must still compile after the large one.
    EXPECT_EQ(compileSource(PIXEL_SHADER, "ps_4_1").hr, S_OK);
}

// Sources on which the HLSL front end itself fails, and a macro that
// doubles forty times: each ends in an error blob, and the next compile works.
TEST(Compiler, FrontEndFailuresAndRunawayMacrosEndInAnErrorBlob) {
    // A0 is "+1" and each further macro repeats the previous one twice, so A40 stands for 2^40,
    // about 1.1 million million, copies. The expansion would be a valid sum, so its size is the
    // only reason to refuse it.
    std::string bomb = "#define A0 +1\n";
    for (int i = 1; i <= 40; i++)
        bomb += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    bomb += "float4 main() : SV_Target { return 1 A40; }\n";
    // clang-format off
    struct Case {
        const char* label;
        std::string source;
        const char* profile;
        const char* expectedText;
    } cases[] = {
        {"malformed parameter array", "struct V { float4 p : SV_Position; };\n"
                                      "[maxvertexcount(3)] void main(triangle V i[3riafgleStream<V> s) {}\n",
         "gs_4_1", "failed on this source"},
        {"macro expanding without bound", bomb, "ps_4_1", "stopped"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Compiled result = compileSource(c.source, c.profile, 0x808, "bad.shd");
        EXPECT_TRUE(FAILED(result.hr)) << c.label;
        EXPECT_FALSE(result.hasCode) << c.label;
        EXPECT_NE(result.messages.find(c.expectedText), std::string::npos) << c.label << ":\n" << result.messages;
        // The colon directly behind the name means there is no line number: these faults are
        // reported for the stage as a whole.
        EXPECT_EQ(result.messages.compare(0, 9, "bad.shd: "), 0) << result.messages;
    }
    // After both failures an ordinary shader must compile again, which shows that nothing broken
    // was left behind.
    EXPECT_EQ(compileSource(PIXEL_SHADER, "ps_4_1").hr, S_OK);
}

// A macro whose #if evaluation doubles forty times: no memory to speak of,
// but processor time until the child's limit.
std::string slowPreprocessorSource() {
    // A40 doubles its operands at each step, up to 2^40 ones. The #if is what forces the
    // evaluation; a macro that is only defined costs nothing. The shader after it is valid.
    std::string source = "#define A0 1\n";
    for (int i = 1; i <= 40; i++)
        source +=
            "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + " + A" + std::to_string(i - 1) + ")\n";
    return source + "#if A40\n#endif\nfloat4 main() : SV_Target { return 1; }\n";
}

// The state letter and parent of a process from /proc ('?' when it is gone).
char processState(pid_t pid, pid_t* parent = nullptr) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself contain spaces or a closing
    // parenthesis. Searching from the end finds the true end of the name, and the state and the
    // parent's id follow it.
    size_t close = text.rfind(')');
    // A process that has gone has no such file, so the text is empty. The parent is then left
    // unwritten, and callers must test for '?' before using it.
    if (close == std::string::npos) return '?';
    std::istringstream rest(text.substr(close + 1));
    char state = '?';
    long ppid = 0;
    rest >> state >> ppid;
    if (parent) *parent = pid_t(ppid);
    return state;
}

// Scans all processes for one whose parent is the given one, and returns 0 when there is none or
// /proc cannot be opened. With several children the last one listed wins, so callers should have a
// single child at the time.
pid_t childOf(pid_t parent) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (dirent* entry = readdir(proc)) {
        // Entries that are not processes, such as "self", convert to 0 and are dropped by the test
        // for a positive id.
        pid_t pid = pid_t(std::atol(entry->d_name));
        pid_t ppid = 0;
        // The state is checked because a process can end between the directory listing and this
        // read.
        if (pid > 0 && processState(pid, &ppid) != '?' && ppid == parent) found = pid;
    }
    closedir(proc);
    return found;
}

// A caller killed while its compile runs takes the compile process with it.
TEST(Compiler, TheCompileProcessDiesWithItsCaller) {
    const std::string source = slowPreprocessorSource();
    // The compile runs in a forked copy of the test, so that a caller can be killed without ending
    // the test program.
    pid_t caller = fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        compileSource(source, "ps_4_1");
        // Leaves without exit handlers or flushing copied output buffers, so the child does not
        // act as a second test runner.
        _exit(0);
    }
    using Clock = std::chrono::steady_clock;
    pid_t compiling = 0;
    // Polls every 10 ms for at most 20 seconds, since the compile process appears only some time
    // after the fork. The slow source keeps it busy long enough to be found.
    for (auto deadline = Clock::now() + std::chrono::seconds(20); !compiling && Clock::now() < deadline;) {
        usleep(10000);
        compiling = childOf(caller);
    }
    // Done before the assertion below, which may leave the test early; the caller would otherwise
    // go on running.
    kill(caller, SIGKILL);
    int status = 0;
    // Collects the killed caller, which would otherwise stay behind as a zombie.
    waitpid(caller, &status, 0);
    ASSERT_NE(compiling, 0) << "the compile process never started";

    // Gone, or a zombie waiting for whoever adopted it.
    bool ended = false;
    // The compile process is a grandchild, so it cannot be waited for here. Its state in /proc is
    // polled instead, for up to 5 seconds, because its end follows the caller's death with some
    // delay.
    for (auto deadline = Clock::now() + std::chrono::seconds(5); !ended && Clock::now() < deadline;) {
        char state = processState(compiling);
        ended = state == '?' || state == 'Z' || state == 'X';
        if (!ended) usleep(10000);
    }
    EXPECT_TRUE(ended) << "the compile process outlived its caller";
    // Cleans up after a failure, so that the slow compile does not keep running beside the
    // remaining tests.
    if (!ended) kill(compiling, SIGKILL);
}

// Ctrl+C or Ctrl+\ in a terminal signals the whole process group, the
// compile process too. Quitting is the caller's to decide: a compile running
// then still succeeds. The signals are sent from the include handler, which
// runs while the compile process waits for its answer, with the caller's
// handling of them the default one (which the compile process inherits).
TEST(Compiler, TheTerminalsInterruptAndQuitAreLeftToTheCaller) {
    struct SignallingInclude : ID3D10Include {
        HRESULT Open(D3D10_INCLUDE_TYPE, const char*, const void*, const void** data, UINT* bytes) override {
            // The handler runs in the calling process, so the compile process is a child of the
            // current one.
            compiling = childOf(getpid());
            // Also guards the calls themselves: kill with id 0 would signal the test's own process
            // group.
            if (compiling > 0) {
                kill(compiling, SIGINT);
                kill(compiling, SIGQUIT);
            }
            *data = text;
            *bytes = UINT(std::strlen(text));
            return S_OK;
        }
        HRESULT Close(const void*) override { return S_OK; }
        const char* text = "float4 tint;\n";
        // Stays 0 when the handler was not called or found no child. The test checks this, since
        // without a signal sent a successful compile would prove nothing.
        pid_t compiling = 0;
    } include;
    struct sigaction byDefault = {}, interrupt = {}, quit = {};
    byDefault.sa_handler = SIG_DFL;
    // Set before the compile starts, because the new process inherits the handling in force at
    // that moment. The previous settings are saved and put back after the compile.
    sigaction(SIGINT, &byDefault, &interrupt);
    sigaction(SIGQUIT, &byDefault, &quit);
    Compiled c = compileSource("#include \"tint.hlsl\"\nfloat4 main() : SV_Target { return tint; }", "ps_4_1", 0x808,
                               "s.shd", "main", nullptr, &include);
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGQUIT, &quit, nullptr);
    // Checked together with the result: the signals were sent to a real process, and the compile
    // still delivered the included variable.
    EXPECT_NE(include.compiling, 0) << "the compile process was not found";
    EXPECT_EQ(c.hr, S_OK) << c.messages;
    EXPECT_NE(findVariable(c.code, "tint"), nullptr);
}

// ---- macros and includes ----------------------------------------------------

TEST(Compiler, MacrosAreDefinedBeforeTheSource) {
    // The list ends at the entry with a null name. A null definition defines the name without a
    // value, which is enough for #ifdef.
    D3D10_SHADER_MACRO defines[] = {{"USE_LEAST_SQUARES", nullptr}, {"SCALE", "2.5"}, {nullptr, nullptr}};
    // The whole entry point lies inside the #ifdef, so the same text compiles with the macro and
    // has no main without it.
    const char* source = "#ifdef USE_LEAST_SQUARES\nfloat4 main() : SV_Target { return SCALE; }\n#endif\n";
    Compiled with = compileSource(source, "ps_4_1", 0x808, "m.shd", "main", defines);
    EXPECT_EQ(with.hr, S_OK) << with.messages;
    Compiled without = compileSource(source, "ps_4_1", 0x808, "m.shd", "main");
    EXPECT_TRUE(FAILED(without.hr));

    // A name with spaces is refused as a bad argument, and the message must quote it so that the
    // caller can find the entry.
    D3D10_SHADER_MACRO badName[] = {{"NOT A NAME", "1"}, {nullptr, nullptr}};
    Compiled bad = compileSource(PIXEL_SHADER, "ps_4_1", 0x808, "m.shd", "main", badName);
    EXPECT_EQ(bad.hr, E_INVALIDARG);
    EXPECT_NE(bad.messages.find("NOT A NAME"), std::string::npos);
}

// Include files from a table, recording what the compiler asks for.
class TableInclude : public ID3D10Include {
public:
    // Hands out a pointer into the table's own string, so files must not change while a compile is
    // using it. A name not in the table fails without being recorded, so opens and closes must be
    // equal at the end.
    HRESULT Open(D3D10_INCLUDE_TYPE type, const char* fileName, const void* parentData, const void** data,
                 UINT* bytes) override {
        for (const auto& file : files)
            if (file.first == fileName) {
                *data = file.second.c_str();
                *bytes = UINT(file.second.size());
                // Keeps the parent pointer as received, so that a test can compare it with textOf
                // and see which file contained the #include.
                opens.push_back({fileName, type, parentData});
                return S_OK;
            }
        return E_FAIL;
    }
    HRESULT Close(const void*) override {
        closes++;
        return S_OK;
    }
    // Returns the same pointer that Open hands out for this name, or null for a name not in the
    // table. It serves to compare identity, not content.
    const void* textOf(const std::string& name) const {
        for (const auto& file : files)
            if (file.first == name) return file.second.c_str();
        return nullptr;
    }

    struct OpenCall {
        std::string name;
        D3D10_INCLUDE_TYPE type;
        // The data pointer of the including file, or null when the main source asks.
        const void* parent;
    };
    // A default table that tests may replace before compiling. The file common.hlsl includes
    // another one, which gives two levels, and crash.hlsl holds text on which the front end fails.
    std::vector<std::pair<std::string, std::string>> files = {
        {"common.hlsl", "#include <inner.hlsl>\nfloat4 sharedTint;\n"},
        {"inner.hlsl", "float4 innerTint;\n"},
        {"crash.hlsl",
         "struct V { float4 p : SV_Position; };\n"
         "[maxvertexcount(3)] void main(triangle V i[3riafgleStream<V> s) {}\n"},
    };
    std::vector<OpenCall> opens;
    int closes = 0;
};

TEST(Compiler, IncludesGoThroughTheHandler) {
    TableInclude include;
    // The shader uses one variable from each level, so both files must really have been merged
    // into the source.
    Compiled c = compileSource("#include \"common.hlsl\"\nfloat4 main() : SV_Target { return sharedTint + innerTint; }",
                               "ps_4_1", 0x808, "i.shd", "main", nullptr, &include);
    EXPECT_EQ(c.hr, S_OK) << c.messages;
    EXPECT_NE(findVariable(c.code, "sharedTint"), nullptr);
    EXPECT_NE(findVariable(c.code, "innerTint"), nullptr);
    // One open per file and in the order of nesting, which the indexed checks below rely on.
    ASSERT_EQ(include.opens.size(), 2u);
    EXPECT_EQ(include.opens[0].name, "common.hlsl");
    EXPECT_EQ(include.opens[0].type, D3D10_INCLUDE_LOCAL);
    EXPECT_EQ(include.opens[0].parent, nullptr);
    EXPECT_EQ(include.opens[1].name, "inner.hlsl");
    // The angle brackets in common.hlsl must arrive as the system type, while the quoted name in
    // the main source arrives as local.
    EXPECT_EQ(include.opens[1].type, D3D10_INCLUDE_SYSTEM);
    EXPECT_EQ(include.opens[1].parent, include.textOf("common.hlsl"));  // the including file's data
    EXPECT_EQ(include.closes, 2);

    Compiled missing = compileSource("#include \"missing.hlsl\"\nfloat4 main() : SV_Target { return 1; }", "ps_4_1",
                                     0x808, "i.shd", "main", nullptr, &include);
    EXPECT_TRUE(FAILED(missing.hr));
    EXPECT_NE(missing.messages.find("i.shd(1"), std::string::npos) << missing.messages;

    // An included file on which the front end fails: an error blob, and every
    // file opened is closed again.
    TableInclude crashing;
    Compiled crashed = compileSource("#include \"crash.hlsl\"\n", "gs_4_1", 0x808, "i.shd", "main", nullptr, &crashing);
    EXPECT_TRUE(FAILED(crashed.hr));
    EXPECT_FALSE(crashed.messages.empty());
    EXPECT_EQ(crashing.opens.size(), 1u);
    // The one file was open when the front end failed, and it must still be closed exactly once.
    EXPECT_EQ(crashing.closes, 1);
}

// A file that includes itself, directly or through another, is refused at
// the #include that closes the cycle, after a handful of opens; so is
// nesting beyond the limit (here through names that differ each time).
TEST(Compiler, IncludeCyclesAreRefusedAtTheIncludeLine) {
    struct Case {
        const char* what;
        // The first entry is the file that the main source includes; the others are reached from
        // it.
        std::vector<std::pair<std::string, std::string>> files;
        const char* expectedAt;  // the #include line that is refused, as "file(line)"
        const char* expectedText;
    };
    // A chain of 40 files in which each includes the next, so no name repeats and only the depth
    // can stop it. The file d0 is at depth 1 and d31 at depth 32, so the #include in d31 is the
    // one refused.
    std::vector<std::pair<std::string, std::string>> deep;
    for (int i = 0; i < 40; i++)
        deep.push_back({"d" + std::to_string(i) + ".hlsl", "#include \"d" + std::to_string(i + 1) + ".hlsl\"\n"});
    // clang-format off
    const Case cases[] = {
        {"a file including itself", {{"a.hlsl", "float4 tint;\n#include \"a.hlsl\"\n"}}, "a.hlsl(2)", "include cycle"},
        {"two files including each other",
         {{"a.hlsl", "#include \"b.hlsl\"\n"}, {"b.hlsl", "float4 tint;\n\n#include <a.hlsl>\n"}},
         "b.hlsl(3)",
         "include cycle (c.shd -> a.hlsl -> b.hlsl -> a.hlsl)"},
        {"the main file included again", {{"a.hlsl", "#include \"c.shd\"\n"}, {"c.shd", ""}}, "a.hlsl(1)", "include cycle"},
        {"nesting without end", deep, "d31.hlsl(1)", "more than 32 deep"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A new handler per case, with its table replaced before the compile so that the default
        // files play no part.
        TableInclude include;
        include.files = c.files;
        Compiled compiled =
            compileSource("#include \"" + c.files[0].first + "\"\nfloat4 main() : SV_Target { return 1; }", "ps_4_1",
                          0x808, "c.shd", "main", nullptr, &include);
        EXPECT_TRUE(FAILED(compiled.hr)) << c.what;
        // The location is joined directly to the severity, which pins the exact line and demands
        // that no column is given.
        EXPECT_NE(compiled.messages.find(std::string(c.expectedAt) + ": error: "), std::string::npos)
            << c.what << "\n"
            << compiled.messages;
        EXPECT_NE(compiled.messages.find(c.expectedText), std::string::npos) << c.what << "\n" << compiled.messages;
        // Bounds the work: a cycle must be noticed from the chain of names, not by opening files
        // until something else runs out.
        EXPECT_LE(include.opens.size(), 40u) << c.what;
        // Refused compiles have to close what they opened as well, including the files still open
        // around the refused #include.
        EXPECT_EQ(include.closes, int(include.opens.size())) << c.what;
    }
}

}  // namespace
