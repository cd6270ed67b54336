// Resources: uploads of every texture kind and format class read back through
// a shader, clears, staging readback with its pitch, UpdateSubresource, the
// raw copy into a BC1 texture, buffer copies, and resolve.

#include "tests/gpu/device/device_fixture.h"

#include <cmath>

namespace {

// Moves the float's sign to bit 15, changes the exponent bias from 127 to 15 and keeps the top 10
// mantissa bits, dropping the rest without rounding. For 0.5f the exponent field 126 becomes 14,
// giving 0x3800; for -2.0f the result is 0xc000. The rebiased exponent has to land in 1..30, since
// nothing here handles overflow, infinities or half subnormals.
uint16_t half(float f) {
    // Exact for the small values the tests use (normal numbers, 10-bit mantissa).
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    // Zero has exponent field 0, which the rebias below would turn into a negative number that
    // wraps and fills the result with stray bits. Negative zero also compares equal to 0 and comes
    // back as plain 0.
    if (f == 0) return 0;
    uint32_t sign = (bits >> 16) & 0x8000, exponent = ((bits >> 23) & 0xff) - 127 + 15, mantissa = (bits >> 13) & 0x3ff;
    return uint16_t(sign | (exponent << 10) | mantissa);
}

}  // namespace

// Lets a test state what a shader should see in a resource: the value is drawn into a float
// target, read back and compared per channel. This checks the upload, the view and the sampling
// together, where a plain read back would check the stored bytes alone.
class TextureReadTest : public DeviceTest {
protected:
    // Renders a width x height RGBA32F target whose pixel (x, y) is `expression`
    // of the HLSL declarations, with texture slot 0 holding `view`, and reads it.
    Image readThroughShader(ID3D10ShaderResourceView* view, const std::string& declarations,
                            const std::string& expression, UINT width, UINT height,
                            ID3D10SamplerState* sampler = nullptr) {
        // A 32-bit float target neither clamps nor quantises, so results such as -2, 1e6 or a
        // converted integer reach the comparison as the shader returned them.
        ID3D10Texture2D* target = texture2D(width, height, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D10_BIND_RENDER_TARGET);
        bindTarget(targetView(target), width, height);
        // SV_Position carries pixel centres, so p.x = 2.5 truncates to x = 2. The expression is
        // pasted into the return statement and may use x, y, uv and whatever the declarations
        // introduce, but it has to convert to float4.
        ID3D10PixelShader* ps =
            pixelShader(declarations +
                        "\nfloat4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target {\n"
                        "    int x = int(p.x), y = int(p.y);\n    return " +
                        expression + ";\n}\n");
        // The address of the parameter serves as an array of one view. Slot 0 is replaced on each
        // call, which lets a test look at several views in turn.
        device->PSSetShaderResources(0, 1, &view);
        // Without a sampler the slot keeps what the caller bound before; it is not reset. The
        // default sampler check relies on this, because it binds a null sampler itself and then
        // calls without one.
        if (sampler) device->PSSetSamplers(0, 1, &sampler);
        drawFullTarget(ps);
        return readBack(target);
    }

    // Expects an image of four floats per pixel, as readThroughShader returns. A tolerance of 0
    // demands exact equality, because EXPECT_NEAR accepts a difference no larger than the
    // tolerance.
    static void expectPixel(const Image& image, UINT x, UINT y, float r, float g, float b, float a, float tolerance,
                            const char* what) {
        const float* p = image.floats(x, y);
        EXPECT_NEAR(p[0], r, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, tolerance) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[3], a, tolerance) << what << " at " << x << "," << y;
    }
};

// Gives each texel of both levels its own colour, so a flipped row order, a swapped level or a
// wrong pitch changes at least one compared pixel.
TEST_F(TextureReadTest, Texture2DRowZeroIsTopAndLevelsAreUploaded) {
    // Level 0: 4 x 4 texels, red = x, green = y (in 1/255); level 1: 2 x 2.
    std::vector<uint8_t> level0(4 * 4 * 4), level1(2 * 2 * 4);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) {
            // Texels lie row by row at four bytes each, so texel (2, 1) starts at byte 24 and
            // holds 20, 10, 0, 255.
            uint8_t* p = &level0[(y * 4 + x) * 4];
            p[0] = uint8_t(x * 10), p[1] = uint8_t(y * 10), p[2] = 0, p[3] = 255;
        }
    // Red 200 occurs nowhere in level 0, whose red stops at 30, so reading the wrong level cannot
    // pass. Green counts 0, 50, 100, 150 in row order, and blue stays at the vector's initial
    // zero.
    for (UINT i = 0; i < 4; ++i) level1[i * 4] = 200, level1[i * 4 + 1] = uint8_t(i * 50), level1[i * 4 + 3] = 255;
    // The leading numbers are width, height, level count and array size. An immutable texture
    // takes its contents at creation, so data for both levels has to be passed along.
    D3D10_TEXTURE2D_DESC d = {
        4, 4, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    // One entry per level, largest first. The row pitches are texels times four bytes: 16 for the
    // 4-wide level and 8 for the 2-wide one.
    D3D10_SUBRESOURCE_DATA init[2] = {{level0.data(), 16, 0}, {level1.data(), 8, 0}};
    ID3D10Texture2D* texture = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&d, init, &texture), S_OK);
    owned.push_back(texture);
    ID3D10ShaderResourceView* view = shaderView(texture);
    // Load takes whole texel coordinates with the level as third component and applies no filter.
    // With a target as large as the level, each pixel shows exactly one texel.
    Image top = readThroughShader(view, "Texture2D t : register(t0);", "t.Load(int3(x, y, 0))", 4, 4);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) expectPixel(top, x, y, x * 10 / 255.0f, y * 10 / 255.0f, 0, 1, 1e-3f, "level 0");
    // The target shrinks to 2 x 2 with the level, since a Load outside a level yields zero rather
    // than an edge texel.
    Image second = readThroughShader(view, "Texture2D t : register(t0);", "t.Load(int3(x, y, 1))", 2, 2);
    for (UINT i = 0; i < 4; ++i)
        expectPixel(second, i % 2, i / 2, 200 / 255.0f, i * 50 / 255.0f, 0, 1, 1e-3f, "level 1");
}

