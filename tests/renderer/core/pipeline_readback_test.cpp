// Whole draws through the state cache, read back from the device: a matrix
// set by name reaches the shader as the rows it was stored in, and a mesh
// drawn from a vertex format, vertex buffer and index buffer lands in the
// right pixels.

#include "tests/renderer/core/core_fixture.h"

#include "image/png.h"

#include <cstring>
#include <vector>

namespace {

// Level 0 of a 2D texture through a staging copy, rows packed.
std::vector<unsigned char> readBack(ID3D10Device1* device, ID3D10Resource* resource, UINT bytesPerPixel,
                                    UINT* width = nullptr, UINT* height = nullptr) {
    D3D10_TEXTURE2D_DESC desc;
    static_cast<ID3D10Texture2D*>(resource)->GetDesc(&desc);
    desc.Usage = D3D10_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
    ID3D10Texture2D* staging = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
    std::vector<unsigned char> pixels;
    if (staging == nullptr) return pixels;
    device->CopyResource(staging, resource);
    D3D10_MAPPED_TEXTURE2D mapped;
    EXPECT_EQ(staging->Map(0, D3D10_MAP_READ, 0, &mapped), S_OK);
    const UINT rowBytes = desc.Width * bytesPerPixel;
    pixels.resize(size_t(rowBytes) * desc.Height);
    for (UINT y = 0; y < desc.Height; y++)
        std::memcpy(&pixels[size_t(y) * rowBytes], static_cast<unsigned char*>(mapped.pData) + y * mapped.RowPitch,
                    rowBytes);
    staging->Unmap(0);
    staging->Release();
    if (width) *width = desc.Width;
    if (height) *height = desc.Height;
    return pixels;
}

// One triangle covering the whole target, from the vertex index alone.
const char* const coverVS =
    "float4 main(uint id: SV_VertexID): SV_Position {\n"
    "    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.5, 1.0);\n"
    "}\n";

}  // namespace

TEST_F(RendererTest, AMatrixSetByNameReachesTheShaderAsItsStoredRows) {
    ShaderID s = shader(coverVS,
                        "float4x4 viewProj;\n"
                        "float4 main(): SV_Target { return mul(viewProj, float4(1, 2, 3, 1)); }\n");
    TextureID target = renderer->addRenderTarget(4, 4, 1, 1, FORMAT_RGBA32F, 1, ID_NONE, 0);
    ASSERT_NE(target, ID_NONE);
    // Row-major, the translation in the last column: floats 3, 7 and 11.
    const float viewProj[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};

    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    renderer->reset(RESET_ALL);
    renderer->setShader(s);
    renderer->setConstantBytes("viewProj", viewProj, sizeof(viewProj));
    renderer->setDepthState(noDepthTest);
    renderer->apply();
    renderer->drawArrays(PRIM_TRIANGLES, 0, 3);

    std::vector<unsigned char> pixels = readBack(device, renderer->getResource(target), 16);
    ASSERT_EQ(pixels.size(), 4u * 4 * 16);
    float first[4], last[4];
    std::memcpy(first, &pixels[0], 16);
    std::memcpy(last, &pixels[pixels.size() - 16], 16);
    EXPECT_THAT(first, ::testing::ElementsAre(11.0f, 22.0f, 33.0f, 1.0f));
    EXPECT_THAT(last, ::testing::ElementsAre(11.0f, 22.0f, 33.0f, 1.0f));
}

