/*
 * Makes a device for each test, hands out textures, views and shaders from one-call helpers, and
 * reads results back to memory. The helpers push what they create onto one owned list; TearDown
 * releases that list and then the device, so callers never release what they get. A helper that
 * fails records a non-fatal failure and still returns, possibly with null. The usual path is
 * texture2D, targetView, bindTarget, drawFullTarget, then readBack.
 */
#include "tests/gpu/device/device_fixture.h"

// Ids 0, 1 and 2 give uv (0,0), (2,0) and (0,2), hence clip corners (-1,1), (3,1) and (-1,-3).
// That order is clockwise on screen, so the default culling keeps it.
const char* const fullTargetVertexShader = R"(
struct Out { float4 position : SV_Position; float2 uv : TEXCOORD0; };
Out main(uint id : SV_VertexID) {
    Out o;
    float2 uv = float2((id << 1) & 2, id & 2);
    o.uv = uv;
    o.position = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1);
    return o;
}
)";

// A failed compile adds a test failure holding the message and source, then returns an empty
// string, so the caller carries on.
std::string compileStage(const std::string& source, const char* profile) {
    ID3D10Blob* code = nullptr;
    ID3D10Blob* errors = nullptr;
    // Row-major packing decides how float4x4 constants are read from a buffer; tests lay out their
    // matrices by it.
    HRESULT hr = D3DX10CompileFromMemory(source.data(), source.size(), "test.shd", nullptr, nullptr, "main", profile,
                                         D3D10_SHADER_ENABLE_STRICTNESS | D3D10_SHADER_PACK_MATRIX_ROW_MAJOR, 0,
                                         nullptr, &code, &errors, nullptr);
    std::string bytes;
    if (SUCCEEDED(hr) && code)
        bytes.assign(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize());
    else
        ADD_FAILURE() << "compile failed: " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "")
                      << source;
    if (code) code->Release();
    if (errors) errors->Release();
    return bytes;
}

std::string checkingModeOutput(const std::function<void()>& call) {
    // Switched on before the capture starts, so only what the call itself writes is returned.
    enableCheckingMode();
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

void DeviceTest::SetUp() {
    // A fatal assertion leaves only this function, so an overriding SetUp has to test
    // HasFatalFailure before using the device.
    ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                 D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device),
              S_OK);
    ASSERT_NE(device, nullptr);
    glErrorsBefore = debugGLErrorsReported();
    fullTargetVS = vertexShader(fullTargetVertexShader);
    ASSERT_NE(fullTargetVS, nullptr);
}

void DeviceTest::TearDown() {
    // TearDown runs even when SetUp failed, and then there may be no device.
    if (!device) return;
    // Unbinds everything before the objects are released. The error flag is then read twice, to
    // tell errors of the test from errors of the releases.
    device->ClearState();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "an OpenGL error is left behind";
    // Newest first, so a view goes before the texture it was made from.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
    owned.clear();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "an OpenGL error is left behind by a release";
    EXPECT_EQ(debugGLErrorsReported(), glErrorsBefore) << "an OpenGL error was reported during the test";
    device->Release();
    device = nullptr;
}

ID3D10Texture2D* DeviceTest::texture2D(UINT width, UINT height, UINT format, UINT bind, UINT samples, const void* data,
                                       UINT pitch) {
    D3D10_TEXTURE2D_DESC d = {width, height, 1, 1, format, {samples, 0}, D3D10_USAGE_DEFAULT, bind, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {data, pitch, 0};
    ID3D10Texture2D* t = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&d, data ? &init : nullptr, &t), S_OK);
    if (t) owned.push_back(t);
    return t;
}

ID3D10RenderTargetView* DeviceTest::targetView(ID3D10Resource* texture) {
    ID3D10RenderTargetView* v = nullptr;
    EXPECT_EQ(device->CreateRenderTargetView(texture, nullptr, &v), S_OK);
    if (v) owned.push_back(v);
    return v;
}

