// The built-in 2D drawing on the back buffer: where solid and textured
// rectangles land and in which colours, with and without blending; the
// rolling vertex buffer across its wrap; what the 2D draws do while their
// shader or layout cannot be made; and finish.

#include "tests/renderer/drawing/drawing_fixture.h"

#include <vector>

namespace {

// Corners and centre of the rectangle (x0, y0) to (x1, y1), exclusive.
void expectInside(const Pixels& p, int x0, int y0, int x1, int y1, uint32_t colour, int tolerance, const char* what) {
    // For (8, 4) to (24, 20) these are (8, 4), (23, 4), (8, 19), (23, 19) and the centre (16, 12).
    // The far edges are exclusive, hence the - 1, so the rectangle has to be at least one pixel
    // wide and high.
    const int at[][2] = {{x0, y0}, {x1 - 1, y0}, {x0, y1 - 1}, {x1 - 1, y1 - 1}, {(x0 + x1) / 2, (y0 + y1) / 2}};
    for (const auto& xy : at)
        EXPECT_TRUE(near(p.at(xy[0], xy[1]), colour, tolerance))
            << what << ": inside at " << xy[0] << "," << xy[1] << " " << hex(p.at(xy[0], xy[1])) << " not "
            << hex(colour);
}

// The pixels just outside each edge and corner of the rectangle.
void expectOutside(const Pixels& p, int x0, int y0, int x1, int y1, uint32_t colour, const char* what) {
    // x1 and y1 are already the first pixels outside, so they are used as they are, while the near
    // edges step back by one. The rectangle therefore needs a free pixel on every side within the
    // target: x0 or y0 of 0 would ask for pixel -1. The colour is compared exactly, since nothing
    // should have touched these pixels.
    const int at[][2] = {{x0 - 1, y0}, {x1, y0}, {x0, y0 - 1}, {x0, y1}, {x1, y1}, {x0 - 1, y1 - 1}, {x1 - 1, y1}};
    for (const auto& xy : at) EXPECT_EQ(p.at(xy[0], xy[1]), colour) << what << ": outside at " << xy[0] << "," << xy[1];
}

}  // namespace

// Each case clears, draws and reads back by itself, so no case sees what another has drawn. The
// rectangle keeps clear of the target's edges because expectOutside looks one pixel beyond each of
// its sides.
TEST_F(DrawingTest, SolidRectanglesCoverTheirPixelsInTheirColours) {
    const vec4 halfRed = {1, 0, 0, 0.5f};
    struct Case {
        const char* what;
        const vec4* color;
        bool blended;
        uint32_t expected;  // over a clear of opaque blue
    } cases[] = {
        {"no colour draws white", nullptr, false, rgba(255, 255, 255, 255)},
        {"translucent red replaces without blending", &halfRed, false, rgba(255, 0, 0, 128)},
        // 0.5 red + 0.5 blue; alpha 0.5 * 0.5 + 1 * 0.5.
        {"translucent red blends with source alpha", &halfRed, true, rgba(128, 0, 128, 191)},
    };
    // The blue clear has alpha 1, which the blended case relies on: red is 0.5 * 255 = 127.5, and
    // alpha is 0.25 + 0.5 = 0.75, or 191. The halves may round either way, hence the tolerance of
    // 1 for the inside.
    for (const Case& c : cases) {
        clearTo(0, 0, 1, 1);
        drawRect(8, 4, 24, 20, c.color, c.blended ? blendSrcAlpha : ID_NONE);
        const Pixels p = readBackBuffer();
        expectInside(p, 8, 4, 24, 20, c.expected, 1, c.what);
        expectOutside(p, 8, 4, 24, 20, rgba(0, 0, 255), c.what);
    }
}

