// The state cache: what apply sends to the device, and what it leaves out.

#include "tests/renderer/core/core_fixture.h"

#include <cstring>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Two different values for the color constant: setting red again leaves the stored bytes equal,
// while going from red to green changes them.
const vec4 red = {1, 0, 0, 1};
const vec4 green = {0, 1, 0, 1};

}  // namespace

TEST_F(RendererTest, ApplyOnAFreshRendererBindsOnlyRasterizerState0) {
    // After the reset the other groups' selections already match what a new renderer records as
    // bound, so apply has nothing to send for them. The rasterizer is the exception, because its
    // default is a real object, row 0 of the table, that has yet to be bound.
    renderer->reset(RESET_ALL);
    renderer->apply();
    EXPECT_THAT(calls(), ElementsAre("RSSetState"));
    EXPECT_THAT(spy->rasterizerStates, ElementsAre(renderer->rasterizerStates[0]));

    forget();
    renderer->apply();
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(RendererTest, ApplyTwiceWithTheSameSelectionTalksToTheDeviceOnce) {
    ShaderID s = shader(positionVS, colorTexturePS);
    TextureID t = texture();
    VertexAttribDesc position = {0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 4};
    VertexFormatID format = renderer->addVertexFormat(&position, 1, s);
    VertexBufferID buffer = renderer->addVertexBuffer(256, BUFFER_DEFAULT, nullptr);
    IndexBufferID indices = renderer->addIndexBuffer(6, 2, BUFFER_DEFAULT, nullptr);
    ASSERT_NE(format, ID_NONE);
    ASSERT_NE(buffer, ID_NONE);
    ASSERT_NE(indices, ID_NONE);
    forget();

    // The selection is rebuilt from the reset on, as a caller would do for every draw. The second
    // run therefore passes through the defaults on its way back to the same state, and stays
    // silent only if calls are decided in apply, by comparing the final selection with what is
    // bound.
    auto select = [&] {
        renderer->reset(RESET_ALL);
        renderer->setShader(s);
        renderer->setConstantBytes("color", &red, sizeof(red));
        renderer->setTexture("Base", t);
        renderer->setSamplerState("base", linearClamp);
        renderer->setVertexFormat(format);
        renderer->setVertexBuffer(0, buffer, 16);
        renderer->setIndexBuffer(indices);
        renderer->setBlendState(blendSrcAlpha);
        renderer->setDepthState(noDepthTest);
        renderer->setRasterizerState(cullBack);
        renderer->apply();
    };
    select();
    // Every group has to reach the device in the first run; otherwise the silence of the second
    // would prove nothing about that group.
    for (const char* call : {"VSSetShader", "PSSetShader", "UpdateSubresource", "PSSetShaderResources", "PSSetSamplers",
                             "IASetInputLayout", "IASetVertexBuffers", "IASetIndexBuffer", "OMSetDepthStencilState",
                             "OMSetBlendState", "RSSetState"})
        EXPECT_GE(count(call), 1) << call;

    forget();
    select();
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(RendererTest, ResetReturnsOnlyTheNamedGroupsToTheirDefaults) {
    // The flags given to reset and the calls the following apply should make, in the order it
    // makes them: depth, blend, rasterizer.
    struct Case {
        unsigned flags;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {}},
        {RESET_BLEND_STATE, {"OMSetBlendState"}},
        {RESET_DEPTH_STATE, {"OMSetDepthStencilState"}},
        {RESET_RASTERIZER_STATE, {"RSSetState"}},
        {0x8000, {}},  // a bit of no group
        {RESET_ALL, {"OMSetDepthStencilState", "OMSetBlendState", "RSSetState"}},
    };
    for (const Case& c : cases) {
        // Each pass first moves all three states off their defaults and binds them. After the
        // reset, apply sends only the groups whose selection went back: with RESET_BLEND_STATE the
        // depth and rasterizer selections still equal what is bound, so OMSetBlendState goes out
        // alone.
        renderer->setBlendState(blendSrcAlpha, 0xFFFFFFFF);
        renderer->setDepthState(noDepthWrite, 1);
        renderer->setRasterizerState(cullFront);
        renderer->apply();
        forget();

        renderer->reset(c.flags);
        renderer->apply();
        EXPECT_EQ(calls(), c.calls) << "flags " << c.flags;
        renderer->reset(RESET_ALL);
    }
}

TEST_F(RendererTest, KeepingTheShaderSkipsItsBindAndItsConstantUpload) {
    ShaderID s = shader(positionVS, colorTexturePS);
    renderer->setShader(s);
    renderer->setConstantBytes("color", &red, sizeof(red));
    renderer->apply();
    ASSERT_EQ(count("UpdateSubresource"), 2);  // one buffer in each stage

    // A change made while the shader is selected waits while it is kept...
    renderer->setConstantBytes("color", &green, sizeof(green));
    forget();
    // ID_KEEP leaves the bound shader in place, and apply then passes over its constants as well.
    // The green bytes stay pending in the record and are not lost.
    renderer->setShader(ID_KEEP);
    renderer->apply();
    EXPECT_EQ(count("UpdateSubresource"), 0);
    EXPECT_EQ(count("VSSetShader") + count("GSSetShader") + count("PSSetShader"), 0);
    EXPECT_EQ(renderer->currentShader, s);

    // ...and goes out when the shader is selected again, without a rebind.
    renderer->setShader(s);
    renderer->apply();
    // There is no forget() between the two applies, so these counts cover both. The uploads come
    // from the second one, and VSSetShader stays at zero because s was bound all along.
    EXPECT_EQ(count("UpdateSubresource"), 2);
    EXPECT_EQ(count("VSSetShader"), 0);
}

TEST_F(RendererTest, ConstantsAreUploadedOnlyWhenTheirBytesChange) {
    ShaderID s = shader(positionVS, colorTexturePS);
    const ShaderRecord& record = renderer->shaders[s];
    renderer->setShader(s);

    renderer->setConstantBytes("color", &red, sizeof(red));
    renderer->apply();
    // The one entry writes both stages' copies and uploads one buffer of each.
    ASSERT_THAT(spy->updatedResources, ElementsAre(record.vsConstantBuffers[0], record.psConstantBuffers[0]));
    // The setter writes into the record's memory copies, one for each stage that uses the name;
    // apply uploads from there.
    EXPECT_EQ(std::memcmp(record.vsConstantMem[0], &red, sizeof(red)), 0);
    EXPECT_EQ(std::memcmp(record.psConstantMem[0], &red, sizeof(red)), 0);

    forget();
    renderer->setConstantBytes("color", &red, sizeof(red));
    // The flags are already clear before apply runs. The setter compares the new bytes with the
    // stored ones and marks a buffer only on a difference, so red over red never becomes an
    // upload.
    EXPECT_FALSE(record.vsDirty[0]);
    EXPECT_FALSE(record.psDirty[0]);
    renderer->apply();
    EXPECT_EQ(count("UpdateSubresource"), 0);

    renderer->setConstantBytes("color", &green, sizeof(green));
    renderer->apply();
    // The red pass added nothing since the last forget(), so both uploads belong to green.
    EXPECT_EQ(count("UpdateSubresource"), 2);

    forget();
    renderer->setConstantBytes("noSuchName", &green, sizeof(green));
    renderer->apply();
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(RendererTest, TexturesGoOutAsOneRangeFromTheLowestToTheHighestChangedSlot) {
    ShaderID s = shader(positionVS,
                        "Texture2D a: register(t2); Texture2D b: register(t5); Texture2D c: register(t0);\n"
                        "SamplerState nearest: register(s0);\n"
                        "float4 main(float4 p: SV_Position): SV_Target {\n"
                        "    return a.Sample(nearest, p.xy) + b.Sample(nearest, p.xy) + c.Sample(nearest, p.xy);\n"
                        "}\n");
    TextureID t = texture();
    TextureID u = texture();
    // Two textures give two different views, so the change of slot 0 below can be told apart from
    // the slots that keep the first one.
    void* view = renderer->textures[t].srv;
    void* otherView = renderer->textures[u].srv;
    forget();

    renderer->setShader(s);
    renderer->setTexture("a", t);
    renderer->setTexture("b", t);
    // Committing textures directly, without apply, keeps the other groups out of the record.
    renderer->commitTextures();
    ASSERT_EQ(spy->slotRanges.size(), 1u);
    EXPECT_EQ(spy->slotRanges[0].call, SlotCall::PSShaderResources);
    // a is at slot 2 and b at slot 5, so the range starts at 2 and covers 5 - 2 + 1 = 4 slots.
    // Slots 3 and 4 lie between them with nothing selected and go out as null.
    EXPECT_EQ(spy->slotRanges[0].start, 2u);
    EXPECT_EQ(spy->slotRanges[0].count, 4u);
    EXPECT_THAT(spy->slotRanges[0].objects, ElementsAre(view, nullptr, nullptr, view));

    // Only slot 0 changes now: one call for it alone, in the pixel stage only.
    forget();
    // Slots 2 and 5 still hold what is bound, so they no longer widen the range: it starts at 0
    // and covers one slot.
    renderer->setTexture("c", u);
    renderer->commitTextures();
    ASSERT_EQ(spy->slotRanges.size(), 1u);
    EXPECT_EQ(spy->slotRanges[0].call, SlotCall::PSShaderResources);
    EXPECT_EQ(spy->slotRanges[0].start, 0u);
    EXPECT_EQ(spy->slotRanges[0].count, 1u);
    EXPECT_THAT(spy->slotRanges[0].objects, ElementsAre(otherView));

    forget();
    renderer->commitTextures();
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(RendererTest, ATextureSetWithASamplerPutsTheSamplerInTheTexturesSlotNumber) {
    ShaderID s = shader(positionVS,
                        "Texture2D tex: register(t3); SamplerState other: register(s0);\n"
                        "float4 main(float4 p: SV_Position): SV_Target { return tex.Sample(other, p.xy); }\n");
    TextureID t = texture();
    forget();
    renderer->setShader(s);
    // The optional sampler argument takes the slot of the texture's register, here 3, and not the
    // s0 at which the source declares its sampler. It reaches the sampler a shader uses only where
    // the two register numbers agree.
    renderer->setTexture("tex", t, linearClamp);
    renderer->commitSamplerStates();
    ASSERT_EQ(spy->slotRanges.size(), 1u);
    EXPECT_EQ(spy->slotRanges[0].call, SlotCall::PSSamplers);
    EXPECT_EQ(spy->slotRanges[0].start, 3u);
    EXPECT_EQ(spy->slotRanges[0].count, 1u);
    EXPECT_THAT(spy->slotRanges[0].objects, ElementsAre(renderer->samplerStates[linearClamp]));
}

TEST_F(RendererTest, NamesTheSelectedShaderLacksAreIgnored) {
    ShaderID s = shader(positionVS, colorTexturePS);
    TextureID t = texture();
    renderer->setShader(s);
    renderer->setTexture("base", t);                 // a sampler's name, not a texture's
    renderer->setSamplerState("Base", linearClamp);  // and the other way round
    renderer->setTextureSlice("missing", t, 0);
    // The whole of both arrays is searched, since a name matched in the wrong table could land in
    // any slot of any stage.
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        for (int slot = 0; slot < MAX_TEXTURE_SLOTS; slot++) {
            EXPECT_EQ(renderer->selectedTextures[stage][slot], ID_NONE);
            EXPECT_EQ(renderer->selectedSamplers[stage][slot], ID_NONE);
        }
    }
}

TEST_F(RendererTest, BindShaderChangesOnlyWhatDiffers) {
    ShaderID s = shader(positionVS, colorTexturePS);
    forget();
    renderer->bindShader(s);
    // The three stages come first, then the constant buffers of the stages that have any.
    // GSSetShader goes out although this shader has no geometry stage, which clears one left by an
    // earlier shader; with no geometry buffers there is no such call for them.
    EXPECT_THAT(calls(), ElementsAre("VSSetShader", "GSSetShader", "PSSetShader", "VSSetConstantBuffers",
                                     "PSSetConstantBuffers"));
    forget();
    renderer->bindShader(s);
    EXPECT_THAT(calls(), IsEmpty());
    // Unbinding leaves the constant buffers bound.
    renderer->bindShader(ID_NONE);
    EXPECT_THAT(calls(), ElementsAre("VSSetShader", "GSSetShader", "PSSetShader"));
}

TEST_F(RendererTest, RasterizerNoneMeansRasterizerState0) {
    // Four binds make three calls. The first goes out even for ID_NONE, because nothing is
    // recorded as bound yet; the second resolves to the same state 0 and is skipped; the last two
    // each change the state.
    renderer->bindRasterizerState(ID_NONE);
    renderer->bindRasterizerState(ID_NONE);
    renderer->bindRasterizerState(cullBack);
    renderer->bindRasterizerState(ID_NONE);
    EXPECT_THAT(spy->rasterizerStates, ElementsAre(renderer->rasterizerStates[0], renderer->rasterizerStates[cullBack],
                                                   renderer->rasterizerStates[0]));
}

TEST_F(RendererTest, BlendAndDepthRebindWhenTheStateOrItsValueChanges) {
    // Four binds make three calls: the third repeats the second and is skipped, while the fourth
    // keeps the handle but changes the second argument, which is compared along with it. Unlike
    // the rasterizer, ID_NONE here binds null and not row 0.
    renderer->bindBlendState(blendSrcAlpha, 0xFFFFFFFF);
    renderer->bindBlendState(ID_NONE, 0xFFFFFFFF);
    renderer->bindBlendState(ID_NONE, 0xFFFFFFFF);
    renderer->bindBlendState(ID_NONE, 0x1);
    EXPECT_THAT(spy->blendStates, ElementsAre(renderer->blendStates[blendSrcAlpha], nullptr, nullptr));

    forget();
    renderer->bindDepthState(noDepthTest, 0);
    renderer->bindDepthState(noDepthTest, 0);
    // Changing only the second argument, from 0 to 3, is enough for another call.
    renderer->bindDepthState(noDepthTest, 3);
    EXPECT_EQ(count("OMSetDepthStencilState"), 2);
}

TEST_F(RendererTest, AHandleIsTheTableCountBeforeTheAdd) {
    unsigned before = renderer->blendStates.count;
    BlendStateID failed = ID_NONE;
    std::string messages = messagesOf([&] { failed = renderer->addBlendState(0, 0, 0, COLOR_MASK_ALL); });
    EXPECT_EQ(failed, ID_NONE);
    EXPECT_NE(messages.find("Couldn't create blendstate"), std::string::npos) << messages;
    EXPECT_EQ(renderer->blendStates.count, before);
    // The failed add used up no row, so the next valid one gets the index that the failed one
    // would have had.
    EXPECT_EQ(renderer->addBlendState(BLEND_ONE, BLEND_ZERO, BLENDMODE_ADD, COLOR_MASK_ALL), BlendStateID(before));
}

TEST_F(RendererTest, NameBasedSettersWithoutASelectedShaderDoNothing) {
    TextureID t = texture();
    // Neither value names a row of the shader table, so the setters have to notice that before
    // they look up a name in a record.
    for (ShaderID none : {ID_NONE, ID_KEEP}) {
        renderer->reset(RESET_ALL);
        renderer->setShader(none);
        renderer->setConstantBytes("color", &red, sizeof(red));
        renderer->setTexture("Base", t, linearClamp);
        renderer->setTextureSlice("Base", t, 0);
        renderer->setSamplerState("base", linearClamp);
        // Slot 0 of the pixel stage is where Base and base would land if the names had been looked
        // up in the shader made from colorTexturePS.
        EXPECT_EQ(renderer->selectedTextures[STAGE_PIXEL][0], ID_NONE);
        EXPECT_EQ(renderer->selectedSamplers[STAGE_PIXEL][0], ID_NONE);
    }
}

TEST_F(RendererTest, BindPointsBeyondTheSlotArraysAreNotSelected) {
    ShaderID s = shader(positionVS,
                        "Texture2D far: register(t20); SamplerState farSampler: register(s15);\n"
                        "float4 main(float4 p: SV_Position): SV_Target { return far.Sample(farSampler, p.xy); }\n");
    // Reflection keeps the entry whatever its register is; the limit on slots is applied when the
    // texture is set.
    ASSERT_NE(findSlot(renderer->shaders[s].nTextures, renderer->shaders[s].textures, "far"), nullptr);
    TextureID t = texture();
    forget();
    renderer->setShader(s);
    // The texture's register is 20, so neither it nor the sampler passed along has a slot to go
    // to. The sampler seen below comes from the separate call by its own name.
    renderer->setTexture("far", t, linearClamp);
    renderer->setSamplerState("farSampler", linearClamp);
    renderer->commitTextures();
    renderer->commitSamplerStates();
    // The sampler at s15 is the last slot there is; the texture at t20 has none.
    ASSERT_EQ(spy->slotRanges.size(), 1u);
    EXPECT_EQ(spy->slotRanges[0].call, SlotCall::PSSamplers);
    EXPECT_EQ(spy->slotRanges[0].start, 15u);
}

TEST_F(RendererTest, ARasterizerBindBeforeState0ExistsBindsTheDeviceDefault) {
    // Built directly on the recorder, this renderer has no rasterizer states yet. The fallback to
    // state 0 must not read a row that does not exist, so it passes null, which Direct3D takes as
    // its default state.
    OpenRenderer bare(recorder);
    bare.apply();
    EXPECT_THAT(spy->rasterizerStates, ElementsAre(nullptr));
}
