// Creation: the checks of descriptions (every refusal is a failure result,
// a null object and no OpenGL error), device creation, capabilities and the
// DXGI objects.

#include "tests/gpu/device/device_fixture.h"

#include "gpu/dxgi.h"
#include "host/monitor.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Gives one mip level, one array slice, one sample and default usage with the shader binding.
// Callers start from this description and change what their case needs.
D3D10_TEXTURE2D_DESC tex2D(UINT w, UINT h, UINT format) {
    return {w, h, 1, 1, format, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
}

// The description is held by value, so one case's change cannot reach another. The rule is matched
// as a part of the message, so it may be shorter than the full text.
struct Texture2DCase {
    const char* what;
    D3D10_TEXTURE2D_DESC desc;
    bool withData;
    const char* rule;  // what the refusal says in the checking mode
};

// One line, naming the operation and then the rule.
bool saysRule(const std::string& said, const std::string& operation, const std::string& rule) {
    // The prefix test comes first for a reason: empty output fails it, and the && then stops
    // before back(), which must not be called on an empty string. For "CreateBuffer" it compares
    // 14 characters, the name's 12 plus the colon and space. One newline in the text, standing
    // last, means exactly one line.
    return said.compare(0, operation.size() + 2, operation + ": ") == 0 && said.find(rule) != std::string::npos &&
           std::count(said.begin(), said.end(), '\n') == 1 && said.back() == '\n';
}

}  // namespace

TEST_F(DeviceTest, InvalidTextureDescriptionsFail) {
    // The description is taken by value, so the change works on a copy and `good` stays as it was
    // for the next case.
    auto with = [](D3D10_TEXTURE2D_DESC d, auto change) {
        change(d);
        return d;
    };
    // The starting point for the cases. A 16x16 texture has five levels, 16, 8, 4, 2 and 1, so the
    // case asking for 6 is just one too many. The case with 8193 is likewise one past the longest
    // side.
    const D3D10_TEXTURE2D_DESC good = tex2D(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM);
    // clang-format off
    const Texture2DCase cases[] = {
        {"zero width", with(good, [](auto& d) { d.Width = 0; }), false, "must not be 0"},
        {"zero height", with(good, [](auto& d) { d.Height = 0; }), false, "must not be 0"},
        {"zero array size", with(good, [](auto& d) { d.ArraySize = 0; }), false, "must not be 0"},
        {"unknown format", with(good, [](auto& d) { d.Format = 0; }), false, "the format is unknown or has no texture storage"},
        {"format without storage", with(good, [](auto& d) { d.Format = DXGI_FORMAT_R1_UNORM; }), false, "the format is unknown or has no texture storage"},
        {"format number past the table", with(good, [](auto& d) { d.Format = 1000; }), false, "the format is unknown or has no texture storage"},
        {"more levels than 16x16 has", with(good, [](auto& d) { d.MipLevels = 6; }), false, "more mip levels than the size has"},
        {"immutable without data", with(good, [](auto& d) { d.Usage = D3D10_USAGE_IMMUTABLE; }), false, "an immutable texture needs initial data"},
        {"usage past staging", with(good, [](auto& d) { d.Usage = 4; }), false, "usage is not default, immutable, dynamic or staging"},
        {"multisampled with levels", with(good, [](auto& d) { d.SampleDesc.Count = 4, d.MipLevels = 2; }), false, "a multisampled texture has one mip level"},
        {"multisampled with data", with(good, [](auto& d) { d.SampleDesc.Count = 4; }), true, "a multisampled texture takes no initial data"},
        {"zero samples", with(good, [](auto& d) { d.SampleDesc.Count = 0; }), false, "sample count 0"},
        {"unsupported sample count", with(good, [](auto& d) { d.SampleDesc.Count = 33; }), false, "the sample count is not supported for the format"},
        {"quality level 1", with(good, [](auto& d) { d.SampleDesc.Quality = 1; }), false, "sample quality above 0"},
        {"cube of 5 slices", with(good, [](auto& d) { d.ArraySize = 5, d.MiscFlags = D3D10_RESOURCE_MISC_TEXTURECUBE; }), false, "a cube's array size is a multiple of 6"},
        {"non-square cube", with(good, [](auto& d) { d.Width = 8, d.ArraySize = 6, d.MiscFlags = D3D10_RESOURCE_MISC_TEXTURECUBE; }), false, "a cube's faces are square"},
        {"compressed render target", with(good, [](auto& d) { d.Format = DXGI_FORMAT_BC1_UNORM, d.BindFlags = D3D10_BIND_RENDER_TARGET; }), false, "a compressed format is not a render target"},
        {"colour format as depth", with(good, [](auto& d) { d.BindFlags = D3D10_BIND_DEPTH_STENCIL; }), false, "the depth-stencil binding needs a depth format"},
        {"depth format as render target", with(good, [](auto& d) { d.Format = DXGI_FORMAT_D16_UNORM, d.BindFlags = D3D10_BIND_RENDER_TARGET; }), false, "a depth format is not a render target"},
        {"typeless depth family without depth binding", with(good, [](auto& d) { d.Format = DXGI_FORMAT_R24G8_TYPELESS; }), false, "the format is unknown or has no texture storage"},
        {"texture bound as vertex buffer", with(good, [](auto& d) { d.BindFlags = D3D10_BIND_VERTEX_BUFFER; }), false, "a texture is not bound as a vertex"},
        {"staging with bind flags", with(good, [](auto& d) { d.Usage = D3D10_USAGE_STAGING, d.CPUAccessFlags = D3D10_CPU_ACCESS_READ; }), false, "a staging texture has no bind flags"},
        {"staging without CPU access", with(good, [](auto& d) { d.Usage = D3D10_USAGE_STAGING, d.BindFlags = 0; }), false, "a staging texture needs CPU read or write access"},
        {"default usage with CPU access", with(good, [](auto& d) { d.CPUAccessFlags = D3D10_CPU_ACCESS_READ; }), false, "default usage allows no CPU access"},
        {"wider than 8192", with(good, [](auto& d) { d.Width = 8193; }), false, "a side is longer than 8192"},
    };
    // clang-format on
    std::vector<uint32_t> pixels(16 * 16, 0xffffffffu);
    // A row is 16 texels of 4 bytes, hence the pitch of 64. The slice pitch is 0, as a 2D texture
    // has no depth slices to step over.
    D3D10_SUBRESOURCE_DATA data = {pixels.data(), 64, 0};
    for (const Texture2DCase& c : cases) {
        // Starts as a non-null dummy, so the null check below passes only if the device itself
        // clears the output on refusal. The dummy must never be dereferenced or released.
        ID3D10Texture2D* t = reinterpret_cast<ID3D10Texture2D*>(1);
        HRESULT hr = S_OK;
        std::string said =
            checkingModeOutput([&] { hr = device->CreateTexture2D(&c.desc, c.withData ? &data : nullptr, &t); });
        EXPECT_TRUE(FAILED(hr)) << c.what;
        EXPECT_TRUE(saysRule(said, "CreateTexture2D", c.rule)) << c.what << ": " << said;
        EXPECT_EQ(t, nullptr) << c.what;
        // Reading the error also clears it, so an OpenGL error raised by one case is charged to
        // that case and not to the next.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
    // Here the data entry exists but points nowhere, which differs from the table's immutable
    // case, where no entry is passed.
    D3D10_SUBRESOURCE_DATA missingPointer = {nullptr, 64, 0};
    D3D10_TEXTURE2D_DESC immutable = good;
    immutable.Usage = D3D10_USAGE_IMMUTABLE;
    ID3D10Texture2D* t = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture2D(&immutable, &missingPointer, &t))) << "data entry without a pointer";
    // 32 bytes hold only 8 of the row's 16 texels. Accepting this pitch would make the rows
    // overlap in the source.
    D3D10_SUBRESOURCE_DATA shortPitch = {pixels.data(), 32, 0};
    EXPECT_TRUE(FAILED(device->CreateTexture2D(&immutable, &shortPitch, &t))) << "row pitch shorter than a row";
    EXPECT_TRUE(FAILED(device->CreateTexture2D(nullptr, nullptr, &t)));
    // The same description is accepted when it is sound, and a null output only checks it.
    EXPECT_EQ(device->CreateTexture2D(&good, nullptr, nullptr), S_FALSE);
    // The same immutable description that failed twice above now passes with a real pointer and a
    // pitch of 64, which shows that the data was the reason for those refusals.
    EXPECT_EQ(device->CreateTexture2D(&immutable, &data, &t), S_OK);
    ASSERT_NE(t, nullptr);
    t->Release();
}