// Uploads the same small texel rows as 1D array, 2D array and volume, then a cube with its own
// colours, and checks that the view's slice range and the shader's coordinates select the right
// data.
TEST_F(TextureReadTest, EveryTextureKindThroughItsView) {
    // Each slice s, texel x holds red = 10 * s + x (1/255 units).
    auto texels = [](UINT count, UINT slice) {
        // The checks use four texels of a slice, so their red values are 0..3, 10..13 and 20..23
        // and a slice mix-up shows. The largest value built is 10 * 2 + 15 = 35, well within a
        // byte.
        std::vector<uint8_t> v(count * 4);
        for (UINT x = 0; x < count; ++x) v[x * 4] = uint8_t(10 * slice + x), v[x * 4 + 3] = 255;
        return v;
    };
    // These vectors own the bytes that the pointer array below refers to, so they have to live
    // until the last texture in this test has been created.
    const std::vector<uint8_t> s0 = texels(16, 0), s1 = texels(16, 1), s2 = texels(16, 2);
    const uint8_t* slices[] = {s0.data(), s1.data(), s2.data()};

    {  // 1D array of 3, a one-slice 1D array view of slice 2
        D3D10_TEXTURE1D_DESC d = {
            4, 1, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        D3D10_SUBRESOURCE_DATA init[3];
        // A 1D slice is a single row, so neither a row pitch nor a slice pitch is needed.
        for (UINT s = 0; s < 3; ++s) init[s] = {slices[s], 0, 0};
        ID3D10Texture1D* t = nullptr;
        ASSERT_EQ(device->CreateTexture1D(&d, init, &t), S_OK);
        owned.push_back(t);
        D3D10_SHADER_RESOURCE_VIEW_DESC1 v = {};
        v.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        v.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE1DARRAY;
        // The fields are first level, level count, first slice and slice count. Slice numbers in
        // the shader count from the view's first slice, so index 0 here reaches slice 2 of the
        // texture and red 20 + x.
        v.Texture1DArray = {0, 1, 2, 1};
        Image image =
            readThroughShader(shaderView(t, &v), "Texture1DArray t : register(t0);", "t.Load(int3(x, 0, 0))", 4, 1);
        for (UINT x = 0; x < 4; ++x) expectPixel(image, x, 0, (20 + x) / 255.0f, 0, 0, 1, 1e-3f, "1D array slice 2");
        // The view made without a description is indexed over the whole array, so shader index 1
        // is slice 1 of the texture and red is 10 + x.
        Image whole =
            readThroughShader(shaderView(t), "Texture1DArray t : register(t0);", "t.Load(int3(x, 1, 0))", 4, 1);
        for (UINT x = 0; x < 4; ++x) expectPixel(whole, x, 0, (10 + x) / 255.0f, 0, 0, 1, 1e-3f, "1D array, slice 1");
    }
    {  // 2D array of 3 (2 x 2), a one-slice view of slice 1
        D3D10_TEXTURE2D_DESC d = {
            2, 2, 1, 3, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        D3D10_SUBRESOURCE_DATA init[3];
        // Two texels per row make a pitch of 8, so a slice takes the first 16 bytes of its source,
        // which are texels 0 to 3.
        for (UINT s = 0; s < 3; ++s) init[s] = {slices[s], 8, 0};
        ID3D10Texture2D* t = nullptr;
        ASSERT_EQ(device->CreateTexture2D(&d, init, &t), S_OK);
        owned.push_back(t);
        D3D10_SHADER_RESOURCE_VIEW_DESC1 v = {};
        v.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        v.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2DARRAY;
        // Level 0, one level, starting at slice 1, one slice. The shader again asks for index 0
        // and should see red 10 to 13.
        v.Texture2DArray = {0, 1, 1, 1};
        Image image =
            readThroughShader(shaderView(t, &v), "Texture2DArray t : register(t0);", "t.Load(int4(x, y, 0, 0))", 2, 2);
        for (UINT i = 0; i < 4; ++i)
            expectPixel(image, i % 2, i / 2, (10 + i) / 255.0f, 0, 0, 1, 1e-3f, "2D array slice 1");
    }
    {  // 3D, 2 x 2 x 3: pixel (x, y) of a 6 x 2 target reads texel (x % 2, y, x / 2)
        D3D10_TEXTURE3D_DESC d = {
            2, 2, 3, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
        std::vector<uint8_t> volume;
        // Sixteen bytes are one 2 x 2 layer. Laying the three layers end to end gives the 48
        // contiguous bytes that a volume upload expects.
        for (UINT z = 0; z < 3; ++z) volume.insert(volume.end(), slices[z], slices[z] + 16);
        // A volume level is one subresource however deep it is, so a single entry describes it: 8
        // bytes from row to row and 16 from layer to layer.
        D3D10_SUBRESOURCE_DATA init = {volume.data(), 8, 16};
        ID3D10Texture3D* t = nullptr;
        ASSERT_EQ(device->CreateTexture3D(&d, &init, &t), S_OK);
        owned.push_back(t);
        // The layers appear side by side in the target. Pixel (5, 1) loads texel (1, 1) of layer
        // 2, whose red is 20 + 2 + 1 = 23.
        Image image =
            readThroughShader(shaderView(t), "Texture3D t : register(t0);", "t.Load(int4(x % 2, y, x / 2, 0))", 6, 2);
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 6; ++x)
                expectPixel(image, x, y, (10 * (x / 2) + y * 2 + x % 2) / 255.0f, 0, 0, 1, 1e-3f, "3D");
    }
    {  // cube: face f is one colour, red = 40 * f; sampled along each axis
        // A cube is a 2D array of six square slices carrying the cube flag; the slices are the
        // faces in the order +X, -X, +Y, -Y, +Z, -Z.
        D3D10_TEXTURE2D_DESC d = {2,
                                  2,
                                  1,
                                  6,
                                  DXGI_FORMAT_R8G8B8A8_UNORM,
                                  {1, 0},
                                  D3D10_USAGE_IMMUTABLE,
                                  D3D10_BIND_SHADER_RESOURCE,
                                  0,
                                  D3D10_RESOURCE_MISC_TEXTURECUBE};
        std::vector<std::vector<uint8_t>> faces;
        D3D10_SUBRESOURCE_DATA init[6];
        for (UINT f = 0; f < 6; ++f) {
            // Growing the outer vector moves the inner ones but leaves their heap buffers in
            // place, so the data pointers stored for earlier faces stay valid.
            faces.push_back(std::vector<uint8_t>(16, 0));
            for (UINT i = 0; i < 4; ++i) faces[f][i * 4] = uint8_t(40 * f), faces[f][i * 4 + 3] = 255;
            init[f] = {faces[f].data(), 8, 0};
        }
        ID3D10Texture2D* t = nullptr;
        ASSERT_EQ(device->CreateTexture2D(&d, init, &t), S_OK);
        owned.push_back(t);
        D3D10_SAMPLER_DESC sd = defaultSamplerDesc();
        // Point filtering takes one texel of one face, so neither a neighbouring face nor another
        // texel can blend into the result.
        sd.Filter = D3D10_FILTER_MIN_MAG_MIP_POINT;
        ID3D10SamplerState* sampler = nullptr;
        ASSERT_EQ(device->CreateSamplerState(&sd, &sampler), S_OK);
        owned.push_back(sampler);
        // The axes are listed in face order, so pixel f looks straight at face f. Pixel 3 looks
        // along -Y and should read red 120.
        Image image = readThroughShader(shaderView(t),
                                        "TextureCube t : register(t0); SamplerState s : register(s0);\n"
                                        "static const float3 axes[6] = { float3(1,0,0), float3(-1,0,0), float3(0,1,0), "
                                        "float3(0,-1,0), float3(0,0,1), float3(0,0,-1) };",
                                        "t.Sample(s, axes[x])", 6, 1, sampler);
        for (UINT f = 0; f < 6; ++f) expectPixel(image, f, 0, 40 * f / 255.0f, 0, 0, 1, 1e-3f, "cube face");
    }
}

// Runs one texel or block per format class through upload, view and Load. The expected floats show
// the conversion that the class calls for, such as normalising, sRGB decoding, integer conversion
// or block decoding.
TEST_F(TextureReadTest, OneFormatOfEachClass) {
    struct Case {
        const char* what;
        UINT format;
        std::vector<uint8_t> texel;  // one 1 x 1 texel, or one 4 x 4 block
        // The element type has to suit the format class: uint4 or int4 for the integer formats and
        // float4 for the others.
        const char* declaration;
        float expected[4];
        float tolerance;
    };
    auto bytesOf = [](const void* p, size_t n) {
        // Copies the bytes, so a case owns its data and does not depend on the arrays it was built
        // from.
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    };
    const uint16_t halves[4] = {half(0.5f), half(-2.0f), half(8.0f), half(1.0f)};
    const float floats[4] = {0.25f, -1.5f, 1e6f, 3.0f};
    // A float cannot hold 0xffffffff or 123456789 exactly; the nearest values are 4294967296 and
    // 123456792. The expected constants round the same way in the table below, so both sides of
    // the comparison meet.
    const uint32_t uints[4] = {7, 0xffffffffu, 123456789u, 0};
    const int16_t shorts[2] = {-300, 12000};
    // BC blocks: every texel uses endpoint 0. BC1 endpoint 0 = pure red (5:6:5),
    // endpoint 1 = black, so the four-colour palette; BC2/BC3 add alpha; BC4/BC5
    // single channels with endpoint 0 = 255 (BC5 green = 0).
    const uint8_t bc1[8] = {0x00, 0xf8, 0x00, 0x00, 0, 0, 0, 0};
    // BC5 is two BC4 blocks, red then green. The green half has its endpoints in the order 0, 255,
    // so index 0 selects 0 there while it selects 255 in the red half.
    uint8_t bc2[16] = {}, bc3[16] = {}, bc4[8] = {255, 0, 0, 0, 0, 0, 0, 0},
            bc5[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0};
    // BC2 stores four bits of alpha per texel, so one byte 0x88 covers two texels with the value 8
    // of 15.
    for (int i = 0; i < 8; ++i) bc2[i] = 0x88;  // alpha 8/15 everywhere
    // In BC2 and BC3 the alpha data fills the first eight bytes and the colour block follows,
    // hence the offset of 8.
    std::memcpy(bc2 + 8, bc1, 8);
    bc3[0] = 128, bc3[1] = 0;  // alpha endpoint 0 = 128, every index 0
    std::memcpy(bc3 + 8, bc1, 8);
    // The sRGB case turns red 188 into ((188/255 + 0.055) / 1.055)^2.4, about 0.5029, while alpha
    // 128 stays linear at 128/255. Formats with fewer channels than four read as 0 for missing
    // green and blue and 1 for missing alpha.
    const std::vector<Case> cases = {
        {"unorm 8",
         DXGI_FORMAT_R8G8B8A8_UNORM,
         {51, 102, 153, 204},
         "Texture2D<float4> t : register(t0);",
         {0.2f, 0.4f, 0.6f, 0.8f},
         1e-3f},
        {"srgb decodes",
         DXGI_FORMAT_R8G8B8A8_UNORM_SRGB,
         {188, 0, 255, 128},
         "Texture2D<float4> t : register(t0);",
         {0.5029f, 0, 1, 128 / 255.0f},
         2e-3f},
        {"half float",
         DXGI_FORMAT_R16G16B16A16_FLOAT,
         bytesOf(halves, 8),
         "Texture2D<float4> t : register(t0);",
         {0.5f, -2, 8, 1},
         0},
        {"float",
         DXGI_FORMAT_R32G32B32A32_FLOAT,
         bytesOf(floats, 16),
         "Texture2D<float4> t : register(t0);",
         {0.25f, -1.5f, 1e6f, 3},
         0},
        {"one channel: green, blue 0, alpha 1",
         DXGI_FORMAT_R8_UNORM,
         {255},
         "Texture2D<float4> t : register(t0);",
         {1, 0, 0, 1},
         1e-3f},
        {"unsigned integer",
         DXGI_FORMAT_R32G32B32A32_UINT,
         bytesOf(uints, 16),
         "Texture2D<uint4> t : register(t0);",
         {7, 4294967295.0f, 123456789.0f, 0},
         1},
        {"signed integer",
         DXGI_FORMAT_R16G16_SINT,
         bytesOf(shorts, 4),
         "Texture2D<int4> t : register(t0);",
         {-300, 12000, 0, 1},
         0},
        {"bc1", DXGI_FORMAT_BC1_UNORM, bytesOf(bc1, 8), "Texture2D<float4> t : register(t0);", {1, 0, 0, 1}, 1e-3f},
        {"bc2",
         DXGI_FORMAT_BC2_UNORM,
         bytesOf(bc2, 16),
         "Texture2D<float4> t : register(t0);",
         {1, 0, 0, 8 / 15.0f},
         1e-3f},
        {"bc3",
         DXGI_FORMAT_BC3_UNORM,
         bytesOf(bc3, 16),
         "Texture2D<float4> t : register(t0);",
         {1, 0, 0, 128 / 255.0f},
         2e-3f},
        {"bc4", DXGI_FORMAT_BC4_UNORM, bytesOf(bc4, 8), "Texture2D<float4> t : register(t0);", {1, 0, 0, 1}, 1e-3f},
        {"bc5", DXGI_FORMAT_BC5_UNORM, bytesOf(bc5, 16), "Texture2D<float4> t : register(t0);", {1, 0, 0, 1}, 1e-3f},
    };
    for (const Case& c : cases) {
        const FormatInfo* info = lookupFormat(c.format);
        ASSERT_NE(info, nullptr) << c.what;
        // A block-compressed texture needs a top level made of whole 4 x 4 blocks, so the smallest
        // one is 4 x 4; other formats manage with a single texel.
        const UINT size = info->compressed ? 4 : 1;
        D3D10_TEXTURE2D_DESC d = {size, size, 1, 1, c.format, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE,
                                  0,    0};
        // The data is one row of texels or one row of blocks, so its full size is also its row
        // pitch.
        D3D10_SUBRESOURCE_DATA init = {c.texel.data(), UINT(c.texel.size()), 0};
        ID3D10Texture2D* t = nullptr;
        ASSERT_EQ(device->CreateTexture2D(&d, &init, &t), S_OK) << c.what;
        owned.push_back(t);
        // The outer float4 converts the uint4 and int4 loads, which the float target could not
        // take directly, and leaves float4 loads unchanged.
        Image image = readThroughShader(shaderView(t), c.declaration, "float4(t.Load(int3(x, y, 0)))", size, size);
        for (UINT y = 0; y < size; ++y)
            for (UINT x = 0; x < size; ++x)
                expectPixel(image, x, y, c.expected[0], c.expected[1], c.expected[2], c.expected[3], c.tolerance,
                            c.what);
    }
}

// Checks that a typeless texture takes its meaning from the view: the same bytes read linear or
// sRGB, and depth written through one format is read through another.
TEST_F(TextureReadTest, TypelessThroughTypedViewsAndDepthThroughItsReadFormat) {
    // The byte 188 reads as 0.737 through the linear view and about 0.503 through the sRGB one,
    // far enough apart that mixing up the two views fails.
    const uint8_t texel[4] = {188, 188, 188, 255};
    D3D10_TEXTURE2D_DESC d = {
        1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_TYPELESS, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {texel, 4, 0};
    ID3D10Texture2D* t = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&d, &init, &t), S_OK);
    owned.push_back(t);
    D3D10_SHADER_RESOURCE_VIEW_DESC1 v = {};
    v.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2D;
    // A level count of -1 stands for all levels from the first one on, which here is a single
    // level.
    v.Texture2D = {0, UINT(-1)};
    v.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    Image linear = readThroughShader(shaderView(t, &v), "Texture2D t : register(t0);", "t.Load(int3(x, y, 0))", 1, 1);
    expectPixel(linear, 0, 0, 188 / 255.0f, 188 / 255.0f, 188 / 255.0f, 1, 1e-3f, "unorm view");
    // The description is reused with nothing but the format changed, so any difference between the
    // two images comes from how the view interprets the bytes.
    v.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    Image srgb = readThroughShader(shaderView(t, &v), "Texture2D t : register(t0);", "t.Load(int3(x, y, 0))", 1, 1);
    expectPixel(srgb, 0, 0, 0.5029f, 0.5029f, 0.5029f, 1, 2e-3f, "srgb view");

    // clang-format off
    struct DepthCase {
        // The texture is created typeless, the depth view uses the depth format and the shader
        // view the colour format of the same size. A depth format cannot itself serve as a shader
        // view format.
        UINT typeless, depth, read;
    } depthCases[] = {
        {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24_UNORM_X8_TYPELESS},
        {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM},
        {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32_FLOAT},
    };
    // clang-format on
    for (const DepthCase& c : depthCases) {
        D3D10_TEXTURE2D_DESC dd = {
            4, 4, 1, 1, c.typeless, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_DEPTH_STENCIL | D3D10_BIND_SHADER_RESOURCE,
            0, 0};
        ID3D10Texture2D* depthTexture = nullptr;
        ASSERT_EQ(device->CreateTexture2D(&dd, nullptr, &depthTexture), S_OK) << c.typeless;
        owned.push_back(depthTexture);
        D3D10_DEPTH_STENCIL_VIEW_DESC dv = {};
        // With typeless storage the view has to name the depth format, because the texture alone
        // does not say how its bits are to be read.
        dv.Format = c.depth;
        dv.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2D;
        ID3D10DepthStencilView* dsv = nullptr;
        ASSERT_EQ(device->CreateDepthStencilView(depthTexture, &dv, &dsv), S_OK);
        owned.push_back(dsv);
        // The stencil flag is passed for the two formats without stencil as well, so the clear
        // also has to cope with a flag that has nothing to act on.
        device->ClearDepthStencilView(dsv, D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 0.25f, 0);
        D3D10_SHADER_RESOURCE_VIEW_DESC1 sv = {};
        sv.Format = c.read;
        sv.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2D;
        sv.Texture2D = {0, 1};
        // Depth arrives in the red channel. The shader fills in the other three, so the check does
        // not depend on what a depth view returns there.
        Image image = readThroughShader(shaderView(depthTexture, &sv), "Texture2D t : register(t0);",
                                        "float4(t.Load(int3(x, y, 0)).r, 0, 0, 1)", 4, 4);
        // 0.25 is not exact in the normalised formats: 16 bits store 16384/65535, about 0.250004,
        // which the tolerance of 1e-4 covers.
        expectPixel(image, 2, 3, 0.25f, 0, 0, 1, 1e-4f, "depth read");
    }
}

// Clears through a state that would block any draw, then compares the raw bytes. The expected
// bytes follow the target format: 0.5 becomes 128 as unorm but 188 after sRGB encoding, and
// integer targets take 65536 as a number rather than a fraction.
TEST_F(DeviceTest, ClearsFollowTheTargetFormatAndIgnoreScissorAndMasks) {
    struct Case {
        const char* what;
        UINT format;
        FLOAT color[4];
        // Holds exactly one texel, so its length is also the number of bytes compared per pixel.
        std::vector<uint8_t> expected;
    };
    auto bytesOf = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> b(words.size() * 4);
        std::memcpy(b.data(), words.begin(), b.size());
        return b;
    };
    // clang-format off
    const Case cases[] = {
        {"unorm", DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0.5f, 0, 0.2f}, {255, 128, 0, 51}},
        {"srgb encodes", DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, {0.5f, 0, 1, 1}, {188, 0, 255, 255}},
        {"unsigned integer", DXGI_FORMAT_R32G32_UINT, {7, 65536, 0, 0}, bytesOf({7, 65536})},
        {"float", DXGI_FORMAT_R32_FLOAT, {-2.5f, 0, 0, 0}, bytesOf({0xc0200000u})},
    };
    // clang-format on
    // A scissor rectangle and write mask that would hide everything if a clear honoured them.
    D3D10_RASTERIZER_DESC r = {D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, TRUE, FALSE, FALSE};
    Ref<ID3D10RasterizerState> scissored;
    ASSERT_EQ(device->CreateRasterizerState(&r, scissored.out()), S_OK);
    // Zeroing the description leaves the write mask of all eight targets at 0, which is what stops
    // draws from writing colour.
    D3D10_BLEND_DESC b = {};
    // Zero is not a valid blend factor or operation in Direct3D 10, so these fields need real
    // values even though blending stays off.
    b.SrcBlend = b.SrcBlendAlpha = D3D10_BLEND_ONE;
    b.DestBlend = b.DestBlendAlpha = D3D10_BLEND_ZERO;
    b.BlendOp = b.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    Ref<ID3D10BlendState> noWrites;
    ASSERT_EQ(device->CreateBlendState(&b, noWrites.out()), S_OK);
    for (const Case& c : cases) {
        ID3D10Texture2D* t = texture2D(3, 2, c.format, D3D10_BIND_RENDER_TARGET);
        ID3D10RenderTargetView* v = targetView(t);
        device->RSSetState(scissored);
        // An empty rectangle lets no pixel pass the scissor test that the rasterizer state above
        // switches on.
        D3D10_RECT nothing = {0, 0, 0, 0};
        device->RSSetScissorRects(1, &nothing);
        device->OMSetBlendState(noWrites, nullptr, 0xffffffffu);
        device->OMSetRenderTargets(1, &v, nullptr);
        // The draw comes before the clear so that the clear meets the scissor and the write mask
        // already in force, not merely recorded on the device.
        drawFullTarget(pixelShader("float4 main() : SV_Target { return 1; }"));  // applies the state
        device->ClearRenderTargetView(v, c.color);
        Image image = readBack(t);
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 3; ++x)
                EXPECT_EQ(0, std::memcmp(image.at(x, y), c.expected.data(), c.expected.size()))
                    << c.what << " " << x << "," << y;
    }
}

