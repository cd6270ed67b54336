// Shader compilation and reflection: the merged, name-sorted tables of a
// shader record, the failures of addShader, and removeShader.

#include "tests/renderer/core/core_fixture.h"

#include <cstring>

// Compiles small HLSL sources through the fixture's shader helper and checks the ShaderRecord that
// the returned handle indexes in renderer->shaders. Constants, textures and samplers sit in three
// separate tables whose entries carry one index per stage, with -1 or a null pointer for a stage
// that does not use the name. The later tests follow a handle through refused adds, replacement
// and removal, which empties a row but does not give its number to another shader. Effects on the
// device are read from the recorded calls, so forget() has to come before the step being measured,
// and from the device's reference count.
TEST_F(RendererTest, AConstantOfTwoStagesHasOneEntryWithBothStagesFields) {
    ShaderID s = shader(positionVS, colorTexturePS);
    const ShaderRecord& record = renderer->shaders[s];
    ASSERT_EQ(record.nConstants, 1u);
    const ConstantRecord& color = record.constants[0];
    EXPECT_STREQ(color.name, "color");
    EXPECT_EQ(color.vsBuffer, 0);
    EXPECT_EQ(color.psBuffer, 0);
    EXPECT_EQ(color.gsBuffer, -1);
    EXPECT_EQ(color.gsData, nullptr);
    // color is the first variable of buffer 0 in both stages, so its data pointers equal the start
    // of each stage's own memory copy. One set by name has to write both copies.
    EXPECT_EQ(color.vsData, record.vsConstantMem[0]);
    EXPECT_EQ(color.psData, record.psConstantMem[0]);
    EXPECT_EQ(record.nVSConstantBuffers, 1u);
    EXPECT_EQ(record.nGSConstantBuffers, 0u);
    EXPECT_EQ(record.nPSConstantBuffers, 1u);

    ASSERT_EQ(record.nTextures, 1u);
    EXPECT_STREQ(record.textures[0].name, "Base");
    EXPECT_EQ(record.textures[0].vsSlot, -1);
    EXPECT_EQ(record.textures[0].gsSlot, -1);
    EXPECT_EQ(record.textures[0].psSlot, 0);
    ASSERT_EQ(record.nSamplers, 1u);
    // The sampler's name differs from the texture's only in case and lives in its own table, so
    // "base" and "Base" never stand for each other.
    EXPECT_STREQ(record.samplers[0].name, "base");
    EXPECT_EQ(record.samplers[0].psSlot, 0);
}

TEST_F(RendererTest, TablesAreSortedByNameAndFindSlotFindsEveryEntry) {
    // Declared out of order, across two buffers, with names differing only in case.
    ShaderID s = shader(
        "cbuffer Camera: register(b1) { float4 zeta; float4 Scale; };\n"
        "float4 scale; float4 alpha; float4 mid;\n"
        "float4 main(float4 p: Position): SV_Position { return p * scale * alpha * mid * zeta * Scale; }\n",
        "Texture2D Tex: register(t1); Texture2D Albedo: register(t4); SamplerState filter: register(s2);\n"
        "float4 main(float4 p: SV_Position): SV_Target { return Tex.Sample(filter, p.xy) + Albedo.Sample(filter, "
        "p.xy); }\n");
    const ShaderRecord& record = renderer->shaders[s];
    // Byte order puts upper case first: 'S' is 0x53 and 'a' is 0x61, so Scale leads while scale
    // falls between mid and zeta. A case-insensitive sort would put the two side by side, and
    // declaration order would start with zeta.
    const char* constants[] = {"Scale", "alpha", "mid", "scale", "zeta"};  // strcmp order
    ASSERT_EQ(record.nConstants, 5u);
    for (unsigned i = 0; i < 5; i++) {
        EXPECT_STREQ(record.constants[i].name, constants[i]);
        const ConstantRecord* found = findSlot(record.nConstants, record.constants, constants[i]);
        ASSERT_NE(found, nullptr) << constants[i];
        // Comparing addresses, not only names, shows that the lookup returns the table's own entry
        // and does not mix up Scale and scale.
        EXPECT_EQ(found, &record.constants[i]);
    }
    // The variables of the second buffer point into that buffer's copy.
    const ConstantRecord* zeta = findSlot(record.nConstants, record.constants, "zeta");
    // zeta is the first variable of its buffer, so its pointer is the buffer's start.
    EXPECT_EQ(record.vsConstantMem[zeta->vsBuffer], zeta->vsData);
    const ConstantRecord* upper = findSlot(record.nConstants, record.constants, "Scale");
    EXPECT_EQ(upper->vsBuffer, zeta->vsBuffer);
    // zeta is a float4 at offset 0 and takes 16 bytes, so Scale begins at byte 16 of the same
    // copy.
    EXPECT_EQ(upper->vsData, zeta->vsData + 16);
    // Variables declared outside a cbuffer are gathered by HLSL into a global buffer of their own,
    // so scale cannot share Camera's index.
    EXPECT_NE(upper->vsBuffer, findSlot(record.nConstants, record.constants, "scale")->vsBuffer);

    ASSERT_EQ(record.nTextures, 2u);
    EXPECT_STREQ(record.textures[0].name, "Albedo");
    // The slot is the declared register, not the position in the table: Albedo is entry 0 but sits
    // at t4, Tex is entry 1 but sits at t1.
    EXPECT_EQ(record.textures[0].psSlot, 4);
    EXPECT_STREQ(record.textures[1].name, "Tex");
    EXPECT_EQ(record.textures[1].psSlot, 1);
    ASSERT_EQ(record.nSamplers, 1u);
    EXPECT_EQ(record.samplers[0].psSlot, 2);

    // The misses fall on all sides of the sorted names: "A" and "SCALE" sort before Scale, "beta"
    // between alpha and mid, "zzz" after zeta. A search that ran off either end or settled for a
    // neighbour would fail here.
    for (const char* missing : {"", "SCALE", "beta", "zzz", "A"})
        EXPECT_EQ(findSlot(record.nConstants, record.constants, missing), nullptr) << missing;
}