TEST_F(DeviceTest, InvalidTexture1DAnd3DDescriptionsFail) {
    // 64 texels halve through 64, 32, 16, 8, 4, 2 and 1, which is 7 levels, so 8 is the smallest
    // count that is too many.
    D3D10_TEXTURE1D_DESC one = {64, 8, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE,
                                0,  0};
    ID3D10Texture1D* t1 = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture1D(&one, nullptr, &t1))) << "8 levels for 64 texels";
    one.MipLevels = 0;
    EXPECT_EQ(device->CreateTexture1D(&one, nullptr, &t1), S_OK) << "0 levels: the whole chain";
    ASSERT_NE(t1, nullptr);
    // The description read back must hold the resolved count of 7, not the 0 that was asked for.
    // Code that walks the levels of a texture depends on that.
    D3D10_TEXTURE1D_DESC got;
    t1->GetDesc(&got);
    EXPECT_EQ(got.MipLevels, 7u);
    t1->Release();

    // The third member is the depth, set to 0 for the first refusal. Later steps mend one member
    // before spoiling another, so each failure has a single cause.
    D3D10_TEXTURE3D_DESC three = {
        8, 8, 0, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ID3D10Texture3D* t3 = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture3D(&three, nullptr, &t3))) << "zero depth";
    three.Depth = 4;
    three.MiscFlags = D3D10_RESOURCE_MISC_TEXTURECUBE;
    EXPECT_TRUE(FAILED(device->CreateTexture3D(&three, nullptr, &t3))) << "a cube 3D texture";
    // The cube flag has to go before the depth binding is tried, or the call would still be
    // refused for the flag.
    three.MiscFlags = 0;
    three.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    EXPECT_TRUE(FAILED(device->CreateTexture3D(&three, nullptr, &t3))) << "a 3D depth target";
    // The pointer started null and three refusals have passed over it, so one check at the end
    // covers them.
    EXPECT_EQ(t3, nullptr);
}