TEST_F(DeviceTest, StagingReadbackHonoursItsRowPitchAndInitialPitches) {
    // 5 x 3 texels uploaded from rows of 32 bytes (12 bytes of padding each).
    std::vector<uint8_t> source(32 * 3, 0xee);
    for (UINT y = 0; y < 3; ++y)
        for (UINT x = 0; x < 5; ++x) {
            uint8_t* p = &source[y * 32 + x * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 9, p[3] = 1;
        }
    ID3D10Texture2D* t = texture2D(5, 3, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 1, source.data(), 32);
    // A staging texture has no bind flags and has to ask for CPU read access, since Map grants
    // only what was requested at creation.
    D3D10_TEXTURE2D_DESC s = {
        5, 3, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    Ref<ID3D10Texture2D> staging;
    ASSERT_EQ(device->CreateTexture2D(&s, nullptr, staging.out()), S_OK);
    device->CopyResource(staging, t);
    D3D10_MAPPED_TEXTURE2D mapped = {};
    ASSERT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
    // Five texels need 20 bytes and the mapped pitch may be larger. The loop below therefore steps
    // by RowPitch and not by the width.
    ASSERT_GE(mapped.RowPitch, 20u);
    for (UINT y = 0; y < 3; ++y)
        for (UINT x = 0; x < 5; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch + x * 4;
            EXPECT_EQ(p[0], x);
            EXPECT_EQ(p[1], y);
            EXPECT_EQ(p[2], 9);
        }
    D3D10_MAPPED_TEXTURE2D again;
    // The first mapping is still open, and a subresource can be mapped once at a time. The output
    // structure stays uninitialised because this call is expected to fail.
    EXPECT_TRUE(FAILED(staging->Map(0, D3D10_MAP_READ, 0, &again))) << "mapped twice";
    staging->Unmap(0);
    // Comes after Unmap, so the failure can be put down to the missing write access and not to a
    // mapping still in place.
    EXPECT_TRUE(FAILED(staging->Map(0, D3D10_MAP_WRITE, 0, &again))) << "no CPU write access";
    // One level and one slice make a single subresource, number 0.
    EXPECT_TRUE(FAILED(staging->Map(1, D3D10_MAP_READ, 0, &again))) << "no subresource 1";
    D3D10_MAPPED_TEXTURE2D notStaging;
    EXPECT_TRUE(FAILED(t->Map(0, D3D10_MAP_READ, 0, &notStaging))) << "a default texture";
}

// Writes a patch into a cleared texture and compares every texel, so a shifted or oversized write
// shows as well as a missing one.
TEST_F(DeviceTest, UpdateSubresourceWritesTheBoxOnly) {
    std::vector<uint32_t> zeros(4 * 4, 0);
    ID3D10Texture2D* t = texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 1, zeros.data(), 16);
    const uint32_t patch[2 * 2] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
    // The order is left, top, front, right, bottom, back, with the last three exclusive. This box
    // covers columns 1 and 2 of rows 2 and 3, and its depth range 0..1 keeps it from being empty.
    D3D10_BOX box = {1, 2, 0, 3, 4, 1};
    device->UpdateSubresource(t, 0, &box, patch, 8, 0);
    // The box begins inside the texture at column 3. Were it clipped instead of ignored, column 3
    // of the lower rows would no longer be zero and the loop below would fail.
    D3D10_BOX outside = {3, 3, 0, 5, 4, 1};
    device->UpdateSubresource(t, 0, &outside, patch, 8, 0);  // ignored: past the right edge
    Image image = readBack(t);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) {
            uint32_t expected = 0;
            // Shifts the texel back into the patch: (2, 3) becomes row 1, column 1 and so index 3,
            // the value 0x44444444.
            if (x >= 1 && x < 3 && y >= 2) expected = patch[(y - 2) * 2 + (x - 1)];
            EXPECT_EQ(image.rgba(x, y), expected) << x << "," << y;
        }
}