TEST_F(RendererTest, AShaderWithoutConstantsOrResourcesHasEmptyTables) {
    ShaderID s = shader("float4 main(float4 p: Position): SV_Position { return p; }\n",
                        "float4 main(): SV_Target { return float4(1, 0, 0, 1); }\n");
    const ShaderRecord& record = renderer->shaders[s];
    EXPECT_EQ(record.nConstants, 0u);
    EXPECT_EQ(record.nTextures, 0u);
    EXPECT_EQ(record.nSamplers, 0u);
    // With a count of zero the lookup has to return null without reading an entry.
    EXPECT_EQ(findSlot(record.nConstants, record.constants, "color"), nullptr);
    EXPECT_EQ(findSlot(record.nTextures, record.textures, "Base"), nullptr);
}

TEST_F(RendererTest, APixelOnlyShaderHasNoVertexStageNorSignature) {
    ShaderID s = shader(nullptr, "float4 color; float4 main(): SV_Target { return color; }\n");
    const ShaderRecord& record = renderer->shaders[s];
    EXPECT_EQ(record.vertexShader, nullptr);
    EXPECT_EQ(record.geometryShader, nullptr);
    EXPECT_NE(record.pixelShader, nullptr);
    // An input signature describes the inputs of a vertex shader, so a record without that stage
    // has none.
    EXPECT_EQ(record.inputSignature, nullptr);
    EXPECT_EQ(record.nVSConstantBuffers, 0u);
    ASSERT_EQ(record.nConstants, 1u);
    EXPECT_EQ(record.constants[0].vsData, nullptr);
    // The entry exists because the pixel stage reads color; its vertex fields keep the marks for
    // an unused stage.
    EXPECT_EQ(record.constants[0].vsBuffer, -1);
}

TEST_F(RendererTest, AGeometryStageMergesIntoTheVertexStagesEntries) {
    // None of the three stage sources declares V, and two of them read offset, so this text has to
    // reach the compile of every stage.
    const char* header =
        "struct V { float4 position: SV_Position; };\n"
        "float4 offset;\n";
    ShaderID s =
        shader("V main(float4 p: Position) { V v; v.position = p + offset; return v; }\n",
               "float4 main(V v): SV_Target { return v.position; }\n", header,
               "float4 grow;\n"
               "[maxvertexcount(3)] void main(triangle V input[3], inout TriangleStream<V> output) {\n"
               "    for (int i = 0; i < 3; i++) { V v = input[i]; v.position += offset * grow; output.Append(v); }\n"
               "}\n");
    const ShaderRecord& record = renderer->shaders[s];
    EXPECT_NE(record.geometryShader, nullptr);
    // offset is read by two stages but counts once, so the table holds offset and grow, not three
    // entries.
    ASSERT_EQ(record.nConstants, 2u);
    const ConstantRecord* offset = findSlot(record.nConstants, record.constants, "offset");
    const ConstantRecord* grow = findSlot(record.nConstants, record.constants, "grow");
    ASSERT_NE(offset, nullptr);
    ASSERT_NE(grow, nullptr);
    EXPECT_NE(offset->vsData, nullptr);
    EXPECT_NE(offset->gsData, nullptr);
    // The pixel source also receives the declaration of offset from the header but never reads it.
    // Being declared is not enough: only a stage that uses a constant gets a data pointer.
    EXPECT_EQ(offset->psData, nullptr);
    EXPECT_EQ(grow->vsData, nullptr);
    EXPECT_NE(grow->gsData, nullptr);
}