// A staging texture whose system memory cannot be had is a failure result,
// not an exception out of the device.
TEST_F(DeviceTest, StagingTextureLargerThanMemoryFails) {
    // A texel of this format takes 16 bytes, so an 8192x8192 slice is 1 GiB and 512 slices make
    // 512 GiB. The sides are exactly at the 8192 limit and not past it, and staging usage comes
    // with CPU read access and no bind flags, so those rules are kept.
    D3D10_TEXTURE2D_DESC d = {
        8192, 8192, 1, 512, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D10_USAGE_STAGING, 0, D3D10_CPU_ACCESS_READ,
        0};  // 512 GiB
    ID3D10Texture2D* t = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture2D(&d, nullptr, &t)));
    EXPECT_EQ(t, nullptr);
}

TEST_F(DeviceTest, InvalidBufferDescriptionsFail) {
    // clang-format off
    struct Case {
        const char* what;
        // The members run size, usage, bind flags, CPU access and misc flags. The sizes are picked
        // to break one rule at a time: 20 is no multiple of 16, while 65552 is 65536 + 16, a
        // proper multiple that breaks only the upper limit.
        D3D10_BUFFER_DESC desc;
        bool withData;
        const char* rule;  // what the refusal says in the checking mode
    } cases[] = {
        {"zero size", {0, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false, "ByteWidth is 0"},
        {"immutable without data", {64, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false, "an immutable buffer needs initial data"},
        {"dynamic without CPU write", {64, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false, "a dynamic buffer has CPU write access only"},
        {"dynamic with CPU read", {64, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_READ, 0}, false, "a dynamic buffer has CPU write access only"},
        {"constant buffer of 20 bytes", {20, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0}, false, "a constant buffer's size is a multiple of 16"},
        {"constant buffer also a vertex buffer", {64, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_VERTEX_BUFFER, 0, 0}, false, "a constant buffer has no other binding"},
        {"constant buffer over 64 KiB", {65552, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0}, false, "a constant buffer holds at most 65536 bytes"},
        {"buffer as render target", {64, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0}, false, "a buffer is not bound as a render or depth target"},
        {"staging with bind flags", {64, D3D10_USAGE_STAGING, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_READ, 0}, false, "a staging buffer has no bind flags"},
        {"usage past staging", {64, 7, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false, "usage is not default, immutable, dynamic or staging"},
    };
    // clang-format on
    const uint8_t bytes[64] = {};
    // Both pitches are 0 because a buffer is a single run of bytes. The array is as long as the
    // ByteWidth of 64 used with it below.
    D3D10_SUBRESOURCE_DATA data = {bytes, 0, 0};
    for (const Case& c : cases) {
        ID3D10Buffer* b = nullptr;
        // Starting from S_OK means that a call which never ran inside the capturing function would
        // fail the FAILED check rather than slip through.
        HRESULT hr = S_OK;
        std::string said =
            checkingModeOutput([&] { hr = device->CreateBuffer(&c.desc, c.withData ? &data : nullptr, &b); });
        EXPECT_TRUE(FAILED(hr)) << c.what;
        EXPECT_TRUE(saysRule(said, "CreateBuffer", c.rule)) << c.what << ": " << said;
        EXPECT_EQ(b, nullptr) << c.what;
    }
    // An entry with a null pointer must count as no initial data. The call after it repeats the
    // description with real bytes and succeeds.
    D3D10_SUBRESOURCE_DATA noPointer = {nullptr, 0, 0};
    D3D10_BUFFER_DESC immutable = {64, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    ID3D10Buffer* b = nullptr;
    EXPECT_TRUE(FAILED(device->CreateBuffer(&immutable, &noPointer, &b)));
    EXPECT_EQ(device->CreateBuffer(&immutable, &data, &b), S_OK);
    ASSERT_NE(b, nullptr);
    b->Release();
}

// Each refusal is a failure result and a null object, and in the checking
// mode one line naming the operation and the rule it broke.
TEST_F(DeviceTest, InvalidViewsStatesAndShadersFail) {
    // Two textures of the same size and texel layout, one typed and one typeless. The view cases
    // choose between them, because a typed texture keeps its format while a typeless one leaves
    // the choice to the view.
    ID3D10Texture2D* plain = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE);
    D3D10_TEXTURE2D_DESC typelessDesc = tex2D(8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS);
    Ref<ID3D10Texture2D> typeless;
    ASSERT_EQ(device->CreateTexture2D(&typelessDesc, nullptr, typeless.out()), S_OK);
    auto srvDesc = [](UINT format, UINT dimension, UINT first, UINT count) {
        D3D10_SHADER_RESOURCE_VIEW_DESC1 d = {};
        d.Format = format;
        d.ViewDimension = dimension;
        d.Texture2D = {first, count};  // TextureCube has the same two leading members
        return d;
    };
    // Starts from the fixture's default sampler and changes a copy, so a sampler case spoils just
    // the member it names.
    auto sampler = [](auto change) {
        D3D10_SAMPLER_DESC d = defaultSamplerDesc();
        change(d);
        return d;
    };
    D3D10_BLEND_DESC blend = {};
    blend.SrcBlend = D3D10_BLEND_ONE, blend.DestBlend = D3D10_BLEND_ZERO, blend.BlendOp = D3D10_BLEND_OP_ADD;
    // A colour factor is legal in SrcBlend but not in SrcBlendAlpha, where there is one value to
    // scale. The remaining factors and operations are valid, which leaves this as the reason for
    // refusal.
    blend.SrcBlendAlpha = D3D10_BLEND_SRC_COLOR, blend.DestBlendAlpha = D3D10_BLEND_ZERO, blend.BlendOpAlpha = 1;
    // Comparisons run from 1 to 8, so the depth function 9 is the first value past the end. The
    // stencil faces use 1 for their operations and 8 for their comparison, which are in range even
    // though stencil is off.
    const D3D10_DEPTH_STENCIL_DESC depth = {TRUE,        D3D10_DEPTH_WRITE_MASK_ALL, 9, FALSE, 0xff, 0xff, {1, 1, 1, 8},
                                            {1, 1, 1, 8}};
    // The first member is the fill mode. In Direct3D 10 wireframe is 2 and solid is 3, so 1 is not
    // a defined value, while the cull mode beside it is.
    const D3D10_RASTERIZER_DESC raster = {1, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    const D3D10_QUERY_DESC query = {1, 0};
    const char garbage[] = "not a code blob at all";
    // A sound vertex blob serves two cases: whole, it must be refused as a pixel shader for its
    // stage, and cut in half, it must be refused as no blob.
    const std::string vertexCode = compileStage(fullTargetVertexShader, "vs_4_1");

    // Each call tries to create an object into `made`, which must stay null.
    struct Case {
        const char* what;
        const char* operation;
        const char* rule;
        // Taking IUnknown** lets a single loop run, check and release objects of many types. The
        // calls cast it back to the interface they create. They capture the locals above by
        // reference, so the table must not outlive this test.
        std::function<HRESULT(IUnknown** made)> call;
    };
    // clang-format off
    const Case cases[] = {
        {"not bound as render target", "CreateRenderTargetView", "not created with the render-target binding",
         [&](IUnknown** m) { return device->CreateRenderTargetView(plain, nullptr, reinterpret_cast<ID3D10RenderTargetView**>(m)); }},
        {"typeless without description", "CreateShaderResourceView1", "a typeless texture needs a view description",
         [&](IUnknown** m) { return device->CreateShaderResourceView1(typeless, nullptr, reinterpret_cast<ID3D10ShaderResourceView1**>(m)); }},
        {"cast of a typed format (same size)", "CreateShaderResourceView1", "cannot read the storage",
         [&](IUnknown** m) {
             // This format also takes 4 bytes a texel, as the texture's does. Equal size is
             // therefore not enough, and the typed storage has to refuse the cast.
             auto d = srvDesc(DXGI_FORMAT_R16G16_UNORM, D3D10_1_SRV_DIMENSION_TEXTURE2D, 0, 1);
             return device->CreateShaderResourceView1(plain, &d, reinterpret_cast<ID3D10ShaderResourceView1**>(m));
         }},
        {"different texel size", "CreateShaderResourceView1", "cannot read the storage",
         [&](IUnknown** m) {
             // 8 bytes a texel against the storage's 4: even a typeless texture can be viewed only
             // within its own family of formats.
             auto d = srvDesc(DXGI_FORMAT_R32G32_FLOAT, D3D10_1_SRV_DIMENSION_TEXTURE2D, 0, 1);
             return device->CreateShaderResourceView1(typeless, &d, reinterpret_cast<ID3D10ShaderResourceView1**>(m));
         }},
        {"level past the last", "CreateShaderResourceView1", "mip levels or array slices lie outside the texture",
         [&](IUnknown** m) {
             // The texture has one level, number 0, so a range that starts at 1 lies wholly
             // outside. The sRGB format is a legal reading of this storage, which keeps the format
             // check from refusing first.
             auto d = srvDesc(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, D3D10_1_SRV_DIMENSION_TEXTURE2D, 1, 1);
             return device->CreateShaderResourceView1(typeless, &d, reinterpret_cast<ID3D10ShaderResourceView1**>(m));
         }},
        {"cube view of a plain texture", "CreateShaderResourceView1", "the view dimension does not suit the texture",
         [&](IUnknown** m) {
             // The texture has a single slice and no cube flag, while a cube view needs six faces.
             // Format and level range are sound, so the dimension is what fails.
             auto d = srvDesc(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, D3D10_1_SRV_DIMENSION_TEXTURECUBE, 0, 1);
             return device->CreateShaderResourceView1(typeless, &d, reinterpret_cast<ID3D10ShaderResourceView1**>(m));
         }},
        {"view of no resource", "CreateShaderResourceView1", "not a texture",
         [&](IUnknown** m) { return device->CreateShaderResourceView1(nullptr, nullptr, reinterpret_cast<ID3D10ShaderResourceView1**>(m)); }},
        {"unknown filter", "CreateSamplerState", "the filter is not one of the defined values",
         [&](IUnknown** m) {
             auto d = sampler([](auto& s) { s.Filter = 0x33; });
             return device->CreateSamplerState(&d, reinterpret_cast<ID3D10SamplerState**>(m));
         }},
        {"address mode 0", "CreateSamplerState", "an address mode is not",
         [&](IUnknown** m) {
             auto d = sampler([](auto& s) { s.AddressU = 0; });
             return device->CreateSamplerState(&d, reinterpret_cast<ID3D10SamplerState**>(m));
         }},
        {"anisotropy 17", "CreateSamplerState", "MaxAnisotropy is above 16",
         [&](IUnknown** m) {
             // 16 is the highest value allowed, so 17 tests the edge of the range.
             auto d = sampler([](auto& s) { s.MaxAnisotropy = 17; });
             return device->CreateSamplerState(&d, reinterpret_cast<ID3D10SamplerState**>(m));
         }},
        {"a colour factor for alpha", "CreateBlendState", "an alpha blend factor is not an alpha or constant factor",
         [&](IUnknown** m) { return device->CreateBlendState(&blend, reinterpret_cast<ID3D10BlendState**>(m)); }},
        {"comparison 9", "CreateDepthStencilState", "the depth function is not a comparison from 1 to 8",
         [&](IUnknown** m) { return device->CreateDepthStencilState(&depth, reinterpret_cast<ID3D10DepthStencilState**>(m)); }},
        {"fill mode 1", "CreateRasterizerState", "the fill mode is not wireframe or solid",
         [&](IUnknown** m) { return device->CreateRasterizerState(&raster, reinterpret_cast<ID3D10RasterizerState**>(m)); }},
        {"an occlusion query", "CreateQuery", "only the event and timestamp queries are provided",
         [&](IUnknown** m) { return device->CreateQuery(&query, reinterpret_cast<ID3D10Query**>(m)); }},
        {"bytes that are no code blob", "CreatePixelShader", "not a code blob",
         [&](IUnknown** m) { return device->CreatePixelShader(garbage, sizeof garbage, reinterpret_cast<ID3D10PixelShader**>(m)); }},
        {"vertex code as pixel shader", "CreatePixelShader", "of another stage",
         [&](IUnknown** m) {
             // The full size is passed, so the blob parses and the refusal has to come from
             // comparing its stage with the pixel stage.
             return device->CreatePixelShader(vertexCode.data(), vertexCode.size(), reinterpret_cast<ID3D10PixelShader**>(m));
         }},
        {"truncated code", "CreatePixelShader", "not a code blob",
         [&](IUnknown** m) {
             return device->CreatePixelShader(vertexCode.data(), vertexCode.size() / 2, reinterpret_cast<ID3D10PixelShader**>(m));
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        IUnknown* made = nullptr;
        HRESULT hr = S_OK;
        std::string said = checkingModeOutput([&] { hr = c.call(&made); });
        EXPECT_TRUE(FAILED(hr)) << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
        EXPECT_TRUE(saysRule(said, c.operation, c.rule)) << c.what << ": " << said;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        // The null check above does not end the test, so an object made by mistake can get this
        // far. Releasing it keeps one failed case from leaking into the cases after it.
        if (made) made->Release();
    }
}

// Calls that return nothing and are ignored say so in the checking mode, as
// the platform's debug layer would; the picture stays untouched.
TEST_F(DeviceTest, IgnoredCopiesAndEmptyDrawsSayWhy) {
    // The two textures differ in size alone, so the CopyResource case between them cannot be
    // refused for format or usage.
    ID3D10Texture2D* small = texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE);
    ID3D10Texture2D* large = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE);
    // 64 bytes is exactly what the 4x4 texture's texels take, 4 x 4 x 4. The copy between the two
    // is therefore refused for the kind of resource and not for a difference in size.
    D3D10_BUFFER_DESC bufferDesc = {64, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    Ref<ID3D10Buffer> buffer;
    ASSERT_EQ(device->CreateBuffer(&bufferDesc, nullptr, buffer.out()), S_OK);
    // If one of the draws went through after all, it would put full red into the target, which the
    // pixel check at the end would find.
    ID3D10PixelShader* red = pixelShader("float4 main() : SV_Target { return float4(1, 0, 0, 1); }");
    ID3D10Texture2D* target = texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    ID3D10RenderTargetView* targetRTV = targetView(target);
    const FLOAT black[4] = {0, 0, 0, 0};
    // Gives the target a known content before the cases run. Without it the final check for zero
    // would read whatever the new texture held.
    device->ClearRenderTargetView(targetRTV, black);

    struct Case {
        const char* what;
        const char* operation;
        const char* rule;
        std::function<void()> call;
    };
    // clang-format off
    const Case cases[] = {
        {"textures of different sizes", "CopyResource", "the textures differ in kind, size",
         [&] { device->CopyResource(large, small); }},
        {"a buffer from a texture", "CopyResource", "a buffer is copied only from a buffer",
         [&] { device->CopyResource(buffer, small); }},
        {"an update past the texture", "UpdateSubresource", "the box is empty or reaches past the subresource",
         [&] {
             // 64 texels fill the whole 8x8 box, and 32 bytes is a row of 8 texels, so the source
             // data is sound. Only the box is wrong, as it reaches past the 4x4 destination.
             const uint32_t texels[64] = {};
             const D3D10_BOX box = {0, 0, 0, 8, 8, 1};
             device->UpdateSubresource(small, 0, &box, texels, 32, 0);
         }},
        {"a draw without a vertex shader", "Draw", "no vertex shader is bound",
         [&] {
             // Target, pixel shader and topology are set here on purpose, so the vertex shader is
             // the one thing this draw lacks.
             bindTarget(targetRTV, 4, 4);
             device->PSSetShader(red);
             device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
             device->Draw(3, 0);
         }},
        {"a draw without a target", "Draw", "no complete target",
         [&] {
             // With no colour or depth view bound the draw has nowhere to write, even though the
             // helper is given a valid pixel shader.
             device->OMSetRenderTargets(0, nullptr, nullptr);
             drawFullTarget(red);
         }},
        {"an indexed draw without an index buffer", "DrawIndexed", "no index buffer is bound",
         [&] {
             // Everything a plain draw needs is bound, so the missing index buffer is the first
             // thing DrawIndexed can object to.
             bindTarget(targetRTV, 4, 4);
             device->VSSetShader(fullTargetVS);
             device->PSSetShader(red);
             device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
             device->DrawIndexed(3, 0, 0);
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Wipes what the previous case bound. Otherwise a leftover shader or target could supply
        // the very piece that a later case expects to be missing.
        device->ClearState();
        std::string said = checkingModeOutput(c.call);
        EXPECT_TRUE(saysRule(said, c.operation, c.rule)) << c.what << ": " << said;
    }
    // Drops the bindings of the last case, the target's view among them, before the target is read
    // back.
    device->ClearState();
    Image picture = readBack(target);
    // Fatal, so the loops below do not index into a picture of another width or an empty one.
    ASSERT_EQ(picture.width, 4u);
    for (UINT y = 0; y < 4; y++)
        for (UINT x = 0; x < 4; x++) EXPECT_EQ(picture.at(x, y)[0], 0) << "pixel " << x << ", " << y << " was drawn";
}

// In the checking mode an OpenGL error left after an operation is reported
// with the operation's name and counted, so that a test sees it.
TEST_F(DeviceTest, AnOpenGLErrorAfterAnOperationIsReported) {
    ID3D10Texture2D* target = texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    ID3D10RenderTargetView* view = targetView(target);
    const FLOAT black[4] = {0, 0, 0, 0};
    device->ClearRenderTargetView(view, black);  // makes the framebuffer the next clear uses
    // The counter may already stand above zero from earlier work in the process, so the test
    // compares the difference and not the absolute value.
    const unsigned before = debugGLErrorsReported();
    // OpenGL keeps an error until it is asked for. The bad bind raises it outside the device, and
    // the check after the clear then finds it and reports it under the clear's name.
    std::string said = checkingModeOutput([&] {
        glBindTexture(GL_TEXTURE_2D, 0xfffffff);  // never a texture name: GL_INVALID_OPERATION
        device->ClearRenderTargetView(view, black);
    });
    // 0x0502 is GL_INVALID_OPERATION. Comparing the whole text also shows that the error was
    // reported once and that nothing else was printed.
    EXPECT_EQ(said, "OpenGL error 0x0502 after ClearRenderTargetView\n");
    EXPECT_EQ(debugGLErrorsReported(), before + 1);
    glErrorsBefore = debugGLErrorsReported();  // the fixture's own check is not about this one
}

TEST(DeviceCreation, RefusesWhatItDoesNotProvide) {
    // Starts non-null, so the check after the first call proves that a refused creation clears the
    // output.
    ID3D10Device1* device = reinterpret_cast<ID3D10Device1*>(1);
    EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_REFERENCE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                 D3D10_1_SDK_VERSION, &device),
              E_INVALIDARG);
    EXPECT_EQ(device, nullptr);
    // From here on the driver type is one the device does provide, so this call can fail only for
    // its feature level. The next two spoil the SDK version and the output pointer in the same
    // way.
    EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL1(0xb000),
                                 D3D10_1_SDK_VERSION, &device),
              E_INVALIDARG);
    EXPECT_EQ(
        D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1, 0x1f, &device),
        E_INVALIDARG);
    // A null output is an error here, unlike in CreateTexture2D, where it asks for a check of the
    // description and gives S_FALSE.
    EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                 D3D10_1_SDK_VERSION, nullptr),
              E_INVALIDARG);
}

// The device's debug flag turns the checking mode on: a refusal that said
// nothing before says why after.
TEST(DeviceCreation, TheDebugFlagTurnsTheCheckingModeOn) {
    // The mode belongs to the process and not to one device. Once it is on, the silent half of
    // this test cannot be observed, so the test is skipped and does not fail.
    if (checkingMode()) GTEST_SKIP() << "the checking mode is already on in this process";
    const D3D10_BUFFER_DESC empty = {0, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    ID3D10Device1* quiet = nullptr;
    ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                 D3D10_1_SDK_VERSION, &quiet),
              S_OK);
    // GoogleTest allows one capture of stderr at a time, so this one has to be collected by
    // GetCapturedStderr before the next can start.
    testing::internal::CaptureStderr();
    EXPECT_EQ(quiet->CreateBuffer(&empty, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ID3D10Device1* debug = nullptr;
    ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_DEBUG,
                                 D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &debug),
              S_OK);
    // Started after the debug device is made, so anything printed during creation stays out of the
    // exact comparison below.
    testing::internal::CaptureStderr();
    // The same call as on the quiet device, with the same result code. The checking mode adds the
    // message and must not change what the caller gets back.
    EXPECT_EQ(debug->CreateBuffer(&empty, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CreateBuffer: ByteWidth is 0\n");
    debug->Release();
    quiet->Release();
}

// Where the driver offers no OpenGL 4.5, creation fails with a failure
// result. Mesa can be told to offer less (MESA_GL_VERSION_OVERRIDE), so the
// case runs in a process of its own with that setting; a driver that ignores
// it makes the device, and the child says so with exit code 2.
TEST(DeviceCreation, FailsWhereNoOpenGL45ContextCanBeHad) {
    // The threadsafe style runs the test binary afresh for the child, so no driver state from
    // earlier tests is carried over. The setting has to be in the environment before the driver
    // first reads it. Being set in the child, it does not reach the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
            ID3D10Device1* refused = reinterpret_cast<ID3D10Device1*>(1);
            HRESULT hr = D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                            D3D10_1_SDK_VERSION, &refused);
            if (SUCCEEDED(hr)) {
                // A device was made in spite of the setting. If the version string names Mesa,
                // which should have obeyed, that is a failure with code 1. Another driver, or no
                // version string, gives code 2, which the parent accepts along with 0 for a proper
                // refusal.
                const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
                std::_Exit(version && std::strstr(version, "Mesa") ? 1 : 2);
            }
            std::_Exit(hr == E_FAIL && refused == nullptr ? 0 : 1);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2); }, "");
}

