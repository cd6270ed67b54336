// The reflection objects and the input signature blob over compiled code.

#include "renderer/builtin_2d_shaders.h"
#include "tests/gpu/compiler/compile.h"

#include "gpu/shader_reflection.h"

#include <gtest/gtest.h>

namespace {

// Compiles a source and reflects the resulting blob, holding one reference to the reflection until
// the end of the scope. Nothing is checked here: the tests look at compiled.hr and at the pointer
// themselves.
struct Reflected {
    Compiled compiled;
    ID3D10ShaderReflection* reflection = nullptr;
    explicit Reflected(const std::string& source, const char* profile) : compiled(compileSource(source, profile)) {
        // Runs after the member initializer has filled compiled, whose blob it reads.
        D3D10ReflectShader(compiled.blob.data(), compiled.blob.size(), &reflection);
    }
    ~Reflected() {
        if (reflection) reflection->Release();
    }
};

// The loose global color goes into a buffer of its own named $Globals, beside Camera. The input
// semantic ID3 is there to be split into a name and an index.
const char SHADER[] =
    "cbuffer Camera : register(b1) { float4x4 viewProj; float scale; };\n"
    "float4 color;\n"
    "Texture2D Tex; SamplerState filter;\n"
    "float4 main(float4 p : SV_Position, float2 uv : TexCoord, nointerpolation uint id : ID3) : SV_Target {\n"
    "    return mul(viewProj, p) * scale * color + Tex.Sample(filter, uv) + id;\n"
    "}\n";

TEST(Reflection, DescribesBuffersVariablesAndResources) {
    Reflected r(SHADER, "ps_4_1");
    ASSERT_EQ(r.compiled.hr, S_OK) << r.compiled.messages;
    ASSERT_NE(r.reflection, nullptr);

    D3D10_SHADER_DESC desc;
    ASSERT_EQ(r.reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.Version, 0xFFFF0041u);
    EXPECT_EQ(desc.ConstantBuffers, 2u);
    // The sampler, the texture and the two constant buffers each take one entry.
    EXPECT_EQ(desc.BoundResources, 4u);
    // SV_Position counts as an input parameter along with TexCoord and ID3.
    EXPECT_EQ(desc.InputParameters, 3u);
    EXPECT_EQ(desc.OutputParameters, 1u);

    D3D10_SHADER_BUFFER_DESC globals, camera;
    // $Globals is expected at index 0 although the source declares Camera first.
    ASSERT_EQ(r.reflection->GetConstantBufferByIndex(0)->GetDesc(&globals), S_OK);
    ASSERT_EQ(r.reflection->GetConstantBufferByIndex(1)->GetDesc(&camera), S_OK);
    EXPECT_STREQ(globals.Name, "$Globals");
    EXPECT_EQ(globals.Size, 16u);
    EXPECT_EQ(globals.Variables, 1u);
    EXPECT_STREQ(camera.Name, "Camera");
    // The 64-byte matrix and the 4-byte float end at 68, rounded up to whole 16-byte registers
    // gives 80.
    EXPECT_EQ(camera.Size, 80u);
    EXPECT_EQ(camera.Variables, 2u);

    D3D10_SHADER_VARIABLE_DESC v;
    // This lookup goes by name and then index, the next one by index and then name, so both routes
    // are tried on the same buffer.
    ASSERT_EQ(r.reflection->GetConstantBufferByName("Camera")->GetVariableByIndex(1)->GetDesc(&v), S_OK);
    EXPECT_STREQ(v.Name, "scale");
    EXPECT_EQ(v.StartOffset, 64u);
    EXPECT_EQ(v.Size, 4u);
    ASSERT_EQ(r.reflection->GetConstantBufferByIndex(1)->GetVariableByName("viewProj")->GetDesc(&v), S_OK);
    EXPECT_EQ(v.StartOffset, 0u);
    EXPECT_EQ(v.Size, 64u);

    // The table order is part of the expectation: sampler, texture, then the buffers. Camera has
    // bind point 1 from its register(b1), while the others get 0 without asking.
    struct Expected {
        const char* name;
        D3D10_SHADER_INPUT_TYPE type;
        UINT bindPoint;
    } expected[] = {{"filter", D3D10_SIT_SAMPLER, 0},
                    {"Tex", D3D10_SIT_TEXTURE, 0},
                    {"$Globals", D3D10_SIT_CBUFFER, 0},
                    {"Camera", D3D10_SIT_CBUFFER, 1}};
    for (UINT i = 0; i < 4; i++) {
        D3D10_SHADER_INPUT_BIND_DESC bind;
        ASSERT_EQ(r.reflection->GetResourceBindingDesc(i, &bind), S_OK);
        EXPECT_STREQ(bind.Name, expected[i].name);
        EXPECT_EQ(bind.Type, expected[i].type);
        EXPECT_EQ(bind.BindPoint, expected[i].bindPoint);
        EXPECT_EQ(bind.BindCount, 1u);
    }

    D3D10_SIGNATURE_PARAMETER_DESC parameter;
    // The parameter is searched by semantic, so its position is left open. The flag makes the test
    // fail when the loop never meets it.
    bool sawId = false;
    for (UINT i = 0; i < desc.InputParameters; i++) {
        ASSERT_EQ(r.reflection->GetInputParameterDesc(i, &parameter), S_OK);
        if (std::string(parameter.SemanticName) == "ID") {
            sawId = true;
            EXPECT_EQ(parameter.SemanticIndex, 3u);
            EXPECT_EQ(parameter.ComponentType, D3D10_REGISTER_COMPONENT_UINT32);
            // A scalar uses only the x component, so one bit is set; the float4 output below sets
            // all four.
            EXPECT_EQ(parameter.Mask, 0x1);
        }
    }
    EXPECT_TRUE(sawId);
    ASSERT_EQ(r.reflection->GetOutputParameterDesc(0, &parameter), S_OK);
    EXPECT_EQ(parameter.SystemValueType, D3D10_NAME_TARGET);
    EXPECT_EQ(parameter.Mask, 0xF);
}

// Lookups that find nothing give objects that say so, never null pointers.
TEST(Reflection, MissingEntriesFailWithoutNullObjects) {
    // The expectations below need this built-in shader to have at most one constant buffer with
    // one variable, one bound resource and no inputs. Adding to it would turn some of these misses
    // into hits.
    Reflected r(builtin2d::PLAIN_PIXEL, "ps_4_1");
    ASSERT_NE(r.reflection, nullptr);
    D3D10_SHADER_BUFFER_DESC buffer;
    D3D10_SHADER_VARIABLE_DESC variable;
    D3D10_SHADER_INPUT_BIND_DESC bind;
    D3D10_SIGNATURE_PARAMETER_DESC parameter;
    EXPECT_EQ(r.reflection->GetConstantBufferByIndex(1)->GetDesc(&buffer), E_FAIL);
    EXPECT_EQ(r.reflection->GetConstantBufferByName("Nope")->GetDesc(&buffer), E_FAIL);
    EXPECT_EQ(r.reflection->GetConstantBufferByName(nullptr)->GetDesc(&buffer), E_FAIL);
    // Even a variable looked up in a missing buffer is an object that can be called; the failure
    // appears only in its GetDesc.
    EXPECT_EQ(r.reflection->GetConstantBufferByIndex(7)->GetVariableByIndex(0)->GetDesc(&variable), E_FAIL);
    EXPECT_EQ(r.reflection->GetConstantBufferByIndex(0)->GetVariableByIndex(1)->GetDesc(&variable), E_FAIL);
    EXPECT_EQ(r.reflection->GetConstantBufferByIndex(0)->GetVariableByName("Color")->GetDesc(&variable), E_FAIL);
    // Calls that fill a description straight from the reflection report a bad index as
    // E_INVALIDARG, unlike the E_FAIL of the placeholder objects above.
    EXPECT_EQ(r.reflection->GetResourceBindingDesc(1, &bind), E_INVALIDARG);
    EXPECT_EQ(r.reflection->GetInputParameterDesc(0, &parameter), E_INVALIDARG);
    EXPECT_EQ(r.reflection->GetDesc(nullptr), E_INVALIDARG);
}

// A shader without constants or resources reflects empty tables.
TEST(Reflection, ShaderWithoutResources) {
    // The position input and the target output belong to the signatures, not to the resources, and
    // without a loose global there is no $Globals buffer either.
    Reflected r("float4 main(float4 p : SV_Position) : SV_Target { return p; }", "ps_4_1");
    ASSERT_NE(r.reflection, nullptr);
    D3D10_SHADER_DESC desc;
    ASSERT_EQ(r.reflection->GetDesc(&desc), S_OK);
    EXPECT_EQ(desc.ConstantBuffers, 0u);
    EXPECT_EQ(desc.BoundResources, 0u);
}

TEST(Reflection, BadBytesAreRefused) {
    const char junk[] = "not a code blob at all";
    // The pointer starts as a non-null dummy that is never dereferenced, so the null check after
    // the call proves that a failure clears the output.
    ID3D10ShaderReflection* reflection = reinterpret_cast<ID3D10ShaderReflection*>(1);
    EXPECT_EQ(D3D10ReflectShader(junk, sizeof junk, &reflection), E_INVALIDARG);
    EXPECT_EQ(reflection, nullptr);
    // No data at all, and then no place for the result, must be refused in the same way.
    EXPECT_EQ(D3D10ReflectShader(nullptr, 0, &reflection), E_INVALIDARG);
    EXPECT_EQ(D3D10ReflectShader(junk, sizeof junk, nullptr), E_INVALIDARG);
    ID3D10Blob* signature = reinterpret_cast<ID3D10Blob*>(1);
    EXPECT_EQ(D3D10GetInputSignatureBlob(junk, sizeof junk, &signature), E_INVALIDARG);
    EXPECT_EQ(signature, nullptr);
}

// Extracts the input signature from the compiled blob, parses it back and compares it with what
// the compiler reported, element by element and in order.
TEST(Reflection, InputSignatureBlobOfTheTexturedVertexStage) {
    Compiled vs = compileSource(builtin2d::assemble(nullptr, builtin2d::TEXTURED_HEADER, 0, builtin2d::TEXTURED_VERTEX),
                                "vs_4_1");
    ASSERT_EQ(vs.hr, S_OK) << vs.messages;
    ID3D10Blob* signature = nullptr;
    ASSERT_EQ(D3D10GetInputSignatureBlob(vs.blob.data(), vs.blob.size(), &signature), S_OK);
    ASSERT_NE(signature, nullptr);
    std::vector<ShaderSignatureElement> inputs;
    // A failed parse does not end the test here, so the Release below is still reached.
    EXPECT_TRUE(parseInputSignature(signature->GetBufferPointer(), signature->GetBufferSize(), inputs));
    signature->Release();
    // Equal sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(inputs.size(), vs.code.inputs.size());
    for (size_t i = 0; i < inputs.size(); i++) {
        EXPECT_EQ(inputs[i].semanticName, vs.code.inputs[i].semanticName);
        EXPECT_EQ(inputs[i].location, vs.code.inputs[i].location);
        EXPECT_EQ(inputs[i].componentCount, vs.code.inputs[i].componentCount);
    }
}

}  // namespace