// Checks that a texture's texels land the right way up, and that the colour multiplies each
// channel before blending. One texture serves all three cases; only the colour and the blend state
// change.
TEST_F(DrawingTest, TexturedRectanglesShowTheirTexelsModulatedAndBlended) {
    // 2 x 2: red, green / blue, white at half alpha.
    Image image;
    // Texels run row by row from the top: 0 and 1 are the top row, 2 and 3 the bottom one. The
    // memory belongs to the image.
    uint32_t* texels = reinterpret_cast<uint32_t*>(image.create(FORMAT_RGBA8, 2, 2));
    ASSERT_NE(texels, nullptr);
    texels[0] = rgba(255, 0, 0);
    texels[1] = rgba(0, 255, 0);
    texels[2] = rgba(0, 0, 255);
    texels[3] = rgba(255, 255, 255, 128);
    const TextureID texture = renderer->addTexture(image, ID_NONE, 0);
    ASSERT_NE(texture, ID_NONE);

    // Only green is halved, so the red and blue texels must come out unchanged, green becomes 128,
    // and the white one loses half its green but keeps its alpha of 128.
    const vec4 halfGreen = {1, 0.5f, 1, 1};
    struct Case {
        const char* what;
        const vec4* color;
        bool blended;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;  // over opaque black
    } cases[] = {
        {"texels as they are", nullptr, false, rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255),
         rgba(255, 255, 255, 128)},
        {"modulated by the colour", &halfGreen, false, rgba(255, 0, 0), rgba(0, 128, 0), rgba(0, 0, 255),
         rgba(255, 128, 255, 128)},
        {"blended with source alpha", nullptr, true, rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255),
         rgba(128, 128, 128, 191)},
    };
    for (const Case& c : cases) {
        clearTo(0, 0, 0, 1);
        // The 2 x 2 texture is stretched over 16 x 16 pixels, so each texel covers a square of 8 x
        // 8. Point sampling keeps these squares flat up to their borders, which lets the corners
        // of each be checked below.
        drawTexturedRect(16, 8, 32, 24, texture, pointClamp, c.blended ? blendSrcAlpha : ID_NONE, c.color);
        const Pixels p = readBackBuffer();
        expectInside(p, 16, 8, 24, 16, c.topLeft, 1, c.what);
        expectInside(p, 24, 8, 32, 16, c.topRight, 1, c.what);
        expectInside(p, 16, 16, 24, 24, c.bottomLeft, 1, c.what);
        expectInside(p, 24, 16, 32, 24, c.bottomRight, 1, c.what);
        expectOutside(p, 16, 8, 32, 24, rgba(0, 0, 0), c.what);
        if (c.color == nullptr && !c.blended) p.savePNG("textured_rectangle");
    }
}

// Solid and textured draws use different shaders and vertex layouts. Alternating them shows that
// each kind sets up all it needs again after the other has run, and does not rely on what its own
// last draw left behind.
TEST_F(DrawingTest, SolidAndTexturedDrawsTakeTurnsWithoutLosingTheirState) {
    Image image;  // 2 x 2: an image of one row would make a 1D texture
    uint32_t* texels = reinterpret_cast<uint32_t*>(image.create(FORMAT_RGBA8, 2, 2));
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < 4; ++i) texels[i] = rgba(0, 255, 255);
    const TextureID cyan = renderer->addTexture(image, ID_NONE, 0);
    const vec4 red = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        if (i % 2)
            drawTexturedRect(float(i * 8), 0, float(i * 8 + 8), 8, cyan, pointClamp);
        else
            drawRect(float(i * 8), 0, float(i * 8 + 8), 8, &red);
    }
    const Pixels p = readBackBuffer();
    // The sampled pixels are the middles of the four 8-pixel squares, x = 4, 12, 20 and 28: red,
    // cyan, red, cyan.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.at(i * 8 + 4, 4), i % 2 ? rgba(0, 255, 255) : rgba(255, 0, 0)) << i;
}