TEST_F(DeviceTest, ReportsFeatureLevelAndSampleCounts) {
    EXPECT_EQ(device->GetFeatureLevel(), D3D10_FEATURE_LEVEL_10_1);
    // Starts at 7, a value that is neither of the expected answers, so a call that leaves the
    // output unwritten is noticed.
    UINT levels = 7;
    EXPECT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 1, &levels), S_OK);
    EXPECT_EQ(levels, 1u);
    // An unsupported count is an answer and not an error: the call succeeds and reports 0 levels.
    // An unknown format, tried further down, is a failure.
    EXPECT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 64, &levels), S_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_BC1_UNORM, 4, &levels), S_OK);
    EXPECT_EQ(levels, 0u) << "compressed formats are never multisampled";
    EXPECT_TRUE(FAILED(device->CheckMultisampleQualityLevels(DXGI_FORMAT(1000), 1, &levels)));
    // Every count the device reports is one a texture can be made with.
    for (UINT count = 2; count <= 32; ++count) {
        // Fatal, because the expectation below depends on `levels`. After a failed query it could
        // still hold the answer for the previous count.
        ASSERT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, count, &levels), S_OK);
        D3D10_TEXTURE2D_DESC d = {
            32, 32, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {count, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
        // No texture is made, since the null output asks only for the check. A count reported with
        // 1 level must give S_FALSE and one reported with 0 must give E_INVALIDARG, so query and
        // creation cannot disagree.
        EXPECT_EQ(device->CreateTexture2D(&d, nullptr, nullptr), levels ? S_FALSE : E_INVALIDARG) << count;
    }
}

