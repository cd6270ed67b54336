// Vertex formats and buffers: the layout built from the attributes, the
// failures, and the binds of streams and index buffers.

#include "tests/renderer/core/core_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Takes four inputs and uses each of them in the result, so the layout has to feed all four. The
// position it computes has no meaning, as the test only builds a format.
const char* const meshVS =
    "struct In { float3 position: Position; float3 normal: Normal; float2 uv0: TexCoord0; float2 uv1: TexCoord1; };\n"
    "float4 main(In i): SV_Position { return float4(i.position + i.normal, 1) + float4(i.uv0, i.uv1); }\n";

// Position is its only input. The input assembler fills components that the vertex data lacks, so
// attributes of one to four components can feed the float4.
const char* const plainVS = "float4 main(float4 p: Position): SV_Position { return p; }\n";
// Needs a texture coordinate besides the position, so a format with only a position does not
// satisfy it.
const char* const texturedVS =
    "struct In { float4 p: Position; float2 uv: TexCoord; };\n"
    "float4 main(In i): SV_Position { return i.p + float4(i.uv, 0, 0); }\n";
const char* const whitePS = "float4 main(): SV_Target { return float4(1, 1, 1, 1); }\n";

}  // namespace

// Offsets grow within a stream and start again at 0 in the next, while semantic indices keep
// counting across streams. The second texture coordinate is therefore index 1 even though it is
// the first element of stream 1.
TEST_F(RendererTest, AVertexFormatPacksEachStreamAndCountsSemanticsAcrossStreams) {
    ShaderID s = shader(meshVS, whitePS);
    const VertexAttribDesc attribs[] = {
        {0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 3},
        {0, ATTRIB_NORMAL, ATTRIB_FORMAT_FLOAT, 3},
        {0, ATTRIB_TEXCOORD, ATTRIB_FORMAT_FLOAT, 2},
        {1, ATTRIB_TEXCOORD, ATTRIB_FORMAT_FLOAT, 2},
    };
    VertexFormatID format = renderer->addVertexFormat(attribs, 4, s);
    ASSERT_NE(format, ID_NONE);
    // One format must lead to exactly one layout on the device. The check is fatal because
    // layouts[0] is read next.
    ASSERT_EQ(spy->layouts.size(), 1u);
    const std::vector<LayoutElement>& e = spy->layouts[0];
    ASSERT_EQ(e.size(), 4u);
    struct Expected {
        // The spelling differs from the shader's TexCoord, which is harmless because HLSL
        // semantics ignore case.
        const char* semantic;
        // The offsets are running sums of bytes: three floats of position end at 12, three of
        // normal end at 24, and two of texture coordinate bring stream 0 to 32.
        UINT index, format, slot, offset;
    } expected[] = {
        {"Position", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0},
        {"Normal", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12},
        {"Texcoord", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24},
        {"Texcoord", 1, DXGI_FORMAT_R32G32_FLOAT, 1, 0},
    };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(e[i].semantic, expected[i].semantic) << i;
        EXPECT_EQ(e[i].semanticIndex, expected[i].index) << i;
        EXPECT_EQ(e[i].format, expected[i].format) << i;
        EXPECT_EQ(e[i].slot, expected[i].slot) << i;
        EXPECT_EQ(e[i].offset, expected[i].offset) << i;
    }
    const VertexFormatRecord& record = renderer->vertexFormats[format];
    // Stream 0 holds 8 floats, 32 bytes, and stream 1 holds 2 floats, 8 bytes. The six streams
    // without attributes keep a stride of 0.
    EXPECT_THAT(record.stride, ElementsAre(32u, 8u, 0u, 0u, 0u, 0u, 0u, 0u));
}

