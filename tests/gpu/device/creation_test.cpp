// Creation: the checks of descriptions (every refusal is a failure result,
// a null object and no OpenGL error), device creation, capabilities and the
// DXGI objects.

#include "tests/gpu/device/device_fixture.h"

#include "gpu/dxgi.h"
#include "host/monitor.h"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

namespace {

D3D10_TEXTURE2D_DESC tex2D(UINT w, UINT h, UINT format) {
    return {w, h, 1, 1, format, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
}

struct Texture2DCase {
    const char* what;
    D3D10_TEXTURE2D_DESC desc;
    bool withData;
};

}  // namespace

TEST_F(DeviceTest, InvalidTextureDescriptionsFail) {
    auto with = [](D3D10_TEXTURE2D_DESC d, auto change) {
        change(d);
        return d;
    };
    const D3D10_TEXTURE2D_DESC good = tex2D(16, 16, DXGI_FORMAT_R8G8B8A8_UNORM);
    const Texture2DCase cases[] = {
        {"zero width", with(good, [](auto& d) { d.Width = 0; }), false},
        {"zero height", with(good, [](auto& d) { d.Height = 0; }), false},
        {"zero array size", with(good, [](auto& d) { d.ArraySize = 0; }), false},
        {"unknown format", with(good, [](auto& d) { d.Format = 0; }), false},
        {"format without storage", with(good, [](auto& d) { d.Format = DXGI_FORMAT_R1_UNORM; }), false},
        {"format number past the table", with(good, [](auto& d) { d.Format = 1000; }), false},
        {"more levels than 16x16 has", with(good, [](auto& d) { d.MipLevels = 6; }), false},
        {"immutable without data", with(good, [](auto& d) { d.Usage = D3D10_USAGE_IMMUTABLE; }), false},
        {"usage past staging", with(good, [](auto& d) { d.Usage = 4; }), false},
        {"multisampled with levels", with(good, [](auto& d) { d.SampleDesc.Count = 4, d.MipLevels = 2; }), false},
        {"multisampled with data", with(good, [](auto& d) { d.SampleDesc.Count = 4; }), true},
        {"zero samples", with(good, [](auto& d) { d.SampleDesc.Count = 0; }), false},
        {"unsupported sample count", with(good, [](auto& d) { d.SampleDesc.Count = 33; }), false},
        {"quality level 1", with(good, [](auto& d) { d.SampleDesc.Quality = 1; }), false},
        {"cube of 5 slices", with(good, [](auto& d) { d.ArraySize = 5, d.MiscFlags = D3D10_RESOURCE_MISC_TEXTURECUBE; }), false},
        {"non-square cube", with(good, [](auto& d) { d.Width = 8, d.ArraySize = 6, d.MiscFlags = D3D10_RESOURCE_MISC_TEXTURECUBE; }), false},
        {"compressed render target", with(good, [](auto& d) { d.Format = DXGI_FORMAT_BC1_UNORM, d.BindFlags = D3D10_BIND_RENDER_TARGET; }), false},
        {"colour format as depth", with(good, [](auto& d) { d.BindFlags = D3D10_BIND_DEPTH_STENCIL; }), false},
        {"depth format as render target", with(good, [](auto& d) { d.Format = DXGI_FORMAT_D16_UNORM, d.BindFlags = D3D10_BIND_RENDER_TARGET; }), false},
        {"typeless depth family without depth binding", with(good, [](auto& d) { d.Format = DXGI_FORMAT_R24G8_TYPELESS; }), false},
        {"texture bound as vertex buffer", with(good, [](auto& d) { d.BindFlags = D3D10_BIND_VERTEX_BUFFER; }), false},
        {"staging with bind flags", with(good, [](auto& d) { d.Usage = D3D10_USAGE_STAGING, d.CPUAccessFlags = D3D10_CPU_ACCESS_READ; }), false},
        {"staging without CPU access", with(good, [](auto& d) { d.Usage = D3D10_USAGE_STAGING, d.BindFlags = 0; }), false},
        {"default usage with CPU access", with(good, [](auto& d) { d.CPUAccessFlags = D3D10_CPU_ACCESS_READ; }), false},
        {"wider than 8192", with(good, [](auto& d) { d.Width = 8193; }), false},
    };
    std::vector<uint32_t> pixels(16 * 16, 0xffffffffu);
    D3D10_SUBRESOURCE_DATA data = {pixels.data(), 64, 0};
    for (const Texture2DCase& c : cases) {
        ID3D10Texture2D* t = reinterpret_cast<ID3D10Texture2D*>(1);
        EXPECT_TRUE(FAILED(device->CreateTexture2D(&c.desc, c.withData ? &data : nullptr, &t))) << c.what;
        EXPECT_EQ(t, nullptr) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
    D3D10_SUBRESOURCE_DATA missingPointer = {nullptr, 64, 0};
    D3D10_TEXTURE2D_DESC immutable = good;
    immutable.Usage = D3D10_USAGE_IMMUTABLE;
    ID3D10Texture2D* t = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture2D(&immutable, &missingPointer, &t))) << "data entry without a pointer";
    D3D10_SUBRESOURCE_DATA shortPitch = {pixels.data(), 32, 0};
    EXPECT_TRUE(FAILED(device->CreateTexture2D(&immutable, &shortPitch, &t))) << "row pitch shorter than a row";
    EXPECT_TRUE(FAILED(device->CreateTexture2D(nullptr, nullptr, &t)));
    // The same description is accepted when it is sound, and a null output only checks it.
    EXPECT_EQ(device->CreateTexture2D(&good, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(device->CreateTexture2D(&immutable, &data, &t), S_OK);
    ASSERT_NE(t, nullptr);
    t->Release();
}

TEST_F(DeviceTest, InvalidTexture1DAnd3DDescriptionsFail) {
    D3D10_TEXTURE1D_DESC one = {64, 8, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ID3D10Texture1D* t1 = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture1D(&one, nullptr, &t1))) << "8 levels for 64 texels";
    one.MipLevels = 0;
    EXPECT_EQ(device->CreateTexture1D(&one, nullptr, &t1), S_OK) << "0 levels: the whole chain";
    ASSERT_NE(t1, nullptr);
    D3D10_TEXTURE1D_DESC got;
    t1->GetDesc(&got);
    EXPECT_EQ(got.MipLevels, 7u);
    t1->Release();

    D3D10_TEXTURE3D_DESC three = {8, 8, 0, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    ID3D10Texture3D* t3 = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture3D(&three, nullptr, &t3))) << "zero depth";
    three.Depth = 4;
    three.MiscFlags = D3D10_RESOURCE_MISC_TEXTURECUBE;
    EXPECT_TRUE(FAILED(device->CreateTexture3D(&three, nullptr, &t3))) << "a cube 3D texture";
    three.MiscFlags = 0;
    three.BindFlags = D3D10_BIND_DEPTH_STENCIL;
    EXPECT_TRUE(FAILED(device->CreateTexture3D(&three, nullptr, &t3))) << "a 3D depth target";
    EXPECT_EQ(t3, nullptr);
}