// Counts the errors OpenGL reports while debug output is on: debug builds
// of the device clear the error flag themselves, so glGetError alone would
// not see them.
void APIENTRY countGLError(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar*, const void* count) {
    // Performance hints and other messages arrive here too and are passed over. OpenGL hands the
    // user pointer over as const, but it was registered as the address of a plain int, so casting
    // that away to count is allowed.
    if (type == GL_DEBUG_TYPE_ERROR) ++*static_cast<int*>(const_cast<void*>(count));
}

// A box into a block-compressed level covers whole blocks, or reaches the
// level's edge; any other box is refused, leaving the texture and OpenGL's
// error state as they were.
TEST_F(DeviceTest, UpdateSubresourceOfBlocksNeedsWholeBlocks) {
    // An 8 x 8 BC1 level is 2 x 2 blocks of eight bytes: 32 bytes in all, 16 per block row.
    std::vector<uint8_t> zeros(2 * 2 * 8, 0);
    D3D10_TEXTURE2D_DESC desc = {8, 8, 1, 1, DXGI_FORMAT_BC1_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, 0, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {zeros.data(), 16, 0};
    ID3D10Texture2D* t = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&desc, &init, &t), S_OK);
    owned.push_back(t);
    // A nonzero fill sets written blocks apart from the zeroed texture.
    std::vector<uint8_t> block(2 * 8, 0xab);
    // clang-format off
    const struct {
        D3D10_BOX box;
        bool written;
    } cases[] = {
        {{4, 4, 0, 8, 8, 1}, true},   // the last block
        {{0, 0, 0, 4, 6, 1}, false},  // bottom inside the second block row
        {{0, 4, 0, 6, 8, 1}, false},  // right inside the second block column
        {{1, 0, 0, 8, 4, 1}, false},  // left not on a block
    };
    // clang-format on
    for (const auto& c : cases) {
        D3D10_TEXTURE2D_DESC s = desc;
        s.Usage = D3D10_USAGE_STAGING, s.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        Ref<ID3D10Texture2D> staging;
        // A null box means the whole level. Zeroing it before each case removes the block an
        // earlier case wrote, and doing so before the callback is installed keeps this upload out
        // of the error count.
        device->UpdateSubresource(t, 0, nullptr, zeros.data(), 16, 0);
        int errors = 0;
        // Synchronous output makes OpenGL run the callback inside the call that caused the error,
        // so the count is complete as soon as UpdateSubresource returns.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(countGLError, &errors);
        glEnable(GL_DEBUG_OUTPUT);
        device->UpdateSubresource(t, 0, &c.box, block.data(), 16, 0);
        // Output is switched off and the callback removed before errors goes out of scope, so
        // later OpenGL calls cannot write through a dead pointer.
        glDisable(GL_DEBUG_OUTPUT);
        glDebugMessageCallback(nullptr, nullptr);
        EXPECT_EQ(errors, 0) << c.box.left << "," << c.box.top << " " << c.box.right << "," << c.box.bottom;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ASSERT_EQ(device->CreateTexture2D(&s, nullptr, staging.out()), S_OK);
        device->CopyResource(staging, t);
        D3D10_MAPPED_TEXTURE2D mapped = {};
        ASSERT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
        // Mapped rows of a compressed texture are block rows. One pitch down and eight bytes along
        // is block (1, 1), where the box starting at texel (4, 4) lands.
        const uint8_t* last = static_cast<const uint8_t*>(mapped.pData) + mapped.RowPitch + 8;
        bool anyWritten = false;
        // Looks at the 16 data bytes of both block rows and leaves out any padding beyond them,
        // whose contents are not defined.
        for (UINT row = 0; row < 2; ++row)
            for (UINT i = 0; i < 16; ++i)
                anyWritten |= static_cast<const uint8_t*>(mapped.pData)[row * mapped.RowPitch + i] != 0;
        EXPECT_EQ(anyWritten, c.written) << c.box.left << "," << c.box.top << " " << c.box.right << "," << c.box.bottom;
        if (c.written) {
            // The scan above shows that something was written; this shows that it went to the
            // intended block.
            EXPECT_EQ(last[0], 0xab);
        }
        staging->Unmap(0);
    }
}

