// The code blob's bytes: what the compiler writes, the device reads back.

#include "gpu/hlsl/shader_code.h"

#include <gtest/gtest.h>

namespace {

// Builds the one blob the tests here share. The list entries differ from one another and their
// order matters, as the tests look up entries by index. The stage is geometry, so a test that
// needs vertex code has to change it first.
ShaderCode sampleCode() {
    ShaderCode code;
    code.stage = SHADER_STAGE_GEOMETRY;
    // The last word has all 32 bits set, so a byte dropped or narrowed on the way through the blob
    // changes the comparison.
    code.spirv = {0x07230203u, 0x00010000u, 7u, 0xFFFFFFFFu};
    code.glsl = "#version 450\nvoid main() {}\n";
    code.constantBufferBindings = {{0, 14, 16}, {3, 17, 64}};
    // The first entry ends in -1 and the second in 5, so the signed sampler slot is tried on both
    // sides of zero.
    code.combinedSamplers = {{32, 2, -1}, {33, 0, 5}};
    code.inputs = {{"TEXCOORD", 1, 0, SHADER_COMPONENT_FLOAT32, 2, 1}, {"SV_POSITION", 0, 1, 3, 4, 0}};
    code.outputs = {{"COLOR", 0, 0, SHADER_COMPONENT_SINT32, 3, 16}};
    code.constantBuffers = {{"$Globals", 80, 0, {{"viewProj", 0, 64}, {"scale", 64, 4}}}, {"Empty", 16, 3, {}}};
    code.resources = {{"filter", SHADER_INPUT_SAMPLER, 0, 1}, {"Tex", SHADER_INPUT_TEXTURE, 2, 1}};
    return code;
}

// A fatal failure in a helper leaves only the helper, not the calling test. The size check has to
// be fatal all the same, because the loop indexes b with a's length.
void expectSameSignature(const std::vector<ShaderSignatureElement>& a, const std::vector<ShaderSignatureElement>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].semanticName, b[i].semanticName);
        EXPECT_EQ(a[i].semanticIndex, b[i].semanticIndex);
        EXPECT_EQ(a[i].systemValue, b[i].systemValue);
        EXPECT_EQ(a[i].componentType, b[i].componentType);
        EXPECT_EQ(a[i].componentCount, b[i].componentCount);
        EXPECT_EQ(a[i].location, b[i].location);
    }
}

TEST(ShaderCode, RoundTripsEveryField) {
    ShaderCode in = sampleCode();
    std::vector<unsigned char> bytes = serializeShaderCode(in);
    ShaderCode out;
    ASSERT_TRUE(parseShaderCode(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.stage, in.stage);
    EXPECT_EQ(out.spirv, in.spirv);
    EXPECT_EQ(out.glsl, in.glsl);
    ASSERT_EQ(out.constantBufferBindings.size(), 2u);
    // The second entry is the telling one: it comes out right only if the reader took exactly the
    // first entry's bytes before it.
    EXPECT_EQ(out.constantBufferBindings[1].slot, 3u);
    EXPECT_EQ(out.constantBufferBindings[1].glBinding, 17u);
    EXPECT_EQ(out.constantBufferBindings[1].size, 64u);
    ASSERT_EQ(out.combinedSamplers.size(), 2u);
    EXPECT_EQ(out.combinedSamplers[0].samplerSlot, -1);
    EXPECT_EQ(out.combinedSamplers[1].samplerSlot, 5);
    EXPECT_EQ(out.combinedSamplers[1].glUnit, 33u);
    expectSameSignature(out.inputs, in.inputs);
    expectSameSignature(out.outputs, in.outputs);
    ASSERT_EQ(out.constantBuffers.size(), 2u);
    EXPECT_EQ(out.constantBuffers[0].name, "$Globals");
    EXPECT_EQ(out.constantBuffers[0].size, 80u);
    ASSERT_EQ(out.constantBuffers[0].variables.size(), 2u);
    EXPECT_EQ(out.constantBuffers[0].variables[1].name, "scale");
    EXPECT_EQ(out.constantBuffers[0].variables[1].startOffset, 64u);
    EXPECT_EQ(out.constantBuffers[0].variables[1].size, 4u);
    EXPECT_EQ(out.constantBuffers[1].slot, 3u);
    EXPECT_TRUE(out.constantBuffers[1].variables.empty());
    ASSERT_EQ(out.resources.size(), 2u);
    EXPECT_EQ(out.resources[1].name, "Tex");
    EXPECT_EQ(out.resources[1].type, uint32_t(SHADER_INPUT_TEXTURE));
    EXPECT_EQ(out.resources[1].bindPoint, 2u);
}

// Every cut of a good blob, a byte too many, a foreign tag and a count far
// beyond the bytes are refused, and leave the target untouched.
TEST(ShaderCode, MalformedBlobsAreRefused) {
    std::vector<unsigned char> good = serializeShaderCode(sampleCode());
    // One target serves all the refusals below. Its marker text is checked once at the end, so a
    // partial write by any of them that reaches glsl shows there.
    ShaderCode target;
    target.glsl = "untouched";
    for (size_t n = 0; n < good.size(); n++) ASSERT_FALSE(parseShaderCode(good.data(), n, target)) << "cut at " << n;
    std::vector<unsigned char> longer = good;
    // A valid blob followed by one more byte must fail, so the parser has to end exactly at the
    // given size.
    longer.push_back(0);
    EXPECT_FALSE(parseShaderCode(longer.data(), longer.size(), target));
    std::vector<unsigned char> foreign = good;
    foreign[0] = 'X';
    EXPECT_FALSE(parseShaderCode(foreign.data(), foreign.size(), target));
    std::vector<unsigned char> hugeCount = good;
    // Four 0xFF bytes read as 4294967295 in either byte order. At 4 bytes a word that claims
    // nearly 16 GiB, so the count has to be held against the bytes left before it sizes anything.
    for (int i = 12; i < 16; i++) hugeCount[i] = 0xFF;  // the SPIR-V word count
    EXPECT_FALSE(parseShaderCode(hugeCount.data(), hugeCount.size(), target));
    EXPECT_FALSE(parseShaderCode(nullptr, 100, target));
    EXPECT_EQ(target.glsl, "untouched");
}

TEST(ShaderCode, InputSignatureFromItsOwnBlobOrAVertexCodeBlob) {
    ShaderCode vertex = sampleCode();
    vertex.stage = SHADER_STAGE_VERTEX;
    std::vector<ShaderSignatureElement> inputs;

    std::vector<unsigned char> signature = serializeInputSignature(vertex.inputs);
    ASSERT_TRUE(parseInputSignature(signature.data(), signature.size(), inputs));
    expectSameSignature(inputs, vertex.inputs);

    std::vector<unsigned char> code = serializeShaderCode(vertex);
    // Emptied so that the comparison below cannot pass on the elements left by the first parse.
    inputs.clear();
    ASSERT_TRUE(parseInputSignature(code.data(), code.size(), inputs));
    expectSameSignature(inputs, vertex.inputs);

    // A geometry stage's code blob is no vertex input signature.
    std::vector<unsigned char> geometry = serializeShaderCode(sampleCode());
    EXPECT_FALSE(parseInputSignature(geometry.data(), geometry.size(), inputs));
    for (size_t n = 0; n < signature.size(); n++)
        ASSERT_FALSE(parseInputSignature(signature.data(), n, inputs)) << "cut at " << n;
}

}  // namespace