TEST(Dxgi, FactoryAdapterOutputAndModes) {
    IDXGIFactory* factory = nullptr;
    void* out = nullptr;
    // An interface the factory does not offer must be turned down by its identifier, before the
    // valid request is made with the same output variable.
    EXPECT_EQ(CreateDXGIFactory(IID_ID3D10Texture2D, &out), E_NOINTERFACE);
    ASSERT_EQ(CreateDXGIFactory(IID_IDXGIFactory, &out), S_OK);
    factory = static_cast<IDXGIFactory*>(out);
    Ref<IDXGIFactory> factoryRef(factory);
    IDXGIAdapter* adapter = nullptr;
    // Callers list adapters by counting up until DXGI_ERROR_NOT_FOUND. Index 1 already gives it
    // and index 0 succeeds, so there is exactly one adapter.
    EXPECT_EQ(factory->EnumAdapters(1, &adapter), DXGI_ERROR_NOT_FOUND);
    ASSERT_EQ(factory->EnumAdapters(0, &adapter), S_OK);
    Ref<IDXGIAdapter> adapterRef(adapter);
    IDXGIOutput* output = nullptr;
    EXPECT_EQ(adapter->EnumOutputs(99, &output), DXGI_ERROR_NOT_FOUND);
    ASSERT_EQ(adapter->EnumOutputs(0, &output), S_OK);
    Ref<IDXGIOutput> outputRef(output);
    DXGI_OUTPUT_DESC desc;
    ASSERT_EQ(output->GetDesc(&desc), S_OK);
    MONITORINFO monitor = {};
    // GetMonitorInfoA tells from cbSize which structure it was given, so the size has to be filled
    // in before the call.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(desc.Monitor, &monitor)) << "the output's monitor is the host layer's";
    EXPECT_GT(monitor.rcWork.right, monitor.rcWork.left);
    EXPECT_GT(monitor.rcWork.bottom, monitor.rcWork.top);
    EXPECT_GT(desc.DesktopCoordinates.right, desc.DesktopCoordinates.left);

    // The list is fetched in two steps: a null array yields the number of modes, then an array of
    // that length is filled. The same variable carries the capacity in and the count out.
    UINT count = 0;
    ASSERT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, nullptr), S_OK);
    ASSERT_GT(count, 0u);
    std::vector<DXGI_MODE_DESC> modes(count);
    ASSERT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &count, modes.data()), S_OK);
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_GT(modes[i].Width, 0u);
        EXPECT_GT(modes[i].Height, 0u);
        EXPECT_EQ(modes[i].Format, UINT(DXGI_FORMAT_R8G8B8A8_UNORM));
        EXPECT_NE(modes[i].RefreshRate.Denominator, 0u);
        if (i) {
            // Neighbours are compared by width, then height, then refresh numerator. 1280x720
            // before 1280x1024 passes, as the widths tie and 720 is less than 1024. The last
            // comparison is strict, so two equal modes in a row fail, which rules out duplicates
            // in the sorted list.
            const DXGI_MODE_DESC &a = modes[i - 1], &b = modes[i];
            EXPECT_TRUE(
                a.Width < b.Width ||
                (a.Width == b.Width &&
                 (a.Height < b.Height || (a.Height == b.Height && a.RefreshRate.Numerator < b.RefreshRate.Numerator))))
                << "modes come smallest first, each once";
        }
    }
    // With one mode the shortened capacity would be 0, which is no test of a partly filled list.
    if (count > 1) {
        UINT shorter = count - 1;
        EXPECT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &shorter, modes.data()),
                  DXGI_ERROR_MORE_DATA);
        // After DXGI_ERROR_MORE_DATA the count holds the entries that fitted, not the number that
        // exist. With 10 modes and room for 9 it stays 9.
        EXPECT_EQ(shorter, count - 1);
    }
    // Starts at 5, so the zero below must have been written by the call. A format without modes is
    // a success with an empty list and not an error.
    UINT none = 5;
    EXPECT_EQ(output->GetDisplayModeList(DXGI_FORMAT_BC1_UNORM, 0, &none, nullptr), S_OK);
    EXPECT_EQ(none, 0u) << "no display shows BC1";
    EXPECT_EQ(factory->MakeWindowAssociation(nullptr, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER), S_OK);
}