// Each format has a single attribute, so its stride equals the size of the element: four halves
// are 4 * 2 = 8 bytes, four bytes are 4.
TEST_F(RendererTest, ElementFormatsFollowTheComponentFormatAndCount) {
    ShaderID s = shader(plainVS, whitePS);
    struct Case {
        AttributeFormat format;
        int size;
        UINT element;
        unsigned stride;
    } cases[] = {
        {ATTRIB_FORMAT_FLOAT, 1, DXGI_FORMAT_R32_FLOAT, 4},
        {ATTRIB_FORMAT_FLOAT, 4, DXGI_FORMAT_R32G32B32A32_FLOAT, 16},
        {ATTRIB_FORMAT_HALF, 2, DXGI_FORMAT_R16G16_FLOAT, 4},
        {ATTRIB_FORMAT_HALF, 4, DXGI_FORMAT_R16G16B16A16_FLOAT, 8},
        {ATTRIB_FORMAT_UBYTE, 1, DXGI_FORMAT_R8_UNORM, 1},
        {ATTRIB_FORMAT_UBYTE, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 4},
    };
    for (const Case& c : cases) {
        // Without this the layouts of earlier rows would pile up, and the check for exactly one
        // would fail from the second row on.
        spy->clear();
        VertexAttribDesc attrib = {0, ATTRIB_POSITION, c.format, c.size};
        VertexFormatID format = renderer->addVertexFormat(&attrib, 1, s);
        ASSERT_NE(format, ID_NONE) << c.format << " x " << c.size;
        ASSERT_EQ(spy->layouts.size(), 1u);
        EXPECT_EQ(spy->layouts[0][0].format, c.element) << c.format << " x " << c.size;
        EXPECT_EQ(renderer->vertexFormats[format].stride[0], c.stride);
    }
}

// DXGI has no three-component format of 16-bit floats or 8-bit normalized bytes, hence the two
// rows of size 3. The last two rows fail on the shader: one needs an input the format lacks, the
// other has no vertex stage whose inputs a layout could match.
TEST_F(RendererTest, AVertexFormatThatCannotBeBuiltIsRefusedWithAMessage) {
    ShaderID plain = shader(plainVS, whitePS);
    ShaderID textured = shader(texturedVS, whitePS);
    ShaderID pixelOnly = shader(nullptr, whitePS);
    struct Case {
        const char* what;
        // Rows that give one attribute leave the second zeroed. The count n keeps it from being
        // taken for a real one.
        VertexAttribDesc attribs[2];
        unsigned n;
        ShaderID shader;
    } cases[] = {
        {"generic attribute", {{0, ATTRIB_GENERIC, ATTRIB_FORMAT_FLOAT, 4}}, 1, plain},
        {"three halves", {{0, ATTRIB_POSITION, ATTRIB_FORMAT_HALF, 3}}, 1, plain},
        {"three bytes", {{0, ATTRIB_POSITION, ATTRIB_FORMAT_UBYTE, 3}}, 1, plain},
        {"shader input not fed", {{0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2}}, 1, textured},
        {"no vertex stage", {{0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2}}, 1, pixelOnly},
    };
    for (const Case& c : cases) {
        unsigned before = renderer->vertexFormats.count;
        // Starts as a valid id, so that ID_NONE afterwards can only come from the call.
        VertexFormatID format = 0;
        std::string messages = messagesOf([&] { format = renderer->addVertexFormat(c.attribs, c.n, c.shader); });
        EXPECT_EQ(format, ID_NONE) << c.what;
        EXPECT_NE(messages.find("Couldn't create vertex declaration"), std::string::npos) << c.what << ": " << messages;
        EXPECT_EQ(renderer->vertexFormats.count, before) << c.what;
    }
}

// A static buffer without initial data must be refused, while a dynamic one without data is
// accepted, since it can be filled later.
TEST_F(RendererTest, BuffersThatCannotBeMadeAreRefusedWithAMessage) {
    VertexBufferID vb = 0;
    std::string messages = messagesOf([&] { vb = renderer->addVertexBuffer(64, BUFFER_STATIC, nullptr); });
    EXPECT_EQ(vb, ID_NONE);
    EXPECT_NE(messages.find("Couldn't create vertex buffer"), std::string::npos) << messages;

    IndexBufferID ib = 0;
    messages = messagesOf([&] { ib = renderer->addIndexBuffer(6, 2, BUFFER_STATIC, nullptr); });
    EXPECT_EQ(ib, ID_NONE);
    EXPECT_NE(messages.find("index buffer"), std::string::npos) << messages;

    const float data[4] = {1, 2, 3, 4};
    // Ids 0 and 1 for the first two successes show that the refused buffer above took no slot.
    EXPECT_EQ(renderer->addVertexBuffer(sizeof(data), BUFFER_STATIC, data), 0);
    EXPECT_EQ(renderer->addVertexBuffer(64, BUFFER_DYNAMIC, nullptr), 1);
}