TEST_F(RendererTest, AShaderThatDoesNotCompileShowsTheCompilersTextAndAddsNothing) {
    // One broken source for each stage. In the last two cases the vertex source is valid, so a
    // single good stage must not be enough to earn a handle. The expected text is either the file
    // name given to addShader or the identifier the compiler did not know.
    struct Case {
        const char *vs, *gs, *ps;
        const char* expected;  // in the message
    } cases[] = {
        {"float4 main(float4 p: Position): SV_Position { return undefinedThing; }", nullptr, nullptr, "test.shd"},
        {positionVS, "[maxvertexcount(3)] void main() { nope }", colorTexturePS, "test.shd"},
        {positionVS, nullptr, "float4 main(): SV_Target { return missing; }", "missing"},
    };
    for (const Case& c : cases) {
        unsigned before = renderer->shaders.count;
        ShaderID id = 0;
        std::string messages =
            messagesOf([&] { id = renderer->addShader(c.vs, c.gs, c.ps, 0, 0, 0, nullptr, nullptr, "test.shd"); });
        EXPECT_EQ(id, ID_NONE);
        EXPECT_NE(messages.find(c.expected), std::string::npos) << messages;
        EXPECT_EQ(renderer->shaders.count, before);
    }
    // The next shader takes the place the failed ones did not.
    unsigned before = renderer->shaders.count;
    EXPECT_EQ(shader(positionVS, colorTexturePS), ShaderID(before));
}

TEST_F(RendererTest, AShaderWithNoStageIsRefusedWithoutAMessage) {
    // A header belongs to no stage by itself, so nothing is compiled and there is no compiler text
    // to show. The returned ID_NONE is the caller's only sign of the refusal.
    ShaderID id = 0;
    std::string messages = messagesOf(
        [&] { id = renderer->addShader(nullptr, nullptr, nullptr, 0, 0, 0, "float4 x;", nullptr, nullptr); });
    EXPECT_EQ(id, ID_NONE);
    EXPECT_EQ(messages, "");
}

namespace {

// Every object of the device holds a reference on it: the count of its
// references follows the objects alive.
UINT referencesOf(ID3D10Device1* device) {
    // Release returns the count after its decrement, so the pair reads the count and leaves it
    // unchanged. A single reading means little; the tests compare two.
    device->AddRef();
    return device->Release();
}

}  // namespace

// A shader file reloaded again and again, each new shader made before the
// one it replaces is removed: the device ends with as many objects as it
// began with (the table keeps one empty row per removed shader).
TEST_F(RendererTest, ReplacedShadersKeepNoDeviceObjects) {
    // Made from the same sources as the shaders being replaced and kept alive throughout, so that
    // removing a twin would show if it took this one's objects too.
    const ShaderID other = shader(positionVS, colorTexturePS);
    ShaderID current = shader(positionVS, colorTexturePS);
    const unsigned rows = renderer->shaders.count;
    // The baseline is read with two shaders alive. A reload briefly makes it three, and
    // removeShader has to bring the count back to this number.
    const UINT objects = referencesOf(device);
    for (int reload = 0; reload < 4; ++reload) {
        const ShaderID replacement = shader(positionVS, colorTexturePS);
        renderer->removeShader(current);
        current = replacement;
        EXPECT_EQ(referencesOf(device), objects) << "reload " << reload;
    }
    // Four reloads add four rows and removal gives none back, so the table grows while the
    // device's objects do not.
    EXPECT_EQ(renderer->shaders.count, rows + 4);

    renderer->removeShader(current);
    // Nothing replaces the shader this time, so the count falls below the baseline. This also
    // shows that the count does react to a release, which the equal readings in the loop could not
    // show.
    EXPECT_LT(referencesOf(device), objects) << "the stages and constant buffers are released";
    // The other shader is untouched and still draws with its names.
    renderer->reset(RESET_ALL);
    renderer->setShader(other);
    const float colour[4] = {1, 0, 0, 1};
    renderer->setConstantBytes("color", colour, sizeof colour);
    forget();
    renderer->apply();
    EXPECT_EQ(renderer->currentShader, other);
    EXPECT_EQ(count("VSSetShader"), 1);
    EXPECT_EQ(count("UpdateSubresource"), 2) << "its constant, in both stages' buffers";
}