TEST_F(DeviceTest, SwapChainNeedsAHostWindow) {
    void* out = nullptr;
    ASSERT_EQ(CreateDXGIFactory(IID_IDXGIFactory, &out), S_OK);
    Ref<IDXGIFactory> factory(static_cast<IDXGIFactory*>(out));
    // Zeroed first, so members not named below, such as the flags, have a defined value. What
    // follows describes one plain 64x64 buffer at 60/1 Hz with a single sample.
    DXGI_SWAP_CHAIN_DESC d = {};
    d.BufferDesc = {64, 64, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0};
    d.SampleDesc = {1, 0};
    d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    d.BufferCount = 1;
    // A handle that no window creation returned. The factory has to look it up and refuse it
    // without using the number as a pointer.
    d.OutputWindow = reinterpret_cast<HWND>(0x1234);
    d.Windowed = TRUE;
    IDXGISwapChain* chain = nullptr;
    EXPECT_TRUE(FAILED(factory->CreateSwapChain(device, &d, &chain))) << "a made-up window";
    EXPECT_EQ(chain, nullptr);
    // The device parameter is a plain IUnknown, so the compiler accepts the factory in its place.
    // What kind of object it is can be found out only at run time.
    EXPECT_TRUE(FAILED(factory->CreateSwapChain(factory, &d, &chain))) << "not a device";
}