// Patches two words in the middle of a buffer on the GPU side and reads the whole of it through a
// staging copy, then tries a copy between buffers of different size.
TEST_F(DeviceTest, BuffersCopyUpdateAndReadBack) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) words[i] = 0x1000u + i;
    D3D10_BUFFER_DESC d = {64, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {words, 0, 0};
    Ref<ID3D10Buffer> source, staging;
    ASSERT_EQ(device->CreateBuffer(&d, &init, source.out()), S_OK);
    const uint32_t patch[2] = {0xaaaau, 0xbbbbu};
    // A buffer box counts bytes along x, so 8 to 16 covers words 2 and 3. The y and z ranges of
    // 0..1 are needed, as an empty range would make the update do nothing.
    D3D10_BOX box = {8, 0, 0, 16, 1, 1};
    device->UpdateSubresource(source, 0, &box, patch, 0, 0);
    D3D10_BUFFER_DESC s = {64, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    ASSERT_EQ(device->CreateBuffer(&s, nullptr, staging.out()), S_OK);
    device->CopyResource(staging, source);
    void* data = nullptr;
    ASSERT_EQ(staging->Map(D3D10_MAP_READ, 0, &data), S_OK);
    const uint32_t* read = static_cast<const uint32_t*>(data);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(read[i], i == 2 ? 0xaaaau : i == 3 ? 0xbbbbu : 0x1000u + i) << i;
    staging->Unmap();
    D3D10_BUFFER_DESC smaller = {32, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ, 0};
    Ref<ID3D10Buffer> small;
    ASSERT_EQ(device->CreateBuffer(&smaller, nullptr, small.out()), S_OK);
    device->CopyResource(small, source);  // sizes differ: nothing happens
    ASSERT_EQ(small->Map(D3D10_MAP_READ, 0, &data), S_OK);
    // The source begins with 0x1000, so a zero here shows that not even the part that would fit
    // was copied.
    EXPECT_EQ(static_cast<const uint32_t*>(data)[0], 0u);
    small->Unmap();
}

// One R32G32 texel and one BC1 block are both eight bytes, and 1024 / 4 = 256, so texel (x, y) of
// the source corresponds to block (x, y) of the destination.
TEST_F(TextureReadTest, BlockTargetCopiesIntoBC1BitForBitAndSamples) {
    ID3D10Texture2D* blocks =
        texture2D(256, 256, DXGI_FORMAT_R32G32_UINT, D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE);
    ID3D10RenderTargetView* view = targetView(blocks);
    D3D10_TEXTURE2D_DESC bcDesc = {
        1024, 1024, 1, 1, DXGI_FORMAT_BC1_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ID3D10Texture2D* bc1 = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&bcDesc, nullptr, &bc1), S_OK);
    owned.push_back(bc1);

    // Arbitrary bits: every texel different.
    bindTarget(view, 256, 256);
    // The first word packs the position, with x and y below 256 and clear of the two fixed bits,
    // so no two texels agree. Texel (3, 5) holds 0x80058003. The second word scrambles the
    // position to vary the remaining bits.
    drawFullTarget(
        pixelShader("uint2 main(float4 p : SV_Position) : SV_Target {\n"
                    "    uint x = uint(p.x), y = uint(p.y);\n"
                    "    return uint2(x | (y << 16) | 0x80008000u, (x * 2654435761u) ^ (y * 40503u));\n}\n"));
    device->CopyResource(bc1, blocks);
    Image source = readBack(blocks);
    Image copied = readBack(bc1);
    // 256 x 256 texels of eight bytes give 524288 bytes. Checking both sizes first keeps memcmp
    // within both buffers.
    ASSERT_EQ(source.bytes.size(), 524288u);
    ASSERT_EQ(copied.bytes.size(), 524288u);
    EXPECT_EQ(0, std::memcmp(source.bytes.data(), copied.bytes.data(), source.bytes.size()));
    const uint32_t* first = reinterpret_cast<const uint32_t*>(source.at(3, 5));
    EXPECT_EQ(first[0], 3u | (5u << 16) | 0x80008000u) << "the shader's uint2 reached the integer target";

    // Known blocks: red where x + y is even, blue where it is odd (index 0
    // everywhere, four-colour palette since red 0xf800 > blue 0x001f).
    drawFullTarget(pixelShader(
        "uint2 main(float4 p : SV_Position) : SV_Target {\n"
        "    uint x = uint(p.x), y = uint(p.y);\n"
        "    return ((x + y) & 1) ? uint2(0x001fu | (0u << 16), 0u) : uint2(0xf800u | (0x0000u << 16), 0u);\n}\n"));
    // The texture holds a copy of the earlier bits, so the new blocks show only after another
    // copy. The draw before it relies on the block target still being bound from the start of the
    // test.
    device->CopyResource(bc1, blocks);
    // 16 x 8 texels span 4 x 2 blocks, enough to see both colours alternate in each direction.
    Image seen = readThroughShader(shaderView(bc1), "Texture2D t : register(t0);", "t.Load(int3(x, y, 0))", 16, 8);
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 16; ++x) {
            // Dividing by 4 turns a texel position into its block. Texel (5, 2) lies in block (1,
            // 0), whose sum is odd, so it is blue.
            const bool blue = ((x / 4 + y / 4) & 1) != 0;
            expectPixel(seen, x, y, blue ? 0 : 1, 0, blue ? 1 : 0, 1, 1e-3f, "BC1 texel");
        }
}

