// Pipeline states: the descriptions made from the parameters, and the
// failures.

#include "tests/renderer/core/core_fixture.h"

#include "gpu/states.h"

#include <functional>

// Each row goes through addSamplerState() and is then read back with GetDesc() from the created
// state object, so the checks see what the device holds and not merely what was asked of it.
TEST_F(RendererTest, SamplerStatesMapFilterAnisotropyLevelsAndComparison) {
    struct Case {
        Filter filter;
        unsigned maxAniso;
        int compareFunc;
        // Anisotropy is kept only for the two anisotropic filters: the FILTER_NEAREST row asks for
        // 16 and expects 1, while FILTER_BILINEAR_ANISOTROPIC asks for 8 and gets 8.
        UINT expectedFilter, expectedAniso;
        // FILTER_NEAREST and FILTER_LINEAR expect a MaxLOD of 0, which holds sampling to the
        // largest mip level. The filters that use mipmaps expect the largest float, which sets no
        // limit.
        float expectedMaxLOD;
    } cases[] = {
        {FILTER_NEAREST, 16, 0, D3D10_FILTER_MIN_MAG_MIP_POINT, 1, 0.0f},
        {FILTER_LINEAR, 16, 0, D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, 1, 0.0f},
        {FILTER_BILINEAR, 16, 0, D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, 1, D3D10_FLOAT32_MAX},
        {FILTER_TRILINEAR, 16, 0, D3D10_FILTER_MIN_MAG_MIP_LINEAR, 1, D3D10_FLOAT32_MAX},
        {FILTER_BILINEAR_ANISOTROPIC, 8, 0, D3D10_FILTER_ANISOTROPIC, 8, D3D10_FLOAT32_MAX},
        {FILTER_TRILINEAR_ANISOTROPIC, 16, 0, D3D10_FILTER_ANISOTROPIC, 16, D3D10_FLOAT32_MAX},
        {FILTER_LINEAR, 16, COMPARE_LEQUAL, D3D10_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SamplerStateID id = renderer->addSamplerState(c.filter, ADDRESS_WRAP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0.5f,
                                                      c.maxAniso, c.compareFunc);
        // The id indexes samplerStates just below, so a failed add has to end the test here.
        ASSERT_NE(id, ID_NONE) << c.filter;
        D3D10_SAMPLER_DESC desc;
        renderer->samplerStates[id]->GetDesc(&desc);
        EXPECT_EQ(desc.Filter, c.expectedFilter) << c.filter;
        EXPECT_EQ(desc.MaxAnisotropy, c.expectedAniso) << c.filter;
        EXPECT_EQ(desc.MaxLOD, c.expectedMaxLOD) << c.filter;
        EXPECT_EQ(desc.MinLOD, 0.0f);
        // The bias of 0.5 has an exact float representation, so plain equality is enough.
        EXPECT_EQ(desc.MipLODBias, 0.5f);
        // The comparison value is expected unchanged, including the 0 of the rows that compare
        // nothing. Only the COMPARE_LEQUAL row also expects a comparison filter.
        EXPECT_EQ(desc.ComparisonFunc, UINT(c.compareFunc));
        EXPECT_EQ(desc.AddressU, UINT(D3D10_TEXTURE_ADDRESS_WRAP));
        EXPECT_EQ(desc.AddressV, UINT(D3D10_TEXTURE_ADDRESS_CLAMP));
    }
}

// The second half of the name is about BLEND_ONE with BLEND_ZERO: source * 1 + target * 0 is just
// the source, so blending is expected to be off for that pair. The other pairs read the target and
// need it on.
TEST_F(RendererTest, BlendStatesBlendTarget0UnlessTheyReplaceIt) {
    struct Case {
        int src, dest;
        unsigned mask;
        bool blends;
        // The write mask is the low byte of the requested mask: 0x105 & 0xFF gives 0x05.
        UINT8 writeMask;
    } cases[] = {
        {BLEND_ONE, BLEND_ZERO, COLOR_MASK_ALL, false, 0xF},
        {BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA, COLOR_MASK_ALL, true, 0xF},
        {BLEND_ONE, BLEND_ONE, 0x105, true, 0x5},  // only the low byte counts
    };
    for (const Case& c : cases) {
        BlendStateID id = renderer->addBlendState(c.src, c.dest, BLENDMODE_ADD, c.mask);
        ASSERT_NE(id, ID_NONE);
        D3D10_BLEND_DESC desc;
        renderer->blendStates[id]->GetDesc(&desc);
        EXPECT_EQ(bool(desc.BlendEnable[0]), c.blends) << c.src << " " << c.dest;
        EXPECT_EQ(desc.RenderTargetWriteMask[0], c.writeMask);
        // The factors are expected in the description even when blending is off, and the alpha
        // factors repeat the colour factors because addBlendState() takes a single pair.
        EXPECT_EQ(desc.SrcBlend, UINT(c.src));
        EXPECT_EQ(desc.SrcBlendAlpha, UINT(c.src));
        EXPECT_EQ(desc.DestBlend, UINT(c.dest));
        EXPECT_EQ(desc.DestBlendAlpha, UINT(c.dest));
        EXPECT_FALSE(desc.AlphaToCoverageEnable);
        // D3D10 has eight render targets. Targets 1 to 7 must have blending off and a zero write
        // mask, so with these states a draw writes colour to target 0 only.
        for (int target = 1; target < 8; target++) {
            EXPECT_FALSE(desc.BlendEnable[target]) << target;
            EXPECT_EQ(desc.RenderTargetWriteMask[target], 0) << target;
        }
    }
}

// The values passed differ from one another wherever they could be mixed up, such as the three
// stencil operations, so two swapped arguments would show as a mismatch.
TEST_F(RendererTest, DepthAndRasterizerStatesCarryTheirParameters) {
    DepthStateID depth = renderer->addDepthState(true, true, COMPARE_LESS, true, 0x3C, COMPARE_EQUAL, STENCIL_ZERO,
                                                 STENCIL_INCR, STENCIL_REPLACE);
    ASSERT_NE(depth, ID_NONE);
    D3D10_DEPTH_STENCIL_DESC d;
    renderer->depthStates[depth]->GetDesc(&d);
    EXPECT_TRUE(d.DepthEnable);
    EXPECT_EQ(d.DepthWriteMask, UINT(D3D10_DEPTH_WRITE_MASK_ALL));
    EXPECT_EQ(d.DepthFunc, UINT(COMPARE_LESS));
    EXPECT_TRUE(d.StencilEnable);
    // The one mask argument, 0x3C, is expected as both the read mask and the write mask.
    EXPECT_EQ(d.StencilReadMask, 0x3C);
    EXPECT_EQ(d.StencilWriteMask, 0x3C);
    // Both faces must carry the same operations, since addDepthState() takes one set. The order of
    // its last three arguments is stencil fail, depth fail, pass.
    for (const D3D10_DEPTH_STENCILOP_DESC& face : {d.FrontFace, d.BackFace}) {
        EXPECT_EQ(face.StencilFailOp, UINT(STENCIL_ZERO));
        EXPECT_EQ(face.StencilDepthFailOp, UINT(STENCIL_INCR));
        EXPECT_EQ(face.StencilPassOp, UINT(STENCIL_REPLACE));
        EXPECT_EQ(face.StencilFunc, UINT(COMPARE_EQUAL));
    }
    // The fixture's noDepthWrite state still tests depth but stores nothing. GetDesc() overwrites
    // d, so the checks on the first state have to come before this call.
    renderer->depthStates[noDepthWrite]->GetDesc(&d);
    EXPECT_TRUE(d.DepthEnable);
    EXPECT_EQ(d.DepthWriteMask, UINT(D3D10_DEPTH_WRITE_MASK_ZERO));

    // The two flags come back as MultisampleEnable false and ScissorEnable true.
    RasterizerStateID raster = renderer->addRasterizerState(CULL_FRONT, FILL_WIREFRAME, false, true);
    ASSERT_NE(raster, ID_NONE);
    D3D10_RASTERIZER_DESC r;
    renderer->rasterizerStates[raster]->GetDesc(&r);
    EXPECT_EQ(r.CullMode, UINT(CULL_FRONT));
    EXPECT_EQ(r.FillMode, UINT(FILL_WIREFRAME));
    // With this false, D3D10 takes clockwise triangles as front faces, which decides what
    // CULL_FRONT removes.
    EXPECT_FALSE(r.FrontCounterClockwise);
    EXPECT_TRUE(r.DepthClipEnable);
    EXPECT_TRUE(r.ScissorEnable);
    EXPECT_FALSE(r.MultisampleEnable);
    EXPECT_FALSE(r.AntialiasedLineEnable);
    EXPECT_EQ(r.DepthBias, 0);
}

// Each row holds a call with a value that D3D10 does not accept. The add must return ID_NONE,
// write its message and leave its table at the same length.
TEST_F(RendererTest, StatesTheDeviceRefusesAreReportedAndNotAdded) {
    struct Case {
        const char* message;
        // Returning int lets the adds for the different kinds of state share one column.
        std::function<int()> add;
        // A callable and not a number, because the count is read once before the add and once
        // after it.
        std::function<unsigned()> count;
    } cases[] = {
        {"Couldn't create samplerstate",
         [&] {
             // D3D10 allows an anisotropy of at most 16, so 17 is the first value above the range.
             return renderer->addSamplerState(FILTER_TRILINEAR_ANISOTROPIC, ADDRESS_WRAP, ADDRESS_WRAP, ADDRESS_WRAP, 0,
                                              17, 0);
         },
         [&] { return renderer->samplerStates.count; }},
        {"Couldn't create samplerstate",
         [&] { return renderer->addSamplerState(FILTER_LINEAR, ADDRESS_WRAP, ADDRESS_WRAP, ADDRESS_WRAP, 0, 1, 99); },
         [&] { return renderer->samplerStates.count; }},
        {"Couldn't create blendstate", [&] { return renderer->addBlendState(0, BLEND_ZERO, BLENDMODE_ADD, 0xF); },
         [&] { return renderer->blendStates.count; }},
        {"Couldn't create depthstate",
         [&] {
             // D3D10's comparison functions start at 1, so the depth function 0 names none of
             // them. The blend factor and cull mode rows pass 0 for the same reason.
             return renderer->addDepthState(true, true, 0, false, 0xFF, COMPARE_ALWAYS, STENCIL_KEEP, STENCIL_KEEP,
                                            STENCIL_KEEP);
         },
         [&] { return renderer->depthStates.count; }},
        {"Couldn't create rasterizerstate", [&] { return renderer->addRasterizerState(0, FILL_SOLID, false, false); },
         [&] { return renderer->rasterizerStates.count; }},
    };
    for (const Case& c : cases) {
        unsigned before = c.count();
        // 0 is a valid id, so the check for ID_NONE below passes only if the add really returned
        // it.
        int id = 0;
        // The add runs inside messagesOf() so that its output can be searched. The id comes out
        // through the captured reference.
        std::string messages = messagesOf([&] { id = c.add(); });
        EXPECT_EQ(id, ID_NONE) << c.message;
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        // An unchanged count shows that the refused state left no empty entry behind.
        EXPECT_EQ(c.count(), before) << c.message;
    }
}
