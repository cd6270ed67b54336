// Textures, targets and views, drawn and read back: a render target drawn
// into and then sampled, colour-target slots and array slices, depth targets
// that shaders read, a cube map, textures from DDS files, the kinds of
// resource an image becomes, resizing and removal, and the block target
// raw-copied into a BC1 texture.

#include "tests/renderer/drawing/drawing_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// The cast is unchecked: pass only resources known to be 2D textures.
// ImagesBecomeTheKindOfTextureTheirShapeAsksFor asks for the dimension first for this reason.
D3D10_TEXTURE2D_DESC desc2D(ID3D10Resource* resource) {
    D3D10_TEXTURE2D_DESC d = {};
    static_cast<ID3D10Texture2D*>(resource)->GetDesc(&d);
    return d;
}

// A picture of one colour per quadrant: red, green / blue, white.
void fillQuadrants(Image& image, int size) {
    // The image owns the memory. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    uint32_t* texels = reinterpret_cast<uint32_t*>(image.create(FORMAT_RGBA8, size, size));
    ASSERT_NE(texels, nullptr);
    const uint32_t colours[4] = {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(255, 255, 255)};
    // The two comparisons make the colour's index: with size 8, texel (5, 2) gives 0 * 2 + 1 = 1,
    // green, and texel (2, 5) gives 1 * 2 + 0 = 2, blue.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) texels[y * size + x] = colours[(y >= size / 2) * 2 + (x >= size / 2)];
}

// Looks at the outer corners and at the two pixels that meet diagonally in the centre. For a
// square of 16 at (4, 4) these are 4 and 19, then 11 and 12. Exact colours next to the centre show
// that the quadrants meet there without any filtering between them. The size has to be even.
void expectQuadrants(const Pixels& p, int x0, int y0, int size, const char* what) {
    const int h = size / 2;
    EXPECT_EQ(p.at(x0, y0), rgba(255, 0, 0)) << what;
    EXPECT_EQ(p.at(x0 + size - 1, y0), rgba(0, 255, 0)) << what;
    EXPECT_EQ(p.at(x0, y0 + size - 1), rgba(0, 0, 255)) << what;
    EXPECT_EQ(p.at(x0 + size - 1, y0 + size - 1), rgba(255, 255, 255)) << what;
    EXPECT_EQ(p.at(x0 + h - 1, y0 + h - 1), rgba(255, 0, 0)) << what;
    EXPECT_EQ(p.at(x0 + h, y0 + h), rgba(255, 255, 255)) << what;
}

// The process id keeps test programs that run at the same time from using the same file. The
// caller removes the file.
std::string scratchFile(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder ? folder : "/tmp") + "/renderer_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace

TEST_F(DrawingTest, RenderTargetIsDrawnIntoAndThenSampled) {
    const TextureID target = renderer->addRenderTarget(32, 32, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
    ASSERT_NE(target, ID_NONE);
    // No depth target, and a null slice list: the whole texture is bound.
    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    // Maps 2D coordinates onto the target's 32 x 32 pixels, so that the rectangle below is given
    // in the target's own pixels.
    renderer->begin2D(0, 32, 0, 32);
    clearTo(0, 1, 0);
    const vec4 red = {1, 0, 0, 1};
    drawRect(0, 0, 16, 32, &red);  // the target's viewport is its own 32 x 32

    beginBackBufferFrame();
    // Drawn at its own size, the target's columns 0 to 15 land on 8 to 23 and its columns 16 to 31
    // on 24 to 39. The checks sit on both sides of each of these borders.
    drawTexturedRect(8, 8, 40, 40, target, pointClamp);
    const Pixels p = readBackBuffer();
    p.savePNG("render_target_sampled");
    EXPECT_EQ(p.at(8, 8), rgba(255, 0, 0));
    EXPECT_EQ(p.at(23, 39), rgba(255, 0, 0));
    EXPECT_EQ(p.at(24, 8), rgba(0, 255, 0));
    EXPECT_EQ(p.at(39, 39), rgba(0, 255, 0));
    EXPECT_EQ(p.at(40, 20), rgba(0, 0, 0));
    EXPECT_EQ(p.at(7, 20), rgba(0, 0, 0));

    // Made a target again, it is first unbound from the texture slot it is
    // read through, and nothing else is sent to the slots.
    recording->clear();
    // Direct3D 10 does not allow a texture to be read and written through bindings at the same
    // time. The last draw left this one in a pixel shader slot, so one call has to clear that
    // slot, and the vertex and geometry stages need none.
    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    EXPECT_EQ(recording->count("PSSetShaderResources"), 1);
    EXPECT_EQ(recording->count("VSSetShaderResources") + recording->count("GSSetShaderResources"), 0);
}

TEST_F(DrawingTest, TargetSlotsLeftOverFromAnEarlierBindAreNotCleared) {
    TextureID targets[2];
    for (TextureID& t : targets) {
        t = renderer->addRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
        ASSERT_NE(t, ID_NONE);
    }
    // A clear reaches every bound target, so both turn blue here.
    renderer->bindRenderTargets(targets, 2, ID_NONE, -1, nullptr);
    clearTo(0, 0, 1);
    // With one target bound, slot 1 must be emptied. If the second target stayed there, the red
    // clear would reach it too and its blue would be gone.
    renderer->bindRenderTargets(targets, 1, ID_NONE, -1, nullptr);
    clearTo(1, 0, 0);
    EXPECT_EQ(readBack(renderer->getResource(targets[0])).at(3, 3), rgba(255, 0, 0));
    EXPECT_EQ(readBack(renderer->getResource(targets[1])).at(3, 3), rgba(0, 0, 255));
    EXPECT_EQ(readBackBuffer().at(3, 3), rgba(0, 0, 0)) << "the back buffer is no longer bound";
}

TEST_F(DrawingTest, SlicesOfAnArrayTargetAreBoundOneAtATime) {
    // RENDER_SLICES is what allows single slices to be bound below; the fourth argument is the
    // number of slices.
    const TextureID target = renderer->addRenderTarget(8, 8, 1, 3, FORMAT_RGBA8, 1, ID_NONE, RENDER_SLICES);
    ASSERT_NE(target, ID_NONE);
    EXPECT_EQ(desc2D(renderer->getResource(target)).ArraySize, 3u);
    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    clearTo(0, 0, 1);  // every slice
    const struct {
        int slice;
        float r, g;
    } slices[] = {{1, 1, 0}, {2, 0, 1}};
    for (const auto& s : slices) {
        // The last argument points to slice numbers, one per target bound. With a single target
        // the address of one int is enough.
        renderer->bindRenderTargets(&target, 1, ID_NONE, -1, &s.slice);
        clearTo(s.r, s.g, 0);
    }
    // Slice 0 is never bound alone, so it must still hold the blue of the first clear. That shows
    // the single-slice clears stayed within their slices.
    ID3D10Resource* resource = renderer->getResource(target);
    EXPECT_EQ(readBack(resource, 0).at(2, 2), rgba(0, 0, 255));
    EXPECT_EQ(readBack(resource, 1).at(2, 2), rgba(255, 0, 0));
    EXPECT_EQ(readBack(resource, 2).at(2, 2), rgba(0, 255, 0));
}

TEST_F(DrawingTest, DepthTargetsThatShadersReadShowTheirClearedDepth) {
    struct Case {
        FORMAT format;
        // A typeless resource can carry both a depth view and a shader view. With a typed depth
        // format the shader could not read it.
        DXGI_FORMAT resource;
        int tolerance;
    } cases[] = {
        {FORMAT_D24S8, DXGI_FORMAT_R24G8_TYPELESS, 1},
        {FORMAT_D16, DXGI_FORMAT_R16_TYPELESS, 1},
        {FORMAT_D32F, DXGI_FORMAT_R32_TYPELESS, 1},
    };
    for (const Case& c : cases) {
        const TextureID depth = renderer->addDepthTarget(16, 16, 1, c.format, 1, ID_NONE, SAMPLE_DEPTH);
        ASSERT_NE(depth, ID_NONE) << c.format;
        EXPECT_EQ(desc2D(renderer->getResource(depth)).Format, UINT(c.resource)) << c.format;
        // Only the depth target is bound, without any colour target, so the clear has nothing but
        // depth to work on.
        renderer->bindRenderTargets(nullptr, 0, depth, -1, nullptr);
        renderer->clear(false, true, false, nullptr, 0.25f, 0);
        // Binding the back buffer takes the depth texture off the output, which has to happen
        // before it can be sampled.
        beginBackBufferFrame();
        clearTo(0, 0, 0);
        drawTexturedRect(0, 0, 16, 16, depth, pointClamp);
        // Depth arrives in the red channel, the low byte: 0.25 * 255 = 63.75, so 64 give or take
        // one.
        const uint32_t seen = readBackBuffer().at(8, 8);
        EXPECT_TRUE(near(seen & 0xff, 64, c.tolerance)) << "format " << c.format << ": " << hex(seen);
    }
    // Without SAMPLE_DEPTH a depth target has no shader view and can still
    // be bound and cleared.
    const TextureID plain = renderer->addDepthTarget(16, 16, 1, FORMAT_D24S8, 1, ID_NONE, 0);
    ASSERT_NE(plain, ID_NONE);
    // Since no shader reads it, the resource gets the typed depth format here, unlike the typeless
    // ones above.
    EXPECT_EQ(desc2D(renderer->getResource(plain)).Format, UINT(DXGI_FORMAT_D24_UNORM_S8_UINT));
    EXPECT_TRUE(errorsDuring([&] {
                    renderer->bindRenderTargets(nullptr, 0, plain, -1, nullptr);
                    renderer->clear(false, true, true, nullptr, 1, 0);
                }).empty());
}

TEST_F(DrawingTest, CubeMapFacesAreSampledByDirection) {
    // Six 2 x 2 faces of one colour each, in the order +x, -x, +y, -y, +z, -z.
    const uint32_t faceColours[6] = {rgba(255, 0, 0),   rgba(0, 255, 0),   rgba(0, 0, 255),
                                     rgba(255, 255, 0), rgba(0, 255, 255), rgba(255, 0, 255)};
    Image cube;
    ASSERT_NE(cube.create(FORMAT_RGBA8, 2, 2), nullptr);
    // create made room for one face of 16 bytes; six need 96. The old pointer is dead once realloc
    // succeeds, so the image is given the new one at once. If realloc fails, the image still owns
    // its old memory.
    unsigned char* faces = static_cast<unsigned char*>(std::realloc(cube.pixels, 6 * 2 * 2 * 4));
    ASSERT_NE(faces, nullptr);
    cube.pixels = faces;
    // A depth of 0 marks the image as a cube map, which the array size of 6 below confirms.
    cube.depth = 0;
    uint32_t* texels = reinterpret_cast<uint32_t*>(faces);
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 4; ++i) texels[face * 4 + i] = faceColours[face];
    const TextureID texture = renderer->addTexture(cube, ID_NONE, 0);
    ASSERT_NE(texture, ID_NONE);
    EXPECT_EQ(desc2D(renderer->getResource(texture)).ArraySize, 6u);

    // Column band f of the back buffer looks along face f's axis.
    const ShaderID shader =
        renderer->addShader(fullTargetVertexShader, nullptr,
                            "TextureCube Cube;\nSamplerState filter;\n"
                            "float4 main(float4 p : SV_Position) : SV_Target {\n"
                            "    static const float3 axes[6] = {float3(1, 0, 0), float3(-1, 0, 0), float3(0, 1, 0),\n"
                            "                                   float3(0, -1, 0), float3(0, 0, 1), float3(0, 0, -1)};\n"
                            "    return Cube.Sample(filter, axes[min(uint(p.x) / 8, 5)]);\n"
                            "}\n",
                            0, 0, 0, nullptr, nullptr, "cube.shd");
    // The shader picks the axis from the pixel's column divided by 8, and holds columns from 48 on
    // at face 5, so the index never leaves the table.
    ASSERT_NE(shader, ID_NONE);
    renderer->reset(RESET_ALL);
    renderer->setShader(shader);
    renderer->setTexture("Cube", texture);
    renderer->setSamplerState("filter", pointClamp);
    renderer->setDepthState(noDepthTest);
    renderer->apply();
    // Three vertices cover the whole target. They come from the vertex shader alone, so no vertex
    // buffer or format is set after the reset.
    renderer->drawArrays(PRIM_TRIANGLES, 0, 3);
    const Pixels p = readBackBuffer();
    p.savePNG("cube_map_faces");
    // Reads the middle column of each band, x = 4, 12 and so on up to 44, away from the borders
    // between faces.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(p.at(face * 8 + 4, 10), faceColours[face]) << "face " << face << ": " << hex(p.at(face * 8 + 4, 10));
}