// Draws half-covered pixels into a four-sample target and checks that the resolve blends them,
// then reads one sample directly through a multisampled view.
TEST_F(DeviceTest, ResolveAveragesSamples) {
    UINT levels = 0;
    // An unsupported sample count still returns S_OK but with zero quality levels, so the levels
    // decide whether the test is skipped.
    ASSERT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels), S_OK);
    if (!levels) GTEST_SKIP() << "4 samples are not supported by this OpenGL driver";
    ID3D10Texture2D* ms = texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET, 4);
    // The resolve target has no bind flags, as the back-buffer capture makes it.
    ID3D10Texture2D* single = texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, 0);
    ID3D10RenderTargetView* view = targetView(ms);
    const FLOAT black[4] = {0, 0, 0, 1};
    // Black is what uncovered samples keep, so the share of white after the resolve equals the
    // share of covered samples.
    device->ClearRenderTargetView(view, black);
    // A triangle over the upper-left half, its hypotenuse through pixel
    // centres: those pixels are partly covered.
    ID3D10VertexShader* vs = vertexShader(
        "float4 main(uint id : SV_VertexID) : SV_Position {\n"
        "    float2 p[3] = { float2(-1, 1), float2(1, 1), float2(-1, -1) };\n    return float4(p[id], 0, 1);\n}\n");
    bindTarget(view, 4, 4);
    // The two TRUE flags are depth clipping and multisampling. Culling is off, so the winding of
    // the triangle does not matter.
    D3D10_RASTERIZER_DESC r = {D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, TRUE, FALSE};
    Ref<ID3D10RasterizerState> multisample;
    ASSERT_EQ(device->CreateRasterizerState(&r, multisample.out()), S_OK);
    device->RSSetState(multisample);
    device->VSSetShader(vs);
    device->PSSetShader(pixelShader("float4 main() : SV_Target { return float4(1, 1, 1, 1); }"));
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
    device->ResolveSubresource(single, 0, ms, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    Image image = readBack(single);
    EXPECT_EQ(image.at(0, 0)[0], 255) << "inside";
    EXPECT_EQ(image.at(3, 3)[0], 0) << "outside";
    // Pixel (1, 2) lies on the long edge. Which samples are covered depends on their positions in
    // the driver, so the check asks for something between black and white; one covered sample of
    // four would give about 64.
    const int edge = image.at(1, 2)[0];
    EXPECT_GT(edge, 0) << "the diagonal pixel is partly covered";
    EXPECT_LT(edge, 255) << "the diagonal pixel is partly covered";

    // A multisampled view reads single samples.
    D3D10_TEXTURE2D_DESC d = {4,
                              4,
                              1,
                              1,
                              DXGI_FORMAT_R8G8B8A8_UNORM,
                              {4, 0},
                              D3D10_USAGE_DEFAULT,
                              D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE,
                              0,
                              0};
    ID3D10Texture2D* readable = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&d, nullptr, &readable), S_OK);
    owned.push_back(readable);
    const FLOAT grey[4] = {0.5f, 0.5f, 0.5f, 1};
    // A clear fills all four samples alike. 0.5 is stored as 128, which reads as 0.502 and fits
    // the tolerance of 3e-3 below.
    device->ClearRenderTargetView(targetView(readable), grey);
    ID3D10Texture2D* target = texture2D(4, 4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D10_BIND_RENDER_TARGET);
    bindTarget(targetView(target), 4, 4);
    ID3D10ShaderResourceView* srv = shaderView(readable);
    device->PSSetShaderResources(0, 1, &srv);
    // The triangle's vertex shader was set last and covers only the upper-left half. Pixel (2, 2),
    // checked below, lies outside it, so the full-target shader is put back.
    device->VSSetShader(fullTargetVS);
    // The second argument of Load is the sample number, from 0 to 3 here, so this reads the last
    // sample.
    drawFullTarget(
        pixelShader("Texture2DMS<float4> t : register(t0);\n"
                    "float4 main(float4 p : SV_Position) : SV_Target { return t.Load(int2(p.xy), 3); }"));
    EXPECT_NEAR(readBack(target).floats(2, 2)[0], 0.5f, 3e-3f);
}