ID3D10ShaderResourceView1* DeviceTest::shaderView(ID3D10Resource* texture,
                                                  const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc) {
    ID3D10ShaderResourceView1* v = nullptr;
    EXPECT_EQ(device->CreateShaderResourceView1(texture, desc, &v), S_OK);
    if (v) owned.push_back(v);
    return v;
}

// The bytecode is handed out because CreateInputLayout checks its elements against it.
ID3D10VertexShader* DeviceTest::vertexShader(const std::string& source, std::string* codeOut) {
    std::string code = compileStage(source, "vs_4_1");
    ID3D10VertexShader* s = nullptr;
    EXPECT_EQ(device->CreateVertexShader(code.data(), code.size(), &s), S_OK);
    if (s) owned.push_back(s);
    if (codeOut) *codeOut = code;
    return s;
}

ID3D10PixelShader* DeviceTest::pixelShader(const std::string& source) {
    std::string code = compileStage(source, "ps_4_1");
    ID3D10PixelShader* s = nullptr;
    EXPECT_EQ(device->CreatePixelShader(code.data(), code.size(), &s), S_OK);
    if (s) owned.push_back(s);
    return s;
}

void DeviceTest::bindTarget(ID3D10RenderTargetView* view, UINT width, UINT height, ID3D10DepthStencilView* depth) {
    device->OMSetRenderTargets(1, &view, depth);
    D3D10_VIEWPORT vp = {0, 0, width, height, 0.0f, 1.0f};
    device->RSSetViewports(1, &vp);
}

// Needs no vertex buffer, since the vertex shader reads only the vertex index. The shaders and
// topology stay bound afterwards.
void DeviceTest::drawFullTarget(ID3D10PixelShader* shader) {
    device->VSSetShader(fullTargetVS);
    device->PSSetShader(shader);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(3, 0);
}

Image DeviceTest::readBack(ID3D10Texture2D* texture, UINT subresource) {
    Image image;
    D3D10_TEXTURE2D_DESC d;
    texture->GetDesc(&d);
    // Subresources count levels first, then slices: with 4 levels, subresource 6 is level 2 of
    // slice 1.
    const UINT level = subresource % d.MipLevels;
    D3D10_TEXTURE2D_DESC s = d;
    // A staging texture is single-sampled and CopyResource needs equal sample counts, so a
    // multisampled texture has to be resolved before it is read back.
    s.SampleDesc = {1, 0};
    s.Usage = D3D10_USAGE_STAGING;
    s.BindFlags = 0;
    s.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    s.MiscFlags = 0;
    Ref<ID3D10Texture2D> staging;
    EXPECT_EQ(device->CreateTexture2D(&s, nullptr, staging.out()), S_OK);
    if (!staging) return image;
    device->CopyResource(staging, texture);
    D3D10_MAPPED_TEXTURE2D mapped = {};
    EXPECT_EQ(staging->Map(subresource, D3D10_MAP_READ, 0, &mapped), S_OK);
    if (!mapped.pData) return image;
    const FormatInfo* info = lookupFormat(d.Format);
    // Compressed textures come back as rows of blocks, one "pixel" a block.
    const UINT width = d.Width >> level ? d.Width >> level : 1, height = d.Height >> level ? d.Height >> level : 1;
    // Rounds up to whole blocks: 10 texels make (10 + 3) / 4 = 3 blocks.
    image.width = info->compressed ? (width + 3) / 4 : width;
    image.height = info->compressed ? (height + 3) / 4 : height;
    image.bytesPerPixel = info->bytes;
    const UINT rowBytes = image.width * info->bytes;
    EXPECT_GE(mapped.RowPitch, rowBytes);
    image.bytes.resize(size_t(rowBytes) * image.height);
    // Copies row by row because the mapped pitch may be larger than the packed row.
    for (UINT y = 0; y < image.height; ++y)
        std::memcpy(&image.bytes[size_t(y) * rowBytes],
                    static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, rowBytes);
    staging->Unmap(subresource);
    return image;
}