// After a device exists, the adapter names the OpenGL implementation it runs
// on; these tests run on Mesa's software rasterizer, which the description
// flags as software.
TEST_F(DeviceTest, AdapterNamesTheRendererAndFlagsASoftwareRasterizer) {
    void* out = nullptr;
    ASSERT_EQ(CreateDXGIFactory(IID_IDXGIFactory, &out), S_OK);
    Ref<IDXGIFactory> factory(static_cast<IDXGIFactory*>(out));
    IDXGIAdapter* adapter = nullptr;
    ASSERT_EQ(factory->EnumAdapters(0, &adapter), S_OK);
    Ref<IDXGIAdapter> adapterRef(adapter);
    DXGI_ADAPTER_DESC1 desc1;
    ASSERT_EQ(adapter->GetDesc1(&desc1), S_OK);
    DXGI_ADAPTER_DESC desc;
    ASSERT_EQ(adapter->GetDesc(&desc), S_OK);
    // The older and the newer description must agree on the name, whichever of the two calls a
    // program uses.
    EXPECT_STREQ(desc.Description, desc1.Description);
    // Searched for as a part of the text, because the renderer's name can be followed by details
    // that vary from one machine to another.
    EXPECT_NE(std::strstr(desc1.Description, "llvmpipe"), nullptr) << desc1.Description;
    // An exact comparison and not a bit test, so a further flag set beside the software one would
    // fail as well.
    EXPECT_EQ(desc1.Flags, UINT(DXGI_ADAPTER_FLAG_SOFTWARE));
    EXPECT_EQ(adapter->GetDesc1(nullptr), E_INVALIDARG);
}