// Samples fixed coordinates into a single pixel under different sampler settings, with colours
// chosen so that each filter, address mode or level limit gives a distinct answer.
TEST_F(TextureReadTest, SamplerStatesFilterAddressAndLevelRange) {
    // Two levels: level 0 is red/green by column, level 1 is blue.
    const uint32_t level0[4] = {0xff0000ffu, 0xff00ff00u, 0xff0000ffu, 0xff00ff00u};  // 2 x 2: red, green / red, green
    const uint32_t level1[1] = {0xffff0000u};
    D3D10_TEXTURE2D_DESC d = {
        2, 2, 2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    D3D10_SUBRESOURCE_DATA init[2] = {{level0, 8, 0}, {level1, 4, 0}};
    ID3D10Texture2D* t = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&d, init, &t), S_OK);
    owned.push_back(t);
    ID3D10ShaderResourceView* view = shaderView(t);
    // clang-format off
    struct Case {
        const char* what;
        UINT filter, address;
        float maxLOD;
        const char* expression;
        // Column centres lie at u = 0.25 and 0.75. A u of 1.25 wraps to 0.25, red, or clamps to
        // the right edge, green; 0.5 is midway, so a linear filter returns half of both.
        float expected[3];
    } cases[] = {
        {"point, wrap: u = 1.25 is column 0", D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_WRAP, D3D10_FLOAT32_MAX,
         "t.SampleLevel(s, float2(1.25, 0.25), 0)", {1, 0, 0}},
        {"point, clamp: u = 1.25 is column 1", D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, D3D10_FLOAT32_MAX,
         "t.SampleLevel(s, float2(1.25, 0.25), 0)", {0, 1, 0}},
        {"linear between the columns", D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, D3D10_FLOAT32_MAX,
         "t.SampleLevel(s, float2(0.5, 0.25), 0)", {0.5f, 0.5f, 0}},
        {"level 1 reachable", D3D10_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, D3D10_FLOAT32_MAX,
         "t.SampleLevel(s, float2(0.5, 0.5), 1)", {0, 0, 1}},
        {"MaxLOD 0 keeps the top level", D3D10_FILTER_MIN_MAG_MIP_POINT, D3D10_TEXTURE_ADDRESS_CLAMP, 0,
         "t.SampleLevel(s, float2(0.25, 0.25), 1)", {1, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        D3D10_SAMPLER_DESC sd = defaultSamplerDesc();
        sd.Filter = c.filter;
        sd.AddressU = sd.AddressV = sd.AddressW = c.address;
        sd.MinLOD = 0;
        // The limit applies after the shader has named its level: with a maximum of 0 a request
        // for level 1 falls back to level 0 and finds red instead of blue.
        sd.MaxLOD = c.maxLOD;
        ID3D10SamplerState* sampler = nullptr;
        ASSERT_EQ(device->CreateSamplerState(&sd, &sampler), S_OK) << c.what;
        owned.push_back(sampler);
        Image image = readThroughShader(view, "Texture2D t : register(t0); SamplerState s : register(s0);",
                                        c.expression, 1, 1, sampler);
        // The wide tolerance of 2e-2 leaves room for the limited precision of hardware filter
        // weights.
        expectPixel(image, 0, 0, c.expected[0], c.expected[1], c.expected[2], 1, 2e-2f, c.what);
    }
    // A null sampler slot samples with the default state (linear, clamped).
    ID3D10SamplerState* none = nullptr;
    device->PSSetSamplers(0, 1, &none);
    // No sampler is passed, so the null binding stays in place. Under wrapping u = 1.25 would give
    // red; the expected green therefore tells clamping apart.
    Image image = readThroughShader(view, "Texture2D t : register(t0); SamplerState s : register(s0);",
                                    "t.SampleLevel(s, float2(1.25, 0.25), 0)", 1, 1);
    expectPixel(image, 0, 0, 0, 1, 0, 1, 2e-2f, "default sampler clamps");
}

// Clears a depth texture to 0.5 and compares two reference values with it through a comparison
// sampler, which returns a pass fraction and not the depth.
TEST_F(TextureReadTest, ComparisonSamplerOnADepthTexture) {
    D3D10_TEXTURE2D_DESC dd = {4,
                               4,
                               1,
                               1,
                               DXGI_FORMAT_R32_TYPELESS,
                               {1, 0},
                               D3D10_USAGE_DEFAULT,
                               D3D10_BIND_DEPTH_STENCIL | D3D10_BIND_SHADER_RESOURCE,
                               0,
                               0};
    ID3D10Texture2D* depth = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&dd, nullptr, &depth), S_OK);
    owned.push_back(depth);
    D3D10_DEPTH_STENCIL_VIEW_DESC dv = {};
    dv.Format = DXGI_FORMAT_D32_FLOAT;
    dv.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2D;
    ID3D10DepthStencilView* dsv = nullptr;
    ASSERT_EQ(device->CreateDepthStencilView(depth, &dv, &dsv), S_OK);
    owned.push_back(dsv);
    device->ClearDepthStencilView(dsv, D3D10_CLEAR_DEPTH, 0.5f, 0);
    D3D10_SHADER_RESOURCE_VIEW_DESC1 sv = {};
    sv.Format = DXGI_FORMAT_R32_FLOAT;
    sv.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2D;
    sv.Texture2D = {0, 1};
    ID3D10ShaderResourceView* view = shaderView(depth, &sv);
    D3D10_SAMPLER_DESC sd = defaultSamplerDesc();
    sd.Filter = D3D10_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT;
    // The reference value is the left operand: the result is 1 where the reference is less than or
    // equal to the stored depth.
    sd.ComparisonFunc = D3D10_COMPARISON_LESS_EQUAL;
    ID3D10SamplerState* sampler = nullptr;
    ASSERT_EQ(device->CreateSamplerState(&sd, &sampler), S_OK);
    owned.push_back(sampler);
    // Both comparisons share one pixel, in red and green. The texture is uniform, so linear
    // filtering averages equal results and the outcome stays exactly 0 or 1.
    Image image = readThroughShader(view, "Texture2D t : register(t0); SamplerComparisonState s : register(s0);",
                                    "float4(t.SampleCmpLevelZero(s, float2(0.5, 0.5), 0.25), t.SampleCmpLevelZero(s, "
                                    "float2(0.5, 0.5), 0.75), 0, 1)",
                                    1, 1, sampler);
    expectPixel(image, 0, 0, 1, 0, 0, 1, 1e-3f, "0.25 <= 0.5 passes, 0.75 does not");
}

// Follows one two-output shader through different bindings and masks. Grey marks what was left
// alone, so a write to the wrong slice or to a masked or unbound target shows.
TEST_F(DeviceTest, MultipleTargetsSlicesAndPerTargetWriteMasks) {
    // Two targets: the second an array of 2 whose slice 1 is drawn into.
    ID3D10Texture2D* first = texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    D3D10_TEXTURE2D_DESC a = {
        4, 4, 1, 2, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
    ID3D10Texture2D* array = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&a, nullptr, &array), S_OK);
    owned.push_back(array);
    D3D10_RENDER_TARGET_VIEW_DESC sliceDesc = {};
    sliceDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sliceDesc.ViewDimension = D3D10_RTV_DIMENSION_TEXTURE2DARRAY;
    // The fields are level, first slice and slice count, so this view reaches slice 1 and nothing
    // else.
    sliceDesc.Texture2DArray = {0, 1, 1};
    ID3D10RenderTargetView* slice = nullptr;
    ASSERT_EQ(device->CreateRenderTargetView(array, &sliceDesc, &slice), S_OK);
    owned.push_back(slice);
    ID3D10RenderTargetView* whole = targetView(array);
    const FLOAT grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    device->ClearRenderTargetView(whole, grey);  // both slices
    // The position in this array is the SV_Target number, so red goes to the first texture and
    // green to slice 1 of the array.
    ID3D10RenderTargetView* targets[2] = {targetView(first), slice};
    device->OMSetRenderTargets(2, targets, nullptr);
    D3D10_VIEWPORT vp = {0, 0, 4, 4, 0, 1};
    device->RSSetViewports(1, &vp);
    ID3D10PixelShader* ps = pixelShader(
        "struct Out { float4 a : SV_Target0; float4 b : SV_Target1; };\n"
        "Out main() { Out o; o.a = float4(1, 0, 0, 1); o.b = float4(0, 1, 0, 1); return o; }");
    drawFullTarget(ps);
    // The word is read low byte first as red, green, blue, alpha, so 0xff0000ff is opaque red.
    // With a single level, subresource 1 of the array is slice 1.
    EXPECT_EQ(readBack(first).rgba(1, 1), 0xff0000ffu);
    EXPECT_EQ(readBack(array, 1).rgba(1, 1), 0xff00ff00u) << "slice 1 drawn";
    EXPECT_EQ(readBack(array, 0).rgba(1, 1), 0x80808080u) << "slice 0 untouched";

    // A blend state that writes target 0 only, as the renderer's do.
    D3D10_BLEND_DESC b = {};
    b.SrcBlend = b.SrcBlendAlpha = D3D10_BLEND_ONE;
    b.DestBlend = b.DestBlendAlpha = D3D10_BLEND_ZERO;
    b.BlendOp = b.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    // The masks of targets 1 to 7 stay 0 from the zeroed description, so output 1 is dropped
    // although its target is still bound.
    b.RenderTargetWriteMask[0] = 0xf;
    Ref<ID3D10BlendState> firstOnly;
    ASSERT_EQ(device->CreateBlendState(&b, firstOnly.out()), S_OK);
    // The first draw left slice 1 green. Clearing it to grey again lets the next check tell a
    // masked write from a leftover.
    device->ClearRenderTargetView(whole, grey);
    device->OMSetBlendState(firstOnly, nullptr, 0xffffffffu);
    drawFullTarget(ps);
    EXPECT_EQ(readBack(array, 1).rgba(1, 1), 0x80808080u) << "target 1 masked";
    // Binding one target after two leaves the second unbound.
    device->OMSetBlendState(nullptr, nullptr, 0xffffffffu);
    // The default blend state set just before writes to all targets, so slice 1 can stay grey only
    // because it is no longer bound.
    device->OMSetRenderTargets(1, targets, nullptr);
    drawFullTarget(ps);
    EXPECT_EQ(readBack(array, 1).rgba(1, 1), 0x80808080u);
}