TEST_F(DrawingTest, RollingBufferWrapsWithoutDisturbingQueuedDraws) {
    // 1,500 one-pixel quads of two triangles (48 bytes each, 72,000 bytes in
    // all), every one in a colour of its own, all queued before anything is
    // read: the buffer wraps after quad 1,365, and the quads before the wrap
    // must still draw from the data they were given.
    const int quads = 1500;
    // Stays -1 if the buffer never wraps, which the check after the loop would then report.
    int wrappedAt = -1;
    for (int i = 0; i < quads; ++i) {
        // Quads fill the back buffer row by row, one pixel each, so a quad's number gives its
        // pixel both here and when the picture is read back.
        const float x = float(i % backBufferWidth), y = float(i / backBufferWidth);
        const vec2 v[6] = {{x, y}, {x + 1, y}, {x, y + 1}, {x, y + 1}, {x + 1, y}, {x + 1, y + 1}};
        // Red holds the low byte of the quad's number and green the next: quad 300 has red 44 and
        // green 1. No two quads share a colour, so a quad drawn from another's data shows up.
        const vec4 color = {float(i % 256) / 255, float(i / 256) / 255, 1, 1};
        const unsigned before = renderer->rollingOffset;
        renderer->drawSolid2D(PRIM_TRIANGLES, v, 6, ID_NONE, noDepthTest, &color);
        // The offset grows with every draw except the one that starts the buffer again, so a drop
        // marks the wrap.
        if (renderer->rollingOffset < before) wrappedAt = i;
        // 1,365 quads take 65,520 bytes. The next, i = 1365, would end at 65,568, past the 65,536
        // available, so it goes to the start and leaves the offset at 48.
        ASSERT_EQ(renderer->rollingOffset, before + 48 > ROLLING_BUFFER_SIZE ? 48u : before + 48) << "quad " << i;
    }
    EXPECT_EQ(wrappedAt, 65536 / 48);
    // One map per draw is required before the list is indexed by quad number. NO_OVERWRITE
    // promises the driver that bytes in use by queued draws are left alone; DISCARD at the wrap
    // asks for fresh memory, so the queued draws keep the old contents.
    ASSERT_EQ(faulty->dynamicMaps.size(), size_t(quads));
    for (int i = 0; i < quads; ++i)
        ASSERT_EQ(faulty->dynamicMaps[i], UINT(i == wrappedAt ? D3D10_MAP_WRITE_DISCARD : D3D10_MAP_WRITE_NO_OVERWRITE))
            << "map of quad " << i;
    const Pixels p = readBackBuffer();
    p.savePNG("rolling_buffer_wrap");
    // Every wrong pixel is counted, but only the first four are printed, so a broken buffer does
    // not flood the log.
    int wrong = 0;
    for (int i = 0; i < quads; ++i) {
        const uint32_t expected = rgba(unsigned(i % 256), unsigned(i / 256), 255);
        if (p.at(i % backBufferWidth, i / backBufferWidth) != expected && ++wrong < 5)
            ADD_FAILURE() << "quad " << i << " is " << hex(p.at(i % backBufferWidth, i / backBufferWidth)) << " not "
                          << hex(expected);
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(p.at(quads % backBufferWidth, quads / backBufferWidth), rgba(0, 0, 0)) << "past the last quad";
}

TEST_F(DrawingTest, RollingBufferBlockEndingAtItsLastByteStillFits) {
    // 512 vertices of 8 bytes: 4,096 bytes a draw, so the 16th ends exactly
    // at the buffer's end and the 17th starts it again.
    std::vector<vec2> points(512, vec2{0.5f, 0.5f});
    // The fit test has to be inclusive: after draw 16 the offset is 65,536, equal to the size, and
    // no wrap has happened yet. Draw 17 finds no room, starts at 0 with a discard and leaves the
    // offset at 4,096.
    for (int draw = 1; draw <= 17; ++draw) {
        renderer->drawSolid2D(PRIM_POINTS, points.data(), unsigned(points.size()), ID_NONE, noDepthTest, nullptr);
        EXPECT_EQ(renderer->rollingOffset, draw <= 16 ? unsigned(draw) * 4096 : 4096u) << "after draw " << draw;
        ASSERT_EQ(faulty->dynamicMaps.size(), size_t(draw));
        EXPECT_EQ(faulty->dynamicMaps.back(), UINT(draw <= 16 ? D3D10_MAP_WRITE_NO_OVERWRITE : D3D10_MAP_WRITE_DISCARD))
            << "map of draw " << draw;
    }
}

TEST_F(DrawingTest, DrawsLargerThanTheRollingBufferAreRefused) {
    // 8,193 points are one more than the buffer holds; the draw is skipped
    // rather than written past the buffer's end, and the next one goes ahead.
    std::vector<vec2> points(ROLLING_BUFFER_SIZE / sizeof(vec2) + 1, vec2{0.5f, 0.5f});
    // Cleared so that the counts below cover only this test's own draws: none for the refused one,
    // then one in total after the rectangle.
    recording->clear();
    renderer->drawSolid2D(PRIM_POINTS, points.data(), unsigned(points.size()), ID_NONE, noDepthTest, nullptr);
    EXPECT_EQ(recording->count("Draw"), 0);
    drawRect(0, 0, 4, 4, nullptr);
    EXPECT_EQ(recording->count("Draw"), 1);
    EXPECT_EQ(readBackBuffer().at(1, 1), rgba(255, 255, 255));
}

// Every case makes one creation fail during the first draw, then draws again. The first must issue
// nothing and leave the back buffer black; the second must succeed, which shows that a failure is
// not remembered as final.
TEST_F(DrawingTest, TwoDDrawsSkipWhileTheirResourcesCannotBeMadeAndRetryOnTheNextCall) {
    struct Case {
        const char* what;
        // A pointer to one of the device's fault counters, so a single loop can switch on a
        // different fault for each case.
        int FaultyDevice::*fault;
        bool textured;
        const char* message;  // what the user is told, or null
    } cases[] = {
        {"solid, pixel shader", &FaultyDevice::failPixelShaders, false, nullptr},
        {"solid, input layout", &FaultyDevice::failInputLayouts, false, "Couldn't create vertex declaration"},
        {"solid, rolling buffer", &FaultyDevice::failDynamicBuffers, false, "Couldn't create vertex buffer"},
        {"textured, pixel shader", &FaultyDevice::failPixelShaders, true, nullptr},
        {"textured, input layout", &FaultyDevice::failInputLayouts, true, "Couldn't create vertex declaration"},
        {"textured, rolling buffer", &FaultyDevice::failDynamicBuffers, true, "Couldn't create vertex buffer"},
    };
    Image image;
    uint32_t* texels = reinterpret_cast<uint32_t*>(image.create(FORMAT_RGBA8, 2, 2));
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < 4; ++i) texels[i] = rgba(255, 255, 255);
    for (const Case& c : cases) {
        // The test framework has already run SetUp once and will run TearDown after the body, so
        // this order keeps the calls paired. Handles from the renderer before are useless
        // afterwards, which is why the texture is added again inside the loop, from an image that
        // outlives it.
        TearDown();
        SetUp();  // a renderer that has made nothing for 2D yet
        // The texture is made before the fault is set, so that the fault is met by the 2D draw's
        // own resources.
        const TextureID texture = c.textured ? renderer->addTexture(image, ID_NONE, 0) : ID_NONE;
        auto draw = [&] {
            if (c.textured)
                drawTexturedRect(0, 0, 8, 8, texture, pointClamp);
            else
                drawRect(0, 0, 8, 8, nullptr);
        };
        // The fault is not taken back before the second draw, which is expected to work: a value
        // of 1 stands for one failing creation.
        faulty->*c.fault = 1;
        recording->clear();
        const std::vector<std::string> errors = errorsDuring(draw);
        EXPECT_EQ(recording->count("Draw"), 0) << c.what;
        EXPECT_EQ(readBackBuffer().at(4, 4), rgba(0, 0, 0)) << c.what;
        // The size is asserted before errors[0] is read, since an empty list has no first entry.
        if (c.message) {
            ASSERT_EQ(errors.size(), 1u) << c.what;
            EXPECT_EQ(errors[0], c.message) << c.what;
        } else {
            EXPECT_TRUE(errors.empty()) << c.what << ": " << (errors.empty() ? "" : errors[0]);
        }
        // The recording is not cleared in between, so a count of 1 means the failed attempt added
        // none and this one added its own.
        draw();
        EXPECT_EQ(recording->count("Draw"), 1) << c.what;
        EXPECT_EQ(readBackBuffer().at(4, 4), rgba(255, 255, 255)) << c.what;
    }
}