// A staging texture whose system memory cannot be had is a failure result,
// not an exception out of the device.
TEST_F(DeviceTest, StagingTextureLargerThanMemoryFails) {
    D3D10_TEXTURE2D_DESC d = {8192, 8192, 1, 512, DXGI_FORMAT_R32G32B32A32_FLOAT, {1, 0}, D3D10_USAGE_STAGING, 0,
                              D3D10_CPU_ACCESS_READ, 0};  // 512 GiB
    ID3D10Texture2D* t = nullptr;
    EXPECT_TRUE(FAILED(device->CreateTexture2D(&d, nullptr, &t)));
    EXPECT_EQ(t, nullptr);
}

TEST_F(DeviceTest, InvalidBufferDescriptionsFail) {
    struct Case {
        const char* what;
        D3D10_BUFFER_DESC desc;
        bool withData;
    } cases[] = {
        {"zero size", {0, D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false},
        {"immutable without data", {64, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false},
        {"dynamic without CPU write", {64, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false},
        {"dynamic with CPU read", {64, D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_READ, 0}, false},
        {"constant buffer of 20 bytes", {20, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0}, false},
        {"constant buffer also a vertex buffer", {64, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_VERTEX_BUFFER, 0, 0}, false},
        {"constant buffer over 64 KiB", {65552, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0}, false},
        {"buffer as render target", {64, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0}, false},
        {"staging with bind flags", {64, D3D10_USAGE_STAGING, D3D10_BIND_VERTEX_BUFFER, D3D10_CPU_ACCESS_READ, 0}, false},
        {"usage past staging", {64, 7, D3D10_BIND_VERTEX_BUFFER, 0, 0}, false},
    };
    const uint8_t bytes[64] = {};
    D3D10_SUBRESOURCE_DATA data = {bytes, 0, 0};
    for (const Case& c : cases) {
        ID3D10Buffer* b = nullptr;
        EXPECT_TRUE(FAILED(device->CreateBuffer(&c.desc, c.withData ? &data : nullptr, &b))) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
    }
    D3D10_SUBRESOURCE_DATA noPointer = {nullptr, 0, 0};
    D3D10_BUFFER_DESC immutable = {64, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    ID3D10Buffer* b = nullptr;
    EXPECT_TRUE(FAILED(device->CreateBuffer(&immutable, &noPointer, &b)));
    EXPECT_EQ(device->CreateBuffer(&immutable, &data, &b), S_OK);
    ASSERT_NE(b, nullptr);
    b->Release();
}

TEST_F(DeviceTest, InvalidViewsStatesAndShadersFail) {
    ID3D10Texture2D* plain = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE);
    D3D10_TEXTURE2D_DESC typelessDesc = tex2D(8, 8, DXGI_FORMAT_R8G8B8A8_TYPELESS);
    Ref<ID3D10Texture2D> typeless;
    ASSERT_EQ(device->CreateTexture2D(&typelessDesc, nullptr, typeless.out()), S_OK);

    ID3D10RenderTargetView* rtv = nullptr;
    EXPECT_TRUE(FAILED(device->CreateRenderTargetView(plain, nullptr, &rtv))) << "not bound as render target";
    ID3D10ShaderResourceView1* srv = nullptr;
    EXPECT_TRUE(FAILED(device->CreateShaderResourceView1(typeless, nullptr, &srv))) << "typeless without description";
    D3D10_SHADER_RESOURCE_VIEW_DESC1 d = {};
    d.Format = DXGI_FORMAT_R16G16_UNORM;  // same size, but typed storage is not reinterpreted
    d.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURE2D;
    d.Texture2D = {0, 1};
    EXPECT_TRUE(FAILED(device->CreateShaderResourceView1(plain, &d, &srv))) << "cast of a typed format";
    d.Format = DXGI_FORMAT_R32G32_FLOAT;
    EXPECT_TRUE(FAILED(device->CreateShaderResourceView1(typeless, &d, &srv))) << "different texel size";
    d.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    d.Texture2D = {1, 1};
    EXPECT_TRUE(FAILED(device->CreateShaderResourceView1(typeless, &d, &srv))) << "level past the last";
    d.ViewDimension = D3D10_1_SRV_DIMENSION_TEXTURECUBE;
    d.TextureCube = {0, 1};
    EXPECT_TRUE(FAILED(device->CreateShaderResourceView1(typeless, &d, &srv))) << "cube view of a plain texture";
    EXPECT_EQ(srv, nullptr);
    EXPECT_TRUE(FAILED(device->CreateShaderResourceView1(nullptr, nullptr, &srv)));

    D3D10_SAMPLER_DESC sampler = defaultSamplerDesc();
    sampler.Filter = 0x33;
    ID3D10SamplerState* ss = nullptr;
    EXPECT_TRUE(FAILED(device->CreateSamplerState(&sampler, &ss))) << "unknown filter";
    sampler = defaultSamplerDesc();
    sampler.AddressU = 0;
    EXPECT_TRUE(FAILED(device->CreateSamplerState(&sampler, &ss))) << "address mode 0";
    sampler = defaultSamplerDesc();
    sampler.MaxAnisotropy = 17;
    EXPECT_TRUE(FAILED(device->CreateSamplerState(&sampler, &ss))) << "anisotropy 17";
    D3D10_BLEND_DESC blend = {};
    blend.SrcBlend = D3D10_BLEND_ONE, blend.DestBlend = D3D10_BLEND_ZERO, blend.BlendOp = D3D10_BLEND_OP_ADD;
    blend.SrcBlendAlpha = D3D10_BLEND_SRC_COLOR, blend.DestBlendAlpha = D3D10_BLEND_ZERO, blend.BlendOpAlpha = 1;
    ID3D10BlendState* bs = nullptr;
    EXPECT_TRUE(FAILED(device->CreateBlendState(&blend, &bs))) << "a colour factor for alpha";
    D3D10_DEPTH_STENCIL_DESC depth = {TRUE, D3D10_DEPTH_WRITE_MASK_ALL, 9, FALSE, 0xff, 0xff, {1, 1, 1, 8}, {1, 1, 1, 8}};
    ID3D10DepthStencilState* ds = nullptr;
    EXPECT_TRUE(FAILED(device->CreateDepthStencilState(&depth, &ds))) << "comparison 9";
    D3D10_RASTERIZER_DESC raster = {1, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    ID3D10RasterizerState* rs = nullptr;
    EXPECT_TRUE(FAILED(device->CreateRasterizerState(&raster, &rs))) << "fill mode 1";
    D3D10_QUERY_DESC query = {1, 0};
    ID3D10Query* q = nullptr;
    EXPECT_TRUE(FAILED(device->CreateQuery(&query, &q))) << "only the event query exists";

    const char garbage[] = "not a code blob at all";
    ID3D10PixelShader* ps = nullptr;
    EXPECT_TRUE(FAILED(device->CreatePixelShader(garbage, sizeof garbage, &ps)));
    std::string vertexCode = compileStage(fullTargetVertexShader, "vs_4_1");
    EXPECT_TRUE(FAILED(device->CreatePixelShader(vertexCode.data(), vertexCode.size(), &ps))) << "vertex code as pixel";
    EXPECT_TRUE(FAILED(device->CreatePixelShader(vertexCode.data(), vertexCode.size() / 2, &ps))) << "truncated";
    EXPECT_EQ(ps, nullptr);
    EXPECT_EQ(ss, nullptr);
    EXPECT_EQ(bs, nullptr);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(rs, nullptr);
    EXPECT_EQ(q, nullptr);
}

TEST(DeviceCreation, RefusesWhatItDoesNotProvide) {
    ID3D10Device1* device = reinterpret_cast<ID3D10Device1*>(1);
    EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_REFERENCE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                 D3D10_1_SDK_VERSION, &device),
              E_INVALIDARG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL1(0xb000),
                                 D3D10_1_SDK_VERSION, &device),
              E_INVALIDARG);
    EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1, 0x1f, &device),
              E_INVALIDARG);
    EXPECT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                 D3D10_1_SDK_VERSION, nullptr),
              E_INVALIDARG);
}