// Five binds lead to three device calls, as binding what is already bound sends nothing. A size of
// 2 bytes selects the 16-bit format, 4 bytes the 32-bit one.
TEST_F(RendererTest, IndexBuffersBindWithTheirIndexSize) {
    IndexBufferID shorts = renderer->addIndexBuffer(6, 2, BUFFER_DEFAULT, nullptr);
    IndexBufferID ints = renderer->addIndexBuffer(6, 4, BUFFER_DEFAULT, nullptr);
    renderer->bindIndexBuffer(shorts);
    renderer->bindIndexBuffer(shorts);
    renderer->bindIndexBuffer(ints);
    // ID_NONE unbinds, which the device sees as an unknown format. The repeat is dropped like any
    // other repeated bind.
    renderer->bindIndexBuffer(ID_NONE);
    renderer->bindIndexBuffer(ID_NONE);
    EXPECT_THAT(spy->indexFormats, ElementsAre(DXGI_FORMAT_R16_UINT, DXGI_FORMAT_R32_UINT, DXGI_FORMAT_UNKNOWN));
}

// The two formats differ in stride, 16 bytes for four floats and 8 for two, so the recorded stride
// tells which format was current when the stream was bound.
TEST_F(RendererTest, AStreamKeepsItsBufferAndStrideUntilTheBufferOrOffsetChanges) {
    ShaderID plain = shader(plainVS, whitePS);
    ShaderID textured = shader(texturedVS, whitePS);
    const VertexAttribDesc texAttribs[] = {{0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2},
                                           {0, ATTRIB_TEXCOORD, ATTRIB_FORMAT_FLOAT, 2}};
    const VertexAttribDesc plainAttrib = {0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2};
    VertexFormatID texFormat = renderer->addVertexFormat(texAttribs, 2, textured);
    VertexFormatID plainFormat = renderer->addVertexFormat(&plainAttrib, 1, plain);
    VertexBufferID buffer = renderer->addVertexBuffer(1024, BUFFER_DYNAMIC, nullptr);
    ASSERT_EQ(renderer->vertexFormats[texFormat].stride[0], 16u);
    ASSERT_EQ(renderer->vertexFormats[plainFormat].stride[0], 8u);
    // Borrowed from the renderer for comparison only, so it is not released here.
    ID3D10Buffer* object = renderer->vertexBuffers[buffer].vertexBuffer;

    // Every call states its whole selection anew after a reset. A bind that is skipped must
    // therefore come from what the renderer remembers of the device, not from a selection left
    // over from the last call.
    auto draw = [&](ShaderID s, VertexFormatID f, VertexBufferID b, int offset) {
        renderer->reset(RESET_ALL);
        renderer->setShader(s);
        renderer->setVertexFormat(f);
        renderer->setVertexBuffer(0, b, offset);
        renderer->apply();
    };
    draw(textured, texFormat, buffer, 0);
    draw(plain, plainFormat, buffer, 0);   // same buffer and offset: not rebound, stride stays 16
    draw(plain, plainFormat, buffer, 48);  // a new offset: rebound with the current format's stride
    draw(plain, plainFormat, ID_NONE, 0);  // unbound
    draw(plain, plainFormat, ID_NONE, 0);  // and nothing more
    // The first, third and fourth calls bind the stream. The second and fifth ask for the same
    // buffer and offset as the call before them.
    ASSERT_EQ(spy->streams.size(), 3u);
    EXPECT_EQ(spy->streams[0].buffer, object);
    EXPECT_EQ(spy->streams[0].stride, 16u);
    EXPECT_EQ(spy->streams[0].offset, 0u);
    EXPECT_EQ(spy->streams[1].buffer, object);
    EXPECT_EQ(spy->streams[1].stride, 8u);
    EXPECT_EQ(spy->streams[1].offset, 48u);
    EXPECT_EQ(spy->streams[2].buffer, nullptr);
    EXPECT_EQ(spy->streams[2].stride, 0u);
    EXPECT_EQ(spy->streams[2].offset, 0u);
    // One layout for the textured format and one for the plain format. The last three calls keep
    // the plain one, whatever happens to the buffer.
    EXPECT_EQ(count("IASetInputLayout"), 2);
}