TEST_F(DrawingTest, FinishReturnsOnceTheWorkIsDone) {
    drawRect(0, 0, 8, 8, nullptr);
    // The recording is not cleared between the two calls to finish, so a count that stays at 1
    // shows that the second waits on the same query.
    const std::vector<std::string> errors = errorsDuring([&] { renderer->finish(); });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(recording->count("CreateQuery"), 1);
    renderer->finish();
    EXPECT_EQ(recording->count("CreateQuery"), 1) << "the query is made once";
    EXPECT_EQ(readBackBuffer().at(4, 4), rgba(255, 255, 255));
}

// A wait that only looked for completion would never end here, as the query keeps failing. Both
// calls have to return, and two failures must give a single message.
TEST_F(DrawingTest, FinishStopsWaitingWhenTheQueryFailsAndSaysSoOnce) {
    faulty->failingQueries = true;
    drawRect(0, 0, 8, 8, nullptr);
    const std::vector<std::string> errors = errorsDuring([&] {
        renderer->finish();
        renderer->finish();
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Couldn't wait for the GPU to finish");
}

TEST_F(DrawingTest, MainDepthBufferIsBoundClearedAndTested) {
    // Direct3D 10 requires a depth buffer to match the size and sample count of the colour target
    // it is bound with, so this one takes the back buffer's size and a single sample.
    D3D10_TEXTURE2D_DESC d = {
        backBufferWidth,     backBufferHeight,         1, 1, DXGI_FORMAT_D24_UNORM_S8_UINT, {1, 0},
        D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL, 0, 0};
    ID3D10Texture2D* depthBuffer = nullptr;
    ID3D10DepthStencilView* depthView = nullptr;
    ASSERT_EQ(glDevice->CreateTexture2D(&d, nullptr, &depthBuffer), S_OK);
    ASSERT_EQ(glDevice->CreateDepthStencilView(depthBuffer, nullptr, &depthView), S_OK);
    renderer->setFrameBuffer(backBufferRTV, depthView);
    beginBackBufferFrame();

    // 2D vertices sit at depth 0: a "less" test passes where the buffer
    // holds more than 0; a stencil test "equal to 0" where it holds 0.
    const DepthStateID depthLess = renderer->addDepthState(true, false, COMPARE_LESS, false, 0xFF, COMPARE_ALWAYS,
                                                           STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP);
    // The depth test is off in this state, so the stencil value alone decides whether the square
    // appears.
    const DepthStateID stencilZero = renderer->addDepthState(false, false, COMPARE_LEQUAL, true, 0xFF, COMPARE_EQUAL,
                                                             STENCIL_KEEP, STENCIL_KEEP, STENCIL_KEEP);
    struct Clear {
        bool depth, stencil;
        float depthValue;
        unsigned stencilValue;
    };
    const struct {
        const char* what;
        // Carried out in order before the draw. Each case sets the depth or stencil value that it
        // tests, so it does not depend on the case before.
        std::vector<Clear> clears;
        DepthStateID state;
        bool drawn;
    } cases[] = {
        {"depth cleared to 1", {{true, false, 1, 0}}, depthLess, true},
        {"depth cleared to 0", {{true, false, 0, 0}}, depthLess, false},
        {"a stencil clear leaves depth alone", {{true, false, 0, 0}, {false, true, 1, 0}}, depthLess, false},
        {"stencil cleared to 1", {{false, true, 1, 1}}, stencilZero, false},
        {"stencil cleared to 0", {{false, true, 1, 1}, {false, true, 1, 0x100}}, stencilZero, true},
    };
    // The square is white on black. In the third case the stencil-only clear also carries a depth
    // of 1: if that were written, the square would pass the "less" test and show. In the last,
    // 0x100 does not fit the 8-bit stencil and its low byte is 0, replacing the 1 cleared just
    // before.
    for (const auto& c : cases) {
        clearTo(0, 0, 0);
        for (const Clear& k : c.clears)
            renderer->clear(false, k.depth, k.stencil, nullptr, k.depthValue, k.stencilValue);
        const vec2 corners[4] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}};
        renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, corners, 4, ID_NONE, c.state, nullptr);
        EXPECT_EQ(readBackBuffer().at(4, 4), c.drawn ? rgba(255, 255, 255) : rgba(0, 0, 0)) << c.what;
    }
    // The renderer is taken off the depth view before the test gives up its own references to the
    // view and its texture.
    renderer->setFrameBuffer(backBufferRTV, nullptr);
    renderer->bindBackBuffer();
    depthView->Release();
    depthBuffer->Release();
}