// Where the driver offers no OpenGL 4.5, creation fails with a failure
// result. Mesa can be told to offer less (MESA_GL_VERSION_OVERRIDE), so the
// case runs in a process of its own with that setting; a driver that ignores
// it makes the device, and the child says so with exit code 2.
TEST(DeviceCreation, FailsWhereNoOpenGL45ContextCanBeHad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
            ID3D10Device1* refused = reinterpret_cast<ID3D10Device1*>(1);
            HRESULT hr = D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_FEATURE_LEVEL_10_1,
                                            D3D10_1_SDK_VERSION, &refused);
            if (SUCCEEDED(hr)) {
                const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
                std::_Exit(version && std::strstr(version, "Mesa") ? 1 : 2);
            }
            std::_Exit(hr == E_FAIL && refused == nullptr ? 0 : 1);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2); }, "");
}

TEST_F(DeviceTest, ReportsFeatureLevelAndSampleCounts) {
    EXPECT_EQ(device->GetFeatureLevel(), D3D10_FEATURE_LEVEL_10_1);
    UINT levels = 7;
    EXPECT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 1, &levels), S_OK);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 64, &levels), S_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_BC1_UNORM, 4, &levels), S_OK);
    EXPECT_EQ(levels, 0u) << "compressed formats are never multisampled";
    EXPECT_TRUE(FAILED(device->CheckMultisampleQualityLevels(DXGI_FORMAT(1000), 1, &levels)));
    // Every count the device reports is one a texture can be made with.
    for (UINT count = 2; count <= 32; ++count) {
        ASSERT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, count, &levels), S_OK);
        D3D10_TEXTURE2D_DESC d = {32, 32, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {count, 0}, D3D10_USAGE_DEFAULT,
                                  D3D10_BIND_RENDER_TARGET, 0, 0};
        EXPECT_EQ(device->CreateTexture2D(&d, nullptr, nullptr), levels ? S_FALSE : E_INVALIDARG) << count;
    }
}