TEST_F(RendererTest, AnIndexedMeshFromBuffersLandsInItsPixels) {
    // Pixel positions in, a colour per vertex in the second texture coordinate.
    ShaderID s = shader(
        "float4 scaleBias;\n"
        "struct V { float4 position: SV_Position; float4 color: TexCoord1; };\n"
        "V main(float2 position: Position, float2 unused: TexCoord0, float4 color: TexCoord1) {\n"
        "    V v; v.position = float4(position * scaleBias.xy + scaleBias.zw, 0.5, 1); v.color = color; return v;\n"
        "}\n",
        "struct V { float4 position: SV_Position; float4 color: TexCoord1; };\n"
        "float4 main(V v): SV_Target { return v.color; }\n");
    // The colour lives in a stream of its own, as bytes.
    const VertexAttribDesc attribs[] = {
        {0, ATTRIB_POSITION, ATTRIB_FORMAT_FLOAT, 2},
        {0, ATTRIB_TEXCOORD, ATTRIB_FORMAT_FLOAT, 2},
        {1, ATTRIB_TEXCOORD, ATTRIB_FORMAT_UBYTE, 4},
    };
    VertexFormatID format = renderer->addVertexFormat(attribs, 3, s);
    ASSERT_NE(format, ID_NONE);
    ASSERT_EQ(renderer->vertexFormats[format].stride[0], 16u);
    ASSERT_EQ(renderer->vertexFormats[format].stride[1], 4u);

    // A square from (16, 16) to (48, 48) in a 64 x 64 target: red on the
    // left edge, blue on the right; drawn from vertex 1 of the first
    // stream's buffer onwards (the stream offset skips a dummy vertex).
    const float positions[] = {-99, -99, 0, 0, 16, 16, 0, 0, 48, 16, 0, 0, 16, 48, 0, 0, 48, 48, 0, 0};
    const unsigned char colors[] = {255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
    const unsigned short indices[] = {0, 1, 2, 2, 1, 3};
    VertexBufferID positionBuffer = renderer->addVertexBuffer(sizeof(positions), BUFFER_STATIC, positions);
    VertexBufferID colorBuffer = renderer->addVertexBuffer(sizeof(colors), BUFFER_STATIC, colors);
    IndexBufferID indexBuffer = renderer->addIndexBuffer(6, 2, BUFFER_STATIC, indices);
    TextureID target = renderer->addRenderTarget(64, 64, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
    ASSERT_NE(target, ID_NONE);

    renderer->bindRenderTargets(&target, 1, ID_NONE, -1, nullptr);
    const float black[4] = {0, 0, 0, 1};
    renderer->clear(true, false, false, black, 1, 0);
    const float scaleBias[4] = {2.0f / 64, -2.0f / 64, -1, 1};
    renderer->reset(RESET_ALL);
    renderer->setShader(s);
    renderer->setConstantBytes("scaleBias", scaleBias, sizeof(scaleBias));
    renderer->setVertexFormat(format);
    renderer->setVertexBuffer(0, positionBuffer, 16);
    renderer->setVertexBuffer(1, colorBuffer, 0);
    renderer->setIndexBuffer(indexBuffer);
    renderer->setDepthState(noDepthTest);
    renderer->setRasterizerState(cullBack);  // the square is clockwise on screen: front facing
    renderer->apply();
    renderer->drawElements(PRIM_TRIANGLES, 0, 6, 0, 4);

    UINT width = 0, height = 0;
    std::vector<unsigned char> pixels = readBack(device, renderer->getResource(target), 4, &width, &height);
    ASSERT_EQ(pixels.size(), 64u * 64 * 4);
    auto at = [&](int x, int y) { return &pixels[(size_t(y) * 64 + x) * 4]; };
    EXPECT_THAT(std::vector<unsigned char>(at(8, 8), at(8, 8) + 4), ::testing::ElementsAre(0, 0, 0, 255));
    EXPECT_THAT(std::vector<unsigned char>(at(56, 40), at(56, 40) + 4), ::testing::ElementsAre(0, 0, 0, 255));
    const unsigned char* left = at(16, 32);
    const unsigned char* right = at(47, 32);
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[2], 16);
    EXPECT_LT(right[0], 16);
    EXPECT_GT(right[2], 240);

    if (const char* out = std::getenv("RENDERER_CORE_PNG")) {
        Image picture;
        ASSERT_TRUE(picture.loadFromMemory(pixels.data(), FORMAT_RGBA8, int(width), int(height)));
        EXPECT_TRUE(savePNG(picture, out));
    }
}