TEST_F(DrawingTest, IndexedDrawsStartAtTheirFirstIndexAndIgnoreTheVertexRange) {
    // Two triangles side by side; drawElements from index 3 draws the right one.
    const ShaderID shader = renderer->addShader(
        "float4 main(float2 position : Position) : SV_Position { return float4(position, 0, 1); }", nullptr,
        "float4 main() : SV_Target { return float4(1, 1, 0, 1); }", 0, 0, 0, nullptr, nullptr, "indexed.shd");
    ASSERT_NE(shader, ID_NONE);
    const VertexAttribDesc position = {0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2};
    const VertexFormatID format = renderer->addVertexFormat(&position, 1, shader);
    // In clip space: the first three corners make a triangle in the left half of the target, the
    // last three the same shape in the right half.
    const float corners[6][2] = {{-1, 1}, {0, 1}, {-1, -1}, {0, 1}, {1, 1}, {0, -1}};
    const VertexBufferID vertices = renderer->addVertexBuffer(sizeof corners, BUFFER_STATIC, corners);
    // Each index equals its position, so the triangle that appears tells directly which index the
    // draw started from.
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    const IndexBufferID indexBuffer = renderer->addIndexBuffer(6, 2, BUFFER_STATIC, indices);
    ASSERT_TRUE(format != ID_NONE && vertices != ID_NONE && indexBuffer != ID_NONE);
    renderer->reset(RESET_ALL);
    renderer->setShader(shader);
    renderer->setVertexFormat(format);
    renderer->setVertexBuffer(0, vertices, 0);
    renderer->setIndexBuffer(indexBuffer);
    renderer->setDepthState(noDepthTest);
    renderer->apply();
    // First index 3, three indices, then a vertex range of 1000 to 1000 that lies far outside the
    // six vertices. A range that was obeyed would lose the triangle.
    renderer->drawElements(PRIM_TRIANGLES, 3, 3, 1000, 1000);
    Pixels p = readBackBuffer();
    EXPECT_EQ(p.at(2, 2), rgba(0, 0, 0)) << "the first triangle is not drawn";
    EXPECT_EQ(p.at(34, 2), rgba(255, 255, 0)) << "the second triangle is";
    // Without this clear the right triangle from the indexed draw would still be there, and the
    // last check would fail.
    clearTo(0, 0, 0);
    renderer->drawArrays(PRIM_TRIANGLES, 0, 3);
    p = readBackBuffer();
    EXPECT_EQ(p.at(2, 2), rgba(255, 255, 0));
    EXPECT_EQ(p.at(34, 2), rgba(0, 0, 0));
}