// A removed handle binds no shader and selects no names; removing it again,
// or removing ID_NONE or a handle past the table, does nothing; the next
// shader made takes a new row, so the removed handle never reaches it.
TEST_F(RendererTest, ARemovedShaderIsUnboundAndItsHandleRefused) {
    const ShaderID removed = shader(positionVS, colorTexturePS);
    const TextureID tex = texture();
    renderer->reset(RESET_ALL);
    renderer->setShader(removed);
    renderer->apply();
    ASSERT_EQ(renderer->currentShader, removed);

    forget();
    // The bound shader is unbound by the removal itself: the counts below are read without an
    // apply in between.
    renderer->removeShader(removed);
    EXPECT_EQ(renderer->currentShader, ID_NONE);
    EXPECT_EQ(count("VSSetShader"), 1) << "the bound shader is unbound";
    EXPECT_EQ(count("PSSetShader"), 1);

    const UINT objects = referencesOf(device);
    const unsigned rows = renderer->shaders.count;
    // None of these handles names a live shader: the first is an emptied row, the last lies three
    // past the end of the table. The unchanged reference count shows that nothing is released a
    // second time.
    for (ShaderID handle : {removed, ShaderID(ID_NONE), ShaderID(rows + 3)}) renderer->removeShader(handle);
    EXPECT_EQ(referencesOf(device), objects);

    forget();
    renderer->reset(RESET_ALL);
    // The setters below use names that the shader did have before its removal. The zero counts
    // after apply show that neither its constant nor its texture slot can still be reached through
    // the old handle.
    renderer->setShader(removed);
    const float colour[4] = {1, 0, 0, 1};
    renderer->setConstantBytes("color", colour, sizeof colour);
    renderer->setTexture("Base", tex);
    renderer->apply();
    EXPECT_EQ(renderer->currentShader, ID_NONE);
    EXPECT_EQ(count("VSSetShader"), 0);
    EXPECT_EQ(count("UpdateSubresource"), 0);
    EXPECT_EQ(count("PSSetShaderResources"), 0);
    const VertexAttribDesc position = {0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 4};
    VertexFormatID format = 0;
    // A vertex format is made against the input signature of its shader. The removed one has none
    // to offer, so the add fails with a message and returns ID_NONE.
    EXPECT_NE(messagesOf([&] {
                  format = renderer->addVertexFormat(&position, 1, removed);
              }).find("Couldn't create vertex declaration"),
              std::string::npos);
    EXPECT_EQ(format, ID_NONE);

    const ShaderID next = shader(positionVS, colorTexturePS);
    EXPECT_EQ(next, ShaderID(rows)) << "a new row";
    forget();
    // No shader is bound at this point, so the refused bind changes nothing, and the single
    // VSSetShader counted at the end belongs to next.
    renderer->bindShader(removed);
    EXPECT_EQ(renderer->currentShader, ID_NONE);
    renderer->bindShader(next);
    EXPECT_EQ(renderer->currentShader, next);
    EXPECT_EQ(count("VSSetShader"), 1);
}

// The 2D drawing's own shaders are the renderer's: a caller cannot remove them.
TEST_F(RendererTest, The2DDrawingsOwnShadersAreNotRemoved) {
    const unsigned before = renderer->shaders.count;
    renderer->begin2D(0, 8, 0, 8);
    const vec2 corners[3] = {{0, 0}, {8, 0}, {0, 8}};
    // begin2D and this first draw together add exactly one shader, which is how the test learns
    // its handle: the earlier count is the index of the new row.
    renderer->drawSolid2D(PRIM_TRIANGLES, corners, 3, ID_NONE, noDepthTest, nullptr);
    ASSERT_EQ(renderer->shaders.count, before + 1);
    const ShaderID plain = ShaderID(before);
    renderer->removeShader(plain);
    EXPECT_NE(renderer->shaders[plain].pixelShader, nullptr);
    forget();
    // The same draw is repeated to show that the shader is still usable after the refused removal,
    // not merely still present in its row.
    renderer->drawSolid2D(PRIM_TRIANGLES, corners, 3, ID_NONE, noDepthTest, nullptr);
    EXPECT_EQ(count("Draw"), 1);
}