TEST_F(DrawingTest, EveryLevelOfEveryFaceOfACompressedCubeMapIsUploadedFromItsOwnBlocks) {
    // A 64 x 64 DXT1 cube map with its 7 levels, held level by level with the
    // six faces of a level together. Every face of every level is one flat
    // colour: red counts the face, green the level. The uploads take the
    // faces' levels one after the other, each at its own block pitch (8 bytes
    // a block row down at 4 x 4 and below).
    constexpr int LEVELS = 7;
    // The largest values, 5 * 5 = 25 for red and 6 * 9 = 54 for green, fit their 5 and 6 bits, so
    // no channel runs into the next. Face 2 at level 3 gives red 10, green 27 and blue 31, or
    // 0x537F.
    auto colour565 = [](int face, int level) { return uint16_t((face * 5) << 11 | (level * 9) << 5 | 31); };
    // Repeating the top bits in the low ones maps the full range onto 0 to 255: red 10 becomes 80
    // | 2 = 82, green 27 becomes 108 | 1 = 109, blue 31 becomes 255.
    auto expand = [](uint16_t c) {  // 5:6:5 to 8 bits a channel by bit replication
        const unsigned r = c >> 11, g = (c >> 5) & 63, b = c & 31;
        return rgba(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
    };
    size_t levelOffset[LEVELS], faceBytes[LEVELS], total = 0;
    for (int level = 0; level < LEVELS; ++level) {
        // Rounds up to whole blocks: 64 texels are 16 blocks, while 4, 2 and 1 texels all need
        // one. A face thus takes 2,048, 512, 128, 32, 8, 8 and 8 bytes, and all six together
        // 16,464.
        const size_t blocks = size_t((64 >> level) + 3) / 4;
        faceBytes[level] = blocks * blocks * 8;
        levelOffset[level] = total;
        total += 6 * faceBytes[level];
    }
    Image cube;
    cube.width = cube.height = 64;
    cube.depth = 0;
    cube.mipCount = LEVELS;
    cube.format = FORMAT_DXT1;
    // Allocated with malloc, as the image owns and frees its pixels.
    cube.pixels = static_cast<unsigned char*>(std::malloc(total));
    ASSERT_NE(cube.pixels, nullptr);
    // Makes sure that the layout worked out here is the one the image class assumes. If the two
    // sizes differed, the offsets below would describe a different file order from the one the
    // upload reads.
    ASSERT_EQ(cube.getMipChainSize(0, LEVELS), total);
    for (int level = 0; level < LEVELS; ++level) {
        for (int face = 0; face < 6; ++face) {
            const uint16_t c = colour565(face, level);
            // Face 2 of level 1 starts after the six faces of level 0 and two of its own level: 6
            // * 2,048 + 2 * 512 = 13,312.
            unsigned char* faceStart = cube.pixels + levelOffset[level] + face * faceBytes[level];
            for (size_t block = 0; block < faceBytes[level]; block += 8) {
                // A DXT1 block is two 16-bit end points, low byte first, and then four bytes of
                // 2-bit indices. Index 0 stands for the first end point whichever way the two
                // compare, so equal end points cause no trouble.
                unsigned char* b = faceStart + block;
                b[0] = b[2] = uint8_t(c & 0xff);  // both end points the colour, every index 0
                b[1] = b[3] = uint8_t(c >> 8);
                b[4] = b[5] = b[6] = b[7] = 0;
            }
        }
    }
    const TextureID texture = renderer->addTexture(cube, ID_NONE, 0);
    ASSERT_NE(texture, ID_NONE);
    EXPECT_EQ(desc2D(renderer->getResource(texture)).ArraySize, 6u);
    EXPECT_EQ(desc2D(renderer->getResource(texture)).MipLevels, UINT(LEVELS));

    // Column band f (8 pixels) looks along face f's axis, row band l (6
    // pixels) reads level l.
    const SamplerStateID allLevels =
        renderer->addSamplerState(FILTER_BILINEAR, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    // SampleLevel names the level itself, so the size of the triangle on screen has no influence
    // on it. Seven bands of 6 rows end at row 42; rows below are held at level 6, as columns from
    // 48 on are held at face 5.
    const ShaderID shader =
        renderer->addShader(fullTargetVertexShader, nullptr,
                            "TextureCube Cube;\nSamplerState filter;\n"
                            "float4 main(float4 p : SV_Position) : SV_Target {\n"
                            "    static const float3 axes[6] = {float3(1, 0, 0), float3(-1, 0, 0), float3(0, 1, 0),\n"
                            "                                   float3(0, -1, 0), float3(0, 0, 1), float3(0, 0, -1)};\n"
                            "    return Cube.SampleLevel(filter, axes[min(uint(p.x) / 8, 5)], min(uint(p.y) / 6, 6));\n"
                            "}\n",
                            0, 0, 0, nullptr, nullptr, "cube_levels.shd");
    ASSERT_NE(shader, ID_NONE);
    renderer->reset(RESET_ALL);
    renderer->setShader(shader);
    renderer->setTexture("Cube", texture);
    renderer->setSamplerState("filter", allLevels);
    renderer->setDepthState(noDepthTest);
    renderer->apply();
    renderer->drawArrays(PRIM_TRIANGLES, 0, 3);
    const Pixels p = readBackBuffer();
    p.savePNG("cube_map_levels");
    for (int level = 0; level < LEVELS; ++level) {
        for (int face = 0; face < 6; ++face) {
            const uint32_t want = expand(colour565(face, level));
            // The middle of each cell of the grid: face 2 at level 3 is read at (20, 21). A level
            // uploaded from the wrong offset shows another cell's red or green.
            const uint32_t got = p.at(face * 8 + 4, level * 6 + 3);
            // The tolerance leaves room for a decoder that rounds 5:6:5 colours a little
            // differently from expand.
            EXPECT_TRUE(near(got, want, 2))
                << "face " << face << " level " << level << ": " << hex(got) << ", want " << hex(want);
        }
    }
}

TEST_F(DrawingTest, TexturesFromDDSFilesAreDrawnAsTheFileHoldsThem) {
    // An 8 x 8 DXT1 picture of four blocks, each of one colour (both end
    // points equal, every index 0), in the quadrant layout.
    const uint16_t blockColours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    Image dxt1;
    dxt1.width = dxt1.height = 8;
    dxt1.depth = 1;
    dxt1.mipCount = 1;
    dxt1.format = FORMAT_DXT1;
    dxt1.pixels = static_cast<unsigned char*>(std::malloc(4 * 8));
    ASSERT_NE(dxt1.pixels, nullptr);
    for (int b = 0; b < 4; ++b) {
        unsigned char* block = dxt1.pixels + b * 8;
        // End points are stored low byte first. The colour is written to both, so the block is
        // flat.
        block[0] = block[2] = uint8_t(blockColours[b] & 0xff);
        block[1] = block[3] = uint8_t(blockColours[b] >> 8);
        block[4] = block[5] = block[6] = block[7] = 0;
    }
    Image rgba8;
    fillQuadrants(rgba8, 8);

    struct Case {
        const char* file;
        Image* image;
    } cases[] = {{"quadrants_dxt1.dds", &dxt1}, {"quadrants_rgba8.dds", &rgba8}};
    // Both files must produce the same picture, one through compressed blocks and one through
    // plain texels, so the same check serves for both.
    for (const Case& c : cases) {
        const std::string path = scratchFile(c.file);
        ASSERT_TRUE(c.image->saveDDS(path.c_str())) << imageLastError();
        const TextureID texture = renderer->addTextureFromFile(path.c_str(), linearClamp);
        // Removed right after loading and before the handle is checked, so that a failed load
        // leaves no file behind.
        std::remove(path.c_str());
        ASSERT_NE(texture, ID_NONE) << c.file;
        clearTo(0, 0, 0);
        // The 8 x 8 texels cover 16 x 16 pixels, so each quadrant is 8 pixels wide. The texture's
        // own sampler is linear; drawing with point sampling keeps the colours exact up to the
        // centre.
        drawTexturedRect(4, 4, 20, 20, texture, pointClamp);
        const Pixels p = readBackBuffer();
        if (c.image == &dxt1) p.savePNG("dds_dxt1");
        expectQuadrants(p, 4, 4, 16, c.file);
    }
}

TEST_F(DrawingTest, ThreeChannelImagesGainAnOpaqueAlphaInPlace) {
    Image image;
    unsigned char* rgb = image.create(FORMAT_RGB8, 2, 2);
    ASSERT_NE(rgb, nullptr);
    // Three bytes a texel without padding: texel 1 is (200, 150, 100) and texel 3 is (4, 5, 6).
    // All channel values differ, so a shifted or swapped channel is noticed.
    const unsigned char bytes[12] = {10, 20, 30, 200, 150, 100, 1, 2, 3, 4, 5, 6};
    std::memcpy(rgb, bytes, sizeof bytes);
    const TextureID texture = renderer->addTexture(image, ID_NONE, 0);
    ASSERT_NE(texture, ID_NONE);
    EXPECT_EQ(image.format, FORMAT_RGBA8) << "the caller's image is converted";
    // Read through image.pixels and not through rgb, because the conversion needs 16 bytes where
    // there were 12 and the old pointer need not be valid any more.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(image.pixels)[1], rgba(200, 150, 100, 255));
    // The clear has alpha 0, so the 255 read back below can only come from the texture.
    clearTo(0, 0, 0, 0);
    drawTexturedRect(0, 0, 8, 8, texture, pointClamp);
    const Pixels p = readBackBuffer();
    EXPECT_EQ(p.at(1, 1), rgba(10, 20, 30, 255));
    // Each texel covers 4 x 4 pixels, so (6, 1) lies in texel 1 and (6, 6) in texel 3.
    EXPECT_EQ(p.at(6, 1), rgba(200, 150, 100, 255));
    EXPECT_EQ(p.at(6, 6), rgba(4, 5, 6, 255));
}

TEST_F(DrawingTest, ImagesBecomeTheKindOfTextureTheirShapeAsksFor) {
    // The format, shape and flags go in; the last two fields are what the device's resource must
    // report. The last row shows that SRGB changes nothing for a format that has no sRGB variant.
    struct Case {
        const char* what;
        FORMAT format;
        int width, height, depth;
        unsigned flags;
        D3D10_RESOURCE_DIMENSION dimension;
        DXGI_FORMAT deviceFormat;
    } cases[] = {
        {"a row", FORMAT_RGBA8, 256, 1, 1, 0, D3D10_RESOURCE_DIMENSION_TEXTURE1D, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"a picture", FORMAT_RGBA8, 4, 4, 1, 0, D3D10_RESOURCE_DIMENSION_TEXTURE2D, DXGI_FORMAT_R8G8B8A8_UNORM},
        {"a volume", FORMAT_R8, 16, 16, 16, 0, D3D10_RESOURCE_DIMENSION_TEXTURE3D, DXGI_FORMAT_R8_UNORM},
        {"sRGB bytes", FORMAT_RGBA8, 4, 4, 1, SRGB, D3D10_RESOURCE_DIMENSION_TEXTURE2D,
         DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
        {"sRGB asked of half floats", FORMAT_RGBA16F, 4, 4, 1, SRGB, D3D10_RESOURCE_DIMENSION_TEXTURE2D,
         DXGI_FORMAT_R16G16B16A16_FLOAT},
    };
    for (const Case& c : cases) {
        Image image;
        // The cast comes first so that the whole product is computed as size_t. The volume needs
        // 16 * 16 * 16 * 1 = 4,096 bytes.
        const size_t bytes = size_t(c.width) * c.height * c.depth * getBytesPerPixel(c.format);
        image.width = c.width;
        image.height = c.height;
        image.depth = c.depth;
        image.mipCount = 1;
        image.format = c.format;
        // Zeroed so that the upload reads defined memory. The contents are not looked at again.
        image.pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
        const TextureID texture = renderer->addTexture(image, ID_NONE, c.flags);
        ASSERT_NE(texture, ID_NONE) << c.what;
        ID3D10Resource* resource = renderer->getResource(texture);
        D3D10_RESOURCE_DIMENSION dimension;
        // The dimension decides which cast is valid below, so it is asked of the resource itself
        // and not taken from the expected value.
        resource->GetType(&dimension);
        EXPECT_EQ(dimension, c.dimension) << c.what;
        UINT format = 0;
        if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
            D3D10_TEXTURE1D_DESC d;
            static_cast<ID3D10Texture1D*>(resource)->GetDesc(&d);
            format = d.Format;
        } else if (dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D) {
            D3D10_TEXTURE3D_DESC d;
            static_cast<ID3D10Texture3D*>(resource)->GetDesc(&d);
            format = d.Format;
            EXPECT_EQ(d.Depth, UINT(c.depth)) << c.what;
        } else {
            format = desc2D(resource).Format;
        }
        EXPECT_EQ(format, UINT(c.deviceFormat)) << c.what;
    }
}

TEST_F(DrawingTest, ResizedTargetKeepsItsHandleAndDrawsAtItsNewSize) {
    const TextureID target = renderer->addRenderTarget(16, 16, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
    ASSERT_NE(target, ID_NONE);
    // The handle stays, but the resource behind it is a new one, so getResource has to be called
    // again after a resize.
    ASSERT_TRUE(renderer->resizeRenderTarget(target, 40, 24, 1, 1));
    const D3D10_TEXTURE2D_DESC d = desc2D(renderer->getResource(target));
    EXPECT_EQ(d.Width, 40u);
    EXPECT_EQ(d.Height, 24u);
    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    renderer->begin2D(0, 40, 0, 24);
    clearTo(0, 0, 1);
    const vec4 red = {1, 0, 0, 1};
    // This rectangle lies wholly outside the former 16 x 16 area. With the old viewport it would
    // be clipped away and the pixel at (35, 20) would stay blue.
    drawRect(32, 16, 40, 24, &red);
    const Pixels p = readBack(renderer->getResource(target));
    EXPECT_EQ(p.at(35, 20), rgba(255, 0, 0)) << "the viewport follows the new size";
    EXPECT_EQ(p.at(31, 20), rgba(0, 0, 255));
    // And it can be sampled at the new size.
    beginBackBufferFrame();
    // Drawn at its own size, so the target's last pixel (39, 23) lands on the same place in the
    // back buffer.
    drawTexturedRect(0, 0, 40, 24, target, pointClamp);
    EXPECT_EQ(readBackBuffer().at(39, 23), rgba(255, 0, 0));
}

TEST_F(DrawingTest, RemovedTexturesKeepTheirRowsAndHandlesAreNotReused) {
    const TextureID first = renderer->addRenderTarget(8, 8, 1, 2, FORMAT_RGBA8, 1, ID_NONE, RENDER_SLICES);
    ASSERT_NE(first, ID_NONE);
    // The row stays in the table without a resource. A stale handle therefore finds nothing, and
    // does not reach a texture added later: removing it again does no harm and resizing it returns
    // false.
    renderer->removeTexture(first);
    EXPECT_EQ(renderer->getResource(first), nullptr);
    renderer->removeTexture(first);  // nothing left to release
    EXPECT_FALSE(renderer->resizeRenderTarget(first, 16, 16, 1, 1));
    const TextureID second = renderer->addRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
    // One higher than the first, although the first is gone: the emptied row is not filled again.
    EXPECT_EQ(second, first + 1);
}

TEST_F(DrawingTest, CreationFailuresAreReportedAndAddNothing) {
    Image noFormat;
    // The image gets real memory first and only then the other format, so the format is the one
    // thing that can make the creation fail.
    ASSERT_NE(noFormat.create(FORMAT_RGBA8, 4, 4), nullptr);
    noFormat.format = FORMAT_RGBE8;  // packed: the device has no format for it
    Image empty;
    struct Case {
        const char* what;
        // The lambdas hold references to noFormat and empty, so both have to outlive the table.
        std::function<TextureID()> add;
        const char* message;  // null: silent
    } cases[] = {
        {"a volume colour target", [&] { return renderer->addRenderTarget(8, 8, 2, 1, FORMAT_RGBA8, 1, ID_NONE, 0); },
         nullptr},
        {"a colour target of no device format",
         [&] { return renderer->addRenderTarget(8, 8, 1, 1, FORMAT_RGBE8, 1, ID_NONE, 0); },
         "Couldn't create render target"},
        {"a depth target of a colour format",
         [&] { return renderer->addDepthTarget(8, 8, 1, FORMAT_RGBA8, 1, ID_NONE, 0); },
         "Couldn't create depth target"},
        {"a texture of no device format", [&] { return renderer->addTexture(noFormat, ID_NONE, 0); },
         "Couldn't create texture"},
        {"a texture of an empty image", [&] { return renderer->addTexture(empty, ID_NONE, 0); },
         "Couldn't create texture"},
        {"no resource handed in", [&] { return renderer->addTextureResource(nullptr); }, nullptr},
    };
    // Handles go up by one, so the one after this target is what the next successful creation must
    // get, however many attempts fail in between.
    const TextureID next = renderer->addRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0) + 1;
    for (const Case& c : cases) {
        // 0 is a valid handle and not ID_NONE, so the check below cannot pass merely because of
        // the starting value.
        TextureID id = 0;
        const std::vector<std::string> errors = errorsDuring([&] { id = c.add(); });
        EXPECT_EQ(id, ID_NONE) << c.what;
        if (c.message) {
            ASSERT_EQ(errors.size(), 1u) << c.what;
            EXPECT_EQ(errors[0], c.message) << c.what;
        } else {
            EXPECT_TRUE(errors.empty()) << c.what;
        }
    }
    EXPECT_EQ(renderer->addRenderTarget(8, 8, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0), next) << "the table is unchanged";
}

TEST_F(DrawingTest, BlockTargetRawCopiedIntoABC1TextureSamplesAsItsBlocks) {
    // The block target: 256 x 256 texels of two 32-bit unsigned integers.
    const TextureID blocks = renderer->addRenderTarget(256, 256, 1, 1, FORMAT_RG32UI, 1, ID_NONE, 0);
    ASSERT_NE(blocks, ID_NONE);
    const D3D10_TEXTURE2D_DESC d = desc2D(renderer->getResource(blocks));
    EXPECT_EQ(d.Width, 256u);
    EXPECT_EQ(d.Height, 256u);
    EXPECT_EQ(d.Format, UINT(DXGI_FORMAT_R32G32_UINT));
    // Both flags are needed: the block target is written by a shader here, and render targets can
    // also be sampled.
    EXPECT_EQ(d.BindFlags, UINT(D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_RENDER_TARGET));

    // Each texel is one BC1 block: end point 0 a colour from the block's
    // place (red across, green down, some blue), end point 1 black, and
    // indices 0 and 1 in a checkerboard of single texels.
    const ShaderID writer = renderer->addShader(fullTargetVertexShader, nullptr,
                                                "uint2 main(float4 p : SV_Position) : SV_Target {\n"
                                                "    uint x = uint(p.x), y = uint(p.y);\n"
                                                "    uint c0 = ((x >> 3) << 11) | ((y >> 2) << 5) | 8;\n"
                                                "    return uint2(c0, 0x11441144);\n"
                                                "}\n",
                                                0, 0, 0, nullptr, nullptr, "blocks.shd");
    ASSERT_NE(writer, ID_NONE);
    // The writer gives block (100, 50) red 100 >> 3 = 12, green 50 >> 2 = 12 and blue 8. End point
    // 0 is the low half of the first integer; end point 1 is the high half, left at 0 for black.
    // The second integer holds the sixteen 2-bit indices.
    renderer->bindRenderTargets(&blocks, 1, ID_NONE, -1, nullptr);
    renderer->reset(RESET_ALL);
    renderer->setShader(writer);
    renderer->setDepthState(noDepthTest);
    renderer->apply();
    renderer->drawArrays(PRIM_TRIANGLES, 0, 3);

    // 1,024 / 4 = 256 blocks each way, one for each texel of the block target, and both take 8
    // bytes. This match is what lets the raw copy turn texels into blocks.
    D3D10_TEXTURE2D_DESC bc1Desc = {
        1024, 1024, 1, 1, DXGI_FORMAT_BC1_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ID3D10Texture2D* bc1Texture = nullptr;
    ASSERT_EQ(renderer->getDevice()->CreateTexture2D(&bc1Desc, nullptr, &bc1Texture), S_OK);
    // The renderer takes over the test's reference, so bc1Texture is not released here.
    const TextureID bc1 = renderer->addTextureResource(bc1Texture);
    ASSERT_NE(bc1, ID_NONE);
    renderer->getDevice()->CopyResource(bc1Texture, renderer->getResource(blocks));

    // Drawn 1:1 into a 1024 x 1024 target and compared texel by texel with
    // the decoded blocks.
    const TextureID view = renderer->addRenderTarget(1024, 1024, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
    ASSERT_NE(view, ID_NONE);
    renderer->bindRenderTargets(&view, 1, ID_NONE, -1, nullptr);
    // One unit per pixel over the full 1,024, so that every texel of the texture is sampled once
    // at its own pixel.
    renderer->begin2D(0, 1024, 0, 1024);
    drawTexturedRect(0, 0, 1024, 1024, bc1, pointClamp);
    const Pixels p = readBack(renderer->getResource(view));
    p.savePNG("bc1_from_block_target");
    int wrong = 0;
    for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 1024; ++x) {
            const int bx = x / 4, by = y / 4;
            // Neighbours differ: (0, 0) has the block's colour, (1, 0) and (0, 1) are black, (1,
            // 1) has the colour again. As blocks are 4 wide, the pattern runs on across their
            // borders.
            const bool black = ((x ^ y) & 1) != 0;
            // 5:6:5 to 8 bits by bit replication.
            const unsigned r5 = unsigned(bx >> 3), g6 = unsigned(by >> 2), b5 = 8;
            // Block (100, 50) has r5 = 12, g6 = 12 and b5 = 8, which become 99, 48 and 66.
            const uint32_t expected =
                black ? rgba(0, 0, 0) : rgba(r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2);
            // All wrong texels are counted but only the first five are printed, as there are over
            // a million to compare.
            if (!near(p.at(x, y), expected) && ++wrong <= 5)
                ADD_FAILURE() << "texel " << x << "," << y << ": " << hex(p.at(x, y)) << " not " << hex(expected);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(DrawingTest, ResizingAnArrayTargetRemakesItsSliceViews) {
    const TextureID target = renderer->addRenderTarget(8, 8, 1, 2, FORMAT_RGBA8, 1, ID_NONE, RENDER_SLICES);
    ASSERT_NE(target, ID_NONE);
    // Grows from two slices to three while the size shrinks, so slice 2 can only be bound if the
    // views were made anew for the new resource.
    ASSERT_TRUE(renderer->resizeRenderTarget(target, 4, 4, 1, 3));
    EXPECT_EQ(desc2D(renderer->getResource(target)).ArraySize, 3u);
    for (int slice = 0; slice < 3; ++slice) {
        renderer->bindRenderTargets(&target, 1, ID_NONE, -1, &slice);
        // The comparisons turn into 0 or 1, giving slice 0 red, slice 1 green and slice 2 blue.
        // Views that pointed at the wrong slice would mix up the colours read back below.
        clearTo(slice == 0, slice == 1, slice == 2);
    }
    const uint32_t expected[3] = {rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255)};
    for (int slice = 0; slice < 3; ++slice) {
        const Pixels p = readBack(renderer->getResource(target), unsigned(slice));
        EXPECT_EQ(p.width, 4);
        EXPECT_EQ(p.at(3, 3), expected[slice]) << "slice " << slice;
    }
}

TEST_F(DrawingTest, DestroyingTheRendererReleasesEverythingItMade) {
    // Every object the device makes holds a reference to the device, so
    // once the renderer is gone the device is held as before it was made.
    auto deviceReferences = [&] {
        // Release returns the count that is left, so taking a reference and dropping it again
        // reads the count without changing it.
        glDevice->AddRef();
        return glDevice->Release();
    };
    // The fixture's renderer goes first, so that the count taken next contains only references
    // held by others, such as the back buffer's.
    delete renderer;
    renderer = nullptr;
    const UINT before = deviceReferences();

    renderer = new InspectableRenderer(recording);
    renderer->setFrameBuffer(backBufferRTV, nullptr);
    // The fixture's state handles came from the deleted renderer. Only the DefaultStates part of
    // the fixture is replaced here; pointClamp is not covered by it and is made again on the next
    // line.
    static_cast<DefaultStates&>(*this) = addDefaultStates(renderer);
    pointClamp = renderer->addSamplerState(FILTER_NEAREST, ADDRESS_CLAMP, ADDRESS_CLAMP, ADDRESS_CLAMP, 0, 1, 0);
    ASSERT_EQ(cullNone, 0);
    Image image;
    fillQuadrants(image, 4);
    const TextureID texture = renderer->addTexture(image, pointClamp, 0);
    const TextureID slices = renderer->addRenderTarget(8, 8, 1, 2, FORMAT_RGBA8, 1, ID_NONE, RENDER_SLICES);
    // Asks for slice views both for drawing and for reading, so that the clean-up has to release
    // every kind of view a texture can be given here.
    const TextureID depth =
        renderer->addDepthTarget(8, 8, 2, FORMAT_D24S8, 1, ID_NONE, SAMPLE_DEPTH | SAMPLE_SLICES | RENDER_SLICES);
    ASSERT_TRUE(texture != ID_NONE && slices != ID_NONE && depth != ID_NONE);
    D3D10_TEXTURE2D_DESC d = {
        4, 4, 1, 1, DXGI_FORMAT_BC1_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ID3D10Texture2D* handedIn = nullptr;
    ASSERT_EQ(glDevice->CreateTexture2D(&d, nullptr, &handedIn), S_OK);
    // The renderer owns this texture from now on. The test never releases it, so the final count
    // also shows that the renderer does.
    renderer->addTextureResource(handedIn);
    const VertexBufferID buffer = renderer->addVertexBuffer(64, BUFFER_DEFAULT, nullptr);
    const uint16_t indices[3] = {0, 1, 2};
    const IndexBufferID indexBuffer = renderer->addIndexBuffer(3, 2, BUFFER_STATIC, indices);
    ASSERT_TRUE(buffer != ID_NONE && indexBuffer != ID_NONE);

    // These draws and finish make the renderer create what it only makes on first use: the 2D
    // shaders and layouts, the rolling buffer and the query. Without them the test would not cover
    // the release of those.
    beginBackBufferFrame();
    drawRect(0, 0, 8, 8, nullptr);
    drawTexturedRect(8, 0, 16, 8, texture, pointClamp, blendSrcAlpha);
    renderer->finish();
    // Shows that the count does rise with the objects made. If it did not, the equality at the end
    // would prove nothing.
    EXPECT_GT(deviceReferences(), before);

    delete renderer;
    // Set to null so that the fixture is not left with a pointer to the deleted renderer.
    renderer = nullptr;
    EXPECT_EQ(deviceReferences(), before);
}