// Uploads 24 subresources with recognisable bytes and reads them back one at a time, including the
// levels smaller than a block.
TEST_F(DeviceTest, EverySubresourceOfACompressedCubeWithLevels) {
    // 8 x 8 faces, 4 levels (8, 4, 2, 1 texels: 4, 1, 1, 1 blocks); each block
    // of subresource i holds bytes (i, block, ...), so any misplaced upload shows.
    const UINT levels = 4, faces = 6;
    std::vector<std::vector<uint8_t>> data;
    std::vector<D3D10_SUBRESOURCE_DATA> init;
    for (UINT face = 0; face < faces; ++face)
        for (UINT level = 0; level < levels; ++level) {
            // Levels of 4, 2 and 1 texels each still occupy one full block; only the 8-texel level
            // has two blocks a side.
            const UINT blocksWide = level == 0 ? 2 : 1, blocks = blocksWide * blocksWide;
            std::vector<uint8_t> bytes;  // filled by push_back: GCC 12 at -O3 misreads indexed stores here
            for (UINT b = 0; b < blocks; ++b)
                for (UINT k = 0; k < 8; ++k)
                    bytes.push_back(uint8_t(k == 0 ? face * levels + level : k == 1 ? b : 0x5a + k));
            data.push_back(bytes);
        }
    // Pointers are taken after the data is complete. The 32-byte level has two blocks per row and
    // so a pitch of 16; the others have one block and a pitch of 8.
    for (const auto& bytes : data) init.push_back({bytes.data(), UINT(bytes.size() == 32 ? 16 : 8), 0});
    D3D10_TEXTURE2D_DESC d = {8,
                              8,
                              levels,
                              faces,
                              DXGI_FORMAT_BC1_UNORM,
                              {1, 0},
                              D3D10_USAGE_IMMUTABLE,
                              D3D10_BIND_SHADER_RESOURCE,
                              0,
                              D3D10_RESOURCE_MISC_TEXTURECUBE};
    ID3D10Texture2D* cube = nullptr;
    ASSERT_EQ(device->CreateTexture2D(&d, init.data(), &cube), S_OK);
    owned.push_back(cube);
    for (UINT i = 0; i < faces * levels; ++i) {
        Image image = readBack(cube, i);
        // Comparing the whole vectors checks the size as well, so padding or missing blocks would
        // fail too.
        EXPECT_EQ(image.bytes, data[i]) << "subresource " << i << " (face " << i / levels << ", level " << i % levels
                                        << ")";
    }
    // The whole cube as a cube view.
    EXPECT_NE(shaderView(cube), nullptr);
}

TEST_F(DeviceTest, DepthStencilReadsBackInDirect3DLayout) {
    ID3D10Texture2D* depth = texture2D(4, 2, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_BIND_DEPTH_STENCIL);
    ID3D10DepthStencilView* view = nullptr;
    // A null description gives the view the texture's own format, which works because this texture
    // is typed and not typeless.
    ASSERT_EQ(device->CreateDepthStencilView(depth, nullptr, &view), S_OK);
    owned.push_back(view);
    device->ClearDepthStencilView(view, D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 0.5f, 7);
    const uint32_t word = readBack(depth).rgba(3, 1);
    EXPECT_EQ(word >> 24, 7u) << "stencil in the high byte";
    // Half of 0xffffff is 8388607.5, which no integer equals, so rounding either way is accepted.
    EXPECT_NEAR(double(word & 0xffffff), 0.5 * 0xffffff, 1.0) << "depth in the low 24 bits";
    // The depth argument differs from the stored 0.5 and has to be ignored, since the flags name
    // the stencil alone.
    device->ClearDepthStencilView(view, D3D10_CLEAR_STENCIL, 0.0f, 200);
    const uint32_t stencilOnly = readBack(depth).rgba(0, 0);
    EXPECT_EQ(stencilOnly >> 24, 200u);
    EXPECT_NEAR(double(stencilOnly & 0xffffff), 0.5 * 0xffffff, 1.0) << "a stencil clear keeps the depth";

    // Depth and colour of the same texel size are not copied into each other.
    std::vector<uint32_t> ones(4 * 2, 0xffffffffu);
    ID3D10Texture2D* colour =
        texture2D(4, 2, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 1, ones.data(), 16);
    // Tried in both directions; each side keeps its earlier word, and the two words differ, so a
    // copy that went through would show.
    device->CopyResource(depth, colour);
    EXPECT_EQ(readBack(depth).rgba(0, 0), stencilOnly);
    device->CopyResource(colour, depth);
    EXPECT_EQ(readBack(colour).rgba(0, 0), 0xffffffffu);
}

TEST_F(DeviceTest, EveryFormatOfTheImageTableRoundTrips) {
    // The DXGI formats that image formats and targets map to: uploaded as a
    // 4 x 4 texture (one block for compressed ones) and read back unchanged.
    const UINT formats[] = {61, 49, 28, 29, 56, 35, 11, 54, 34, 10, 41, 16, 6,  2,  59, 38, 14, 43, 18, 8,
                            4,  57, 36, 12, 42, 17, 7,  3,  67, 26, 85, 24, 71, 72, 74, 75, 77, 78, 80, 83};
    for (UINT format : formats) {
        const FormatInfo* info = lookupFormat(format);
        ASSERT_NE(info, nullptr) << format;
        // For a compressed format four texels are one block, which gives one row of block bytes;
        // for the others there are four rows of four texels.
        const UINT rowBytes = formatRowPitch(*info, 4), rows = formatRowCount(*info, 4);
        std::vector<uint8_t> bytes(size_t(rowBytes) * rows);
        // The step 37 is odd, so the pattern runs through all 256 byte values before repeating,
        // and a shifted or swapped byte is noticed.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
        // Float channels get exact, finite values (no NaN patterns to canonicalise).
        if (info->uploadType == GL_FLOAT)
            for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                // The offset moves in steps of four, so the values are -3, -2, -1 and so on, whole
                // numbers that a float stores exactly.
                const float v = float(i) * 0.25f - 3.0f;
                std::memcpy(&bytes[i], &v, 4);
            }
        if (info->uploadType == GL_HALF_FLOAT)
            for (size_t i = 0; i + 2 <= bytes.size(); i += 2) {
                // Adding the offset changes mantissa bits alone: at most 128 bytes are written, so
                // the patterns stay below 0x3c80 and the values between 1 and 2.
                const uint16_t h = uint16_t(0x3c00 + i);  // 1.0 and up
                std::memcpy(&bytes[i], &h, 2);
            }
        if (format == DXGI_FORMAT_R11G11B10_FLOAT || format == DXGI_FORMAT_R9G9B9E5_SHAREDEXP)
            for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                // The shared-exponent texel has 300 as its largest mantissa, which sets the top of
                // the nine bits, so an encoder that normalises finds nothing to change. In the
                // other format blue varies from 0x3c0 to 0x3cf, below the patterns for infinity
                // and NaN.
                const uint32_t packed = format == DXGI_FORMAT_R9G9B9E5_SHAREDEXP
                                            ? (16u << 27) | (uint32_t(i) << 18) | (300u << 9) | 100u
                                            : (uint32_t(0x3c0 + i / 4) << 22) | (0x3c0u << 11) | 0x3c0u;
                std::memcpy(&bytes[i], &packed, 4);
            }
        ID3D10Texture2D* t = texture2D(4, 4, format, D3D10_BIND_SHADER_RESOURCE, 1, bytes.data(), rowBytes);
        if (!t) {
            // Records the failure and moves on, so one refused format does not hide the results of
            // those after it.
            ADD_FAILURE() << "format " << format << " was refused";
            continue;
        }
        EXPECT_EQ(readBack(t).bytes, bytes) << "format " << format;
        // Reading the error flag also clears it, so an error is reported with the format that
        // caused it and not with a later one.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "format " << format;
    }
}