TEST(Dxgi, FactoryAdapterOutputAndModes) {
    IDXGIFactory* factory = nullptr;
    void* out = nullptr;
    EXPECT_EQ(CreateDXGIFactory(IID_ID3D10Texture2D, &out), E_NOINTERFACE);
    ASSERT_EQ(CreateDXGIFactory(IID_IDXGIFactory, &out), S_OK);
    factory = static_cast<IDXGIFactory*>(out);
    Ref<IDXGIFactory> factoryRef(factory);
    IDXGIAdapter* adapter = nullptr;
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
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(desc.Monitor, &monitor)) << "the output's monitor is the host layer's";
    EXPECT_GT(monitor.rcWork.right, monitor.rcWork.left);
    EXPECT_GT(monitor.rcWork.bottom, monitor.rcWork.top);
    EXPECT_GT(desc.DesktopCoordinates.right, desc.DesktopCoordinates.left);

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
            const DXGI_MODE_DESC &a = modes[i - 1], &b = modes[i];
            EXPECT_TRUE(a.Width < b.Width || (a.Width == b.Width && (a.Height < b.Height ||
                        (a.Height == b.Height && a.RefreshRate.Numerator < b.RefreshRate.Numerator))))
                << "modes come smallest first, each once";
        }
    }
    if (count > 1) {
        UINT shorter = count - 1;
        EXPECT_EQ(output->GetDisplayModeList(DXGI_FORMAT_R8G8B8A8_UNORM, 0, &shorter, modes.data()), DXGI_ERROR_MORE_DATA);
        EXPECT_EQ(shorter, count - 1);
    }
    UINT none = 5;
    EXPECT_EQ(output->GetDisplayModeList(DXGI_FORMAT_BC1_UNORM, 0, &none, nullptr), S_OK);
    EXPECT_EQ(none, 0u) << "no display shows BC1";
    EXPECT_EQ(factory->MakeWindowAssociation(nullptr, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER), S_OK);
}

TEST_F(DeviceTest, SwapChainNeedsAHostWindow) {
    void* out = nullptr;
    ASSERT_EQ(CreateDXGIFactory(IID_IDXGIFactory, &out), S_OK);
    Ref<IDXGIFactory> factory(static_cast<IDXGIFactory*>(out));
    DXGI_SWAP_CHAIN_DESC d = {};
    d.BufferDesc = {64, 64, {60, 1}, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0};
    d.SampleDesc = {1, 0};
    d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    d.BufferCount = 1;
    d.OutputWindow = reinterpret_cast<HWND>(0x1234);
    d.Windowed = TRUE;
    IDXGISwapChain* chain = nullptr;
    EXPECT_TRUE(FAILED(factory->CreateSwapChain(device, &d, &chain))) << "a made-up window";
    EXPECT_EQ(chain, nullptr);
    EXPECT_TRUE(FAILED(factory->CreateSwapChain(factory, &d, &chain))) << "not a device";
}
