// The pipeline: Direct3D conventions (pixel centres, clockwise fronts, clip
// depth), states changing what is drawn and their defaults, constant buffers,
// input layouts, dynamic buffers, slot binding and the recording wrapper.

#include "tests/gpu/device/device_fixture.h"

#include "gpu/testing/recording_device.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Three packed floats, 12 bytes, which is both the stride given to IASetVertexBuffers and the size
// of the single R32G32B32_FLOAT element in the layout.
struct Vertex {
    float x, y, z;
};

// Positions in clip space, colour from a constant.
const char* const positionVS = "float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }";
// The colour comes from slot b0 of the pixel stage, where bindPipeline binds colourBuffer after
// writing the colour to it.
const char* const colourPS = R"(cbuffer c : register(b0) { float4 colour; }
float4 main() : SV_Target { return colour; })";

}  // namespace

// Adds an 8 x 8 target and a small position-and-colour pipeline to the device. A test binds the
// rasterizer, blend or depth-stencil state it is about, calls clear and draw, and looks at pixels
// from readBack. draw rebinds everything else each time but never touches those three states, so a
// state stays in force until the test changes it.
class PipelineTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Without this check
        // the lines below would go on with a null device.
        if (HasFatalFailure()) return;
        target = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
        rtv = targetView(target);
        // The layout is validated against this bytecode, so it has to come from the same shader
        // that the draws use.
        std::string code;
        vs = vertexShader(positionVS, &code);
        D3D10_INPUT_ELEMENT_DESC e = {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
        ASSERT_EQ(device->CreateInputLayout(&e, 1, code.data(), code.size(), &layout), S_OK);
        // Objects made directly on the device are pushed by hand, since only the helpers do it
        // themselves. There is no TearDown here; the base one releases them.
        owned.push_back(layout);
        ps = pixelShader(colourPS);
        // One float4. Constant buffer sizes must be multiples of 16 bytes.
        D3D10_BUFFER_DESC cb = {16, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
        ASSERT_EQ(device->CreateBuffer(&cb, nullptr, &colourBuffer), S_OK);
        owned.push_back(colourBuffer);
        // The texture was created without data, so its contents are undefined until this clear.
        clear(0, 0, 0, 0);
    }

    // A clear fills the whole view, whatever scissor rectangle, write mask or depth state is
    // bound. The tests rely on that when they clear with a restricting state still in place.
    void clear(float r, float g, float b, float a) {
        const FLOAT c[4] = {r, g, b, a};
        device->ClearRenderTargetView(rtv, c);
    }

    // Binds the vertex buffer, the shaders drawing in the colour and the
    // target, leaving whatever states are bound.
    void bindPipeline(ID3D10Buffer* vertices, float r, float g, float b, float a) {
        const float colour[4] = {r, g, b, a};
        // UpdateSubresource suits this buffer because it has default usage. A null box replaces
        // the whole buffer, and the two pitches mean nothing for a buffer.
        device->UpdateSubresource(colourBuffer, 0, nullptr, colour, 0, 0);
        UINT stride = sizeof(Vertex), offset = 0;
        device->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        device->IASetInputLayout(layout);
        device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        device->VSSetShader(vs);
        device->PSSetShader(ps);
        device->PSSetConstantBuffers(0, 1, &colourBuffer);
        // depthView is null until a test creates one, and then every later draw uses it. With no
        // depth view bound, depth testing has no effect.
        bindTarget(rtv, 8, 8, depthView);
    }

    // Draws the triangles (clip-space corners) in the colour, with whatever
    // states are bound.
    void draw(const std::vector<Vertex>& vertices, float r, float g, float b, float a = 1) {
        // Makes a new immutable buffer for each call, so its data has to be given at creation. The
        // buffers pile up in the owned list until TearDown. The assertion below leaves only this
        // helper, and the calling test goes on.
        D3D10_BUFFER_DESC d = {UINT(vertices.size() * sizeof(Vertex)), D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER,
                               0, 0};
        D3D10_SUBRESOURCE_DATA init = {vertices.data(), 0, 0};
        ID3D10Buffer* buffer = nullptr;
        ASSERT_EQ(device->CreateBuffer(&d, &init, &buffer), S_OK);
        owned.push_back(buffer);
        bindPipeline(buffer, r, g, b, a);
        device->Draw(UINT(vertices.size()), 0);
    }

    // Red is the first byte of an R8G8B8A8 pixel, so this fits the 8-bit target and not the float
    // targets of other tests.
    uint8_t red(const Image& image, UINT x, UINT y) { return image.at(x, y)[0]; }

    // Clockwise on screen (y down): top left, top right, bottom left.
    const std::vector<Vertex> clockwiseFullTarget = {{-1, 1, 0.5f}, {3, 1, 0.5f}, {-1, -3, 0.5f}};
    // The same three corners with the last two swapped, which reverses the winding and leaves the
    // covered area alone.
    const std::vector<Vertex> counterClockwiseFullTarget = {{-1, 1, 0.5f}, {-1, -3, 0.5f}, {3, 1, 0.5f}};

    ID3D10Texture2D* target = nullptr;
    ID3D10RenderTargetView* rtv = nullptr;
    // Set by the depth tests and picked up by bindPipeline. The test that sets it also pushes it
    // onto the owned list.
    ID3D10DepthStencilView* depthView = nullptr;
    ID3D10VertexShader* vs = nullptr;
    ID3D10PixelShader* ps = nullptr;
    ID3D10InputLayout* layout = nullptr;
    ID3D10Buffer* colourBuffer = nullptr;
};

// Pixel (3, 1) has its centre at (3.5, 1.5), so uv there is 3.5 / 8 = 0.4375 and 1.5 / 4 = 0.375.
// A float target is needed because the positions are greater than 1. The interpolated uv gets a
// tolerance, the position only float rounding.
TEST_F(DeviceTest, PixelCentresAndTopLeftOrigin) {
    ID3D10Texture2D* t = texture2D(8, 4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D10_BIND_RENDER_TARGET);
    bindTarget(targetView(t), 8, 4);
    drawFullTarget(
        pixelShader("float4 main(float4 p : SV_Position, float2 uv : TEXCOORD0) : SV_Target {"
                    " return float4(p.xy, uv); }"));
    Image image = readBack(t);
    const float* p = image.floats(3, 1);
    EXPECT_FLOAT_EQ(p[0], 3.5f);
    EXPECT_FLOAT_EQ(p[1], 1.5f) << "SV_Position counts rows from the top";
    EXPECT_NEAR(p[2], 3.5f / 8, 1e-5f);
    EXPECT_NEAR(p[3], 1.5f / 4, 1e-5f) << "clip y = +1 is the first row";
}

// Sets no state at all, so every result comes from the device's defaults. The counter-clockwise
// draw comes first, while the target is still 0; after the clockwise one a culled triangle could
// not be told from a drawn one.
TEST_F(PipelineTest, DefaultStatesCullCounterClockwiseAndTestDepth) {
    // Null rasterizer state: back faces culled, fronts clockwise.
    draw(counterClockwiseFullTarget, 1, 0, 0);
    EXPECT_EQ(red(readBack(target), 4, 4), 0) << "a counter-clockwise triangle is a back face";
    draw(clockwiseFullTarget, 1, 0, 0);
    EXPECT_EQ(red(readBack(target), 4, 4), 255);

    // Null depth-stencil state: test LESS with writes, against a cleared depth buffer.
    ID3D10Texture2D* depth = texture2D(8, 8, DXGI_FORMAT_D32_FLOAT, D3D10_BIND_DEPTH_STENCIL);
    // Stored in the member, so each draw from here on is depth tested.
    ASSERT_EQ(device->CreateDepthStencilView(depth, nullptr, &depthView), S_OK);
    owned.push_back(depthView);
    device->ClearDepthStencilView(depthView, D3D10_CLEAR_DEPTH, 1.0f, 0);
    clear(0, 0, 0, 0);
    // Nearest first: drawn in the other order, the nearer triangle would win even without a depth
    // test.
    draw({{-1, 1, 0.5f}, {3, 1, 0.5f}, {-1, -3, 0.5f}}, 0.4f, 0, 0);
    draw({{-1, 1, 0.7f}, {3, 1, 0.7f}, {-1, -3, 0.7f}}, 0.8f, 0, 0);  // farther: hidden
    // 0.4 x 255 = 102 is the first triangle. The hidden one would have left 0.8 x 255 = 204.
    EXPECT_EQ(red(readBack(target), 4, 4), 102);
    draw({{-1, 1, 0.3f}, {3, 1, 0.3f}, {-1, -3, 0.3f}}, 1, 0, 0);  // nearer: drawn
    EXPECT_EQ(red(readBack(target), 4, 4), 255);
    // If clip depth ran from -1 to 1, -0.5 would become depth (-0.5 + 1) / 2 = 0.25, pass against
    // the stored 0.3 and leave red at 51. With the range 0 to 1 it is clipped and the 255 stays.
    draw({{-1, 1, -0.5f}, {3, 1, -0.5f}, {-1, -3, -0.5f}}, 0.2f, 0, 0);  // clip depth below 0: clipped
    EXPECT_EQ(red(readBack(target), 4, 4), 255);
}

// Runs a table of culling cases, then scissoring, then wireframe. Each part binds its own state
// and clears first, so nothing drawn by the part before can satisfy its checks.
TEST_F(PipelineTest, RasterizerStatesChangeWhatIsDrawn) {
    // One rasterizer state, the winding to draw with, and whether pixel (4, 4) should be covered.
    struct Case {
        const char* what;
        D3D10_RASTERIZER_DESC desc;
        bool clockwise;
        bool drawn;
    };
    // Solid fill, back-face culling, clockwise fronts and depth clipping on; the cases each differ
    // from this in one field.
    const D3D10_RASTERIZER_DESC solid = {D3D10_FILL_SOLID, D3D10_CULL_BACK, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    // Returns a changed copy of solid, so the cases cannot affect one another.
    auto with = [&](auto change) {
        D3D10_RASTERIZER_DESC d = solid;
        change(d);
        return d;
    };
    // clang-format off
    const Case cases[] = {
        {"cull back, clockwise front", solid, true, true},
        {"cull back, counter-clockwise", solid, false, false},
        {"cull front, clockwise", with([](auto& d) { d.CullMode = D3D10_CULL_FRONT; }), true, false},
        {"cull front, counter-clockwise", with([](auto& d) { d.CullMode = D3D10_CULL_FRONT; }), false, true},
        {"counter-clockwise fronts", with([](auto& d) { d.FrontCounterClockwise = TRUE; }), false, true},
        {"counter-clockwise fronts, clockwise", with([](auto& d) { d.FrontCounterClockwise = TRUE; }), true, false},
        {"no culling", with([](auto& d) { d.CullMode = D3D10_CULL_NONE; }), false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        Ref<ID3D10RasterizerState> state;
        ASSERT_EQ(device->CreateRasterizerState(&c.desc, state.out()), S_OK);
        device->RSSetState(state);
        clear(0, 0, 0, 0);
        // Both triangles cover the whole target, so one pixel is enough to tell drawn from culled.
        draw(c.clockwise ? clockwiseFullTarget : counterClockwiseFullTarget, 1, 0, 0);
        EXPECT_EQ(red(readBack(target), 4, 4), c.drawn ? 255 : 0) << c.what;
    }

    // Scissor: only the rectangle (2, 1) to (5, 3) is drawn.
    Ref<ID3D10RasterizerState> scissor;
    ASSERT_EQ(device->CreateRasterizerState(&solid, scissor.out()), S_OK);
    D3D10_RASTERIZER_DESC s = with([](auto& d) { d.ScissorEnable = TRUE; });
    ASSERT_EQ(device->CreateRasterizerState(&s, scissor.out()), S_OK);
    device->RSSetState(scissor);
    // Right and bottom are exclusive: columns 2 to 4 and rows 1 and 2 are drawn, six pixels in
    // all.
    D3D10_RECT rect = {2, 1, 5, 3};
    device->RSSetScissorRects(1, &rect);
    clear(0, 0, 0, 0);
    draw(clockwiseFullTarget, 1, 0, 0);
    Image image = readBack(target);
    // Checks every pixel, because the rectangle is off centre: counted from the bottom it would
    // land on rows 5 and 6 instead of 1 and 2.
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x)
            EXPECT_EQ(red(image, x, y), (x >= 2 && x < 5 && y >= 1 && y < 3) ? 255 : 0) << "scissor " << x << "," << y;

    // Wireframe: the edges of a triangle inside the target, not its middle.
    D3D10_RASTERIZER_DESC w = with([](auto& d) {
        // Built from solid again, so scissoring is off and the rectangle set above no longer
        // limits anything.
        d.FillMode = D3D10_FILL_WIREFRAME;
        d.CullMode = D3D10_CULL_NONE;
    });
    Ref<ID3D10RasterizerState> wire;
    ASSERT_EQ(device->CreateRasterizerState(&w, wire.out()), S_OK);
    device->RSSetState(wire);
    clear(0, 0, 0, 0);
    // Clip -0.875 and 0.875 fall on 0.5 and 7.5 in pixels, so the corners sit on pixel centres.
    // The left edge runs down column 0, and pixel (2, 2) is clear of all three edges.
    draw({{-0.875f, 0.875f, 0.5f}, {0.875f, 0.875f, 0.5f}, {-0.875f, -0.875f, 0.5f}}, 1, 0, 0);
    Image lines = readBack(target);
    EXPECT_EQ(red(lines, 2, 2), 0) << "inside the wireframe triangle";
    EXPECT_EQ(red(lines, 0, 4), 255) << "on its left edge";
}

// Covers three states in turn: alpha blending, a red-only write mask, and the null default. The
// last two draw the same colour over the same blue, so their results differ only by the state.
TEST_F(PipelineTest, BlendStatesAndWriteMasks) {
    D3D10_BLEND_DESC alpha = {};
    alpha.BlendEnable[0] = TRUE;
    alpha.SrcBlend = alpha.SrcBlendAlpha = D3D10_BLEND_SRC_ALPHA;
    alpha.DestBlend = alpha.DestBlendAlpha = D3D10_BLEND_INV_SRC_ALPHA;
    alpha.BlendOp = alpha.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    // Factors and operations are shared by all eight targets here, while the enable and the write
    // mask are per target. Only target 0 is written.
    for (int i = 0; i < 8; ++i) alpha.RenderTargetWriteMask[i] = i == 0 ? 0xf : 0;
    Ref<ID3D10BlendState> blend;
    ASSERT_EQ(device->CreateBlendState(&alpha, blend.out()), S_OK);
    // The last argument is the sample mask; all bits set lets every sample through. The blend
    // factor can be null because neither factor chosen above uses it.
    device->OMSetBlendState(blend, nullptr, 0xffffffffu);
    clear(0, 0, 1, 1);
    draw(clockwiseFullTarget, 1, 0, 0, 0.25f);
    // Kept in a named variable because p points into its bytes; a pointer taken from a temporary
    // image would dangle after the statement.
    Image blended = readBack(target);
    const uint8_t* p = blended.at(4, 4);
    // Red is 1 x 0.25, or 63.75 of 255, and blue is 1 x (1 - 0.25), or 191.25. The tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 191, 1);

    D3D10_BLEND_DESC redOnly = alpha;
    // Blending is off here, so the 0.25 alpha does not scale the red and a full 255 is expected.
    redOnly.BlendEnable[0] = FALSE;
    redOnly.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_RED;
    Ref<ID3D10BlendState> masked;
    ASSERT_EQ(device->CreateBlendState(&redOnly, masked.out()), S_OK);
    device->OMSetBlendState(masked, nullptr, 0xffffffffu);
    // The clear has to write blue although the bound mask allows only red. The check that blue is
    // kept depends on it.
    clear(0, 0, 1, 1);
    draw(clockwiseFullTarget, 1, 1, 0, 0.25f);
    Image redOnlyImage = readBack(target);
    p = redOnlyImage.at(4, 4);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0) << "green is masked";
    EXPECT_EQ(p[2], 255) << "blue is kept";

    device->OMSetBlendState(nullptr, nullptr, 0xffffffffu);  // the default: opaque, every channel
    clear(0, 0, 1, 1);
    draw(clockwiseFullTarget, 1, 1, 0, 0.25f);
    // Read as a little-endian word, red is the lowest byte: ff red, ff green, 00 blue and 40
    // alpha, since 0.25 x 255 rounds to 64. Alpha is stored as drawn, so nothing was blended.
    EXPECT_EQ(readBack(target).rgba(4, 4), 0x4000ffffu);
}

// Checks the stencil first with the depth test off, then the depth function with the stencil off,
// on one depth-stencil texture.
TEST_F(PipelineTest, DepthAndStencilStates) {
    ID3D10Texture2D* depth = texture2D(8, 8, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_BIND_DEPTH_STENCIL);
    ASSERT_EQ(device->CreateDepthStencilView(depth, nullptr, &depthView), S_OK);
    owned.push_back(depthView);
    device->ClearDepthStencilView(depthView, D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL, 1.0f, 0);

    // Write stencil 1 on the left half, then draw only where the stencil is 1.
    D3D10_DEPTH_STENCIL_DESC write = {
        FALSE,
        D3D10_DEPTH_WRITE_MASK_ZERO,
        D3D10_COMPARISON_ALWAYS,
        TRUE,
        0xff,
        0xff,
        {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_REPLACE, D3D10_COMPARISON_ALWAYS},
        {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_REPLACE, D3D10_COMPARISON_ALWAYS}};
    // marking passes always and replaces the stencil with the reference value, testing draws only
    // where the stencil equals the reference, and greater is for the depth half of the test.
    Ref<ID3D10DepthStencilState> marking, testing, greater;
    ASSERT_EQ(device->CreateDepthStencilState(&write, marking.out()), S_OK);
    D3D10_DEPTH_STENCIL_DESC test = write;
    // Keeps the stencil in every outcome, so testing reads the marks without altering them. Both
    // faces are set alike.
    test.FrontFace =
        test.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_EQUAL};
    ASSERT_EQ(device->CreateDepthStencilState(&test, testing.out()), S_OK);
    // The second argument is the stencil reference: the value written by marking, and the value
    // compared against by testing.
    device->OMSetDepthStencilState(marking, 1);
    // Two triangles forming the rectangle from x = -1 to 0, which is columns 0 to 3. Both are
    // clockwise, as the default culling would drop either of them otherwise.
    draw({{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, -1, 0.5f}, {0, 1, 0.5f}, {0, -1, 0.5f}, {-1, -1, 0.5f}}, 0.2f, 0, 0);
    // The marking draw also wrote colour. Clearing it leaves the stencil alone, so any red seen
    // later comes from the tested draw.
    clear(0, 0, 0, 0);
    device->OMSetDepthStencilState(testing, 1);
    draw(clockwiseFullTarget, 1, 0, 0);
    Image image = readBack(target);
    EXPECT_EQ(red(image, 1, 4), 255) << "stencil 1";
    EXPECT_EQ(red(image, 6, 4), 0) << "stencil 0";

    // Depth function GREATER with writes off: only what is farther than the cleared 0.5 passes.
    D3D10_DEPTH_STENCIL_DESC far = {
        TRUE, D3D10_DEPTH_WRITE_MASK_ZERO, D3D10_COMPARISON_GREATER, FALSE, 0xff, 0xff, {1, 1, 1, 8}, {1, 1, 1, 8}};
    ASSERT_EQ(device->CreateDepthStencilState(&far, greater.out()), S_OK);
    // Clears depth alone. The stencil marks remain, but they no longer matter because this state
    // has stencil testing disabled.
    device->ClearDepthStencilView(depthView, D3D10_CLEAR_DEPTH, 0.5f, 0);
    device->OMSetDepthStencilState(greater, 0);
    clear(0, 0, 0, 0);
    // 0.25 is not greater than 0.5, so nothing is drawn, while 0.75 below passes. The default LESS
    // test would give the opposite result for both.
    draw({{-1, 1, 0.25f}, {3, 1, 0.25f}, {-1, -3, 0.25f}}, 0.5f, 0, 0);
    EXPECT_EQ(red(readBack(target), 4, 4), 0);
    draw({{-1, 1, 0.75f}, {3, 1, 0.75f}, {-1, -3, 0.75f}}, 1, 0, 0);
    EXPECT_EQ(red(readBack(target), 4, 4), 255);
}

// Sends one point through a translation matrix, which ties together the row-major packing used by
// compileStage, the register number and the defaults for absent position components.
TEST_F(DeviceTest, RowMajorMatrixInAConstantBufferMovesAVertexToItsPixel) {
    std::string code;
    ID3D10VertexShader* vs = vertexShader(
        "cbuffer Camera : register(b1) { float4 unused; float4x4 viewProj; }\n"
        "float4 main(float4 p : POSITION) : SV_Position { return mul(viewProj, p); }\n",
        &code);
    // The element is two floats, so the shader's float4 gets z = 0 and w = 1. The translation
    // depends on that w.
    D3D10_INPUT_ELEMENT_DESC e = {"position", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0};
    Ref<ID3D10InputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout(&e, 1, code.data(), code.size(), layout.out()), S_OK)
        << "semantics match without regard to case";
    // A point at the origin (z, w from the defaults 0, 1), moved by the
    // matrix's translation (floats 3 and 7 of the row-major matrix) to the
    // centre of pixel (5, 2) of an 8 x 8 target.
    const float tx = -1 + 11.0f / 8, ty = 1 - 5.0f / 8;
    // The four 9s fill the unused float4, so the matrix starts at byte 16. With p = (0, 0, 0, 1),
    // x becomes tx = 0.375, and (0.375 + 1) x 4 = 5.5; y becomes ty = 0.375, and (1 - 0.375) x 4 =
    // 2.5. Read column by column, the translation would drop out and the point would stay at clip
    // (0, 0).
    float constants[4 + 16] = {9, 9, 9, 9, 1, 0, 0, tx, 0, 1, 0, ty, 0, 0, 1, 0, 0, 0, 0, 1};
    D3D10_BUFFER_DESC cb = {sizeof constants, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {constants, 0, 0};
    Ref<ID3D10Buffer> buffer, points;
    ASSERT_EQ(device->CreateBuffer(&cb, &init, buffer.out()), S_OK);
    const float origin[2] = {0, 0};
    D3D10_BUFFER_DESC vb = {8, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA point = {origin, 0, 0};
    ASSERT_EQ(device->CreateBuffer(&vb, &point, points.out()), S_OK);
    ID3D10Texture2D* t = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    bindTarget(targetView(t), 8, 8);
    // The shader reads register b1, so the buffer goes in the second slot and the first is bound
    // to null.
    ID3D10Buffer* slots[2] = {nullptr, buffer};
    device->VSSetConstantBuffers(0, 2, slots);
    UINT stride = 8, offset = 0;
    ID3D10Buffer* vbs[1] = {points};
    device->IASetVertexBuffers(0, 1, vbs, &stride, &offset);
    device->IASetInputLayout(layout);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_POINTLIST);
    device->VSSetShader(vs);
    device->PSSetShader(pixelShader("float4 main() : SV_Target { return float4(1, 1, 1, 1); }"));
    device->Draw(1, 0);
    Image image = readBack(t);
    // Every pixel is checked, so a point that is shifted, flipped or larger than one pixel fails.
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) EXPECT_EQ(image.at(x, y)[0], (x == 5 && y == 2) ? 255 : 0) << x << "," << y;
}

// Float-to-integer conversions truncate toward zero, give 0 for NaN and the
// nearest end of the range beyond it, in vector and scalar conversions.
TEST_F(DeviceTest, FloatToIntegerConversionsSaturateAsThePlatformDefines) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // An input and the result expected from each conversion. For example, -3.99 gives 0 as
    // unsigned and -3 as signed, and 3e9 fits unsigned but stops at the signed maximum.
    struct Case {
        float value;
        uint32_t asUint;
        int32_t asInt;
    };
    // clang-format off
    const Case cases[] = {
        {3.99f, 3, 3},
        {-3.99f, 0, -3},
        {-3.5f, 0, -3},
        {0.5f, 0, 0},
        {-0.0f, 0, 0},
        {1e10f, 0xffffffffu, 0x7fffffff},
        {-1e10f, 0, INT32_MIN},
        {3e9f, 3000000000u, 0x7fffffff},
        {nan, 0, 0},
        {-nan, 0, 0},
        {inf, 0xffffffffu, 0x7fffffff},
        {-inf, 0, INT32_MIN},
        {2147483520.0f, 2147483520u, 2147483520},  // the largest float below 2^31
        {2147483648.0f, 2147483648u, 0x7fffffff},
        {-2147483648.0f, 0, INT32_MIN},
        {4294967040.0f, 4294967040u, 0x7fffffff},  // the largest float below 2^32
    };
    // clang-format on
    const UINT pixels = sizeof cases / sizeof cases[0] / 4;  // four cases per pixel
    // Sixteen floats fill the four float4 registers of the shader's array. The 16 is repeated in
    // the loops and the shader has its own size, so adding cases means changing them together.
    float inputs[16];
    for (int i = 0; i < 16; i++) inputs[i] = cases[i].value;
    D3D10_BUFFER_DESC cb = {sizeof inputs, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {inputs, 0, 0};
    Ref<ID3D10Buffer> buffer;
    ASSERT_EQ(device->CreateBuffer(&cb, &init, buffer.out()), S_OK);

    // Targets: vector conversions to uint and int, then the same as scalar
    // conversions.
    ID3D10PixelShader* ps = pixelShader(R"(
cbuffer Inputs : register(b0) { float4 inputs[4]; }
struct Out {
    uint4 vectorUint : SV_Target0;
    int4 vectorInt : SV_Target1;
    uint4 scalarUint : SV_Target2;
    int4 scalarInt : SV_Target3;
};
Out main(float4 position : SV_Position) {
    float4 v = inputs[(uint)position.x];
    Out o;
    o.vectorUint = (uint4)v;
    o.vectorInt = (int4)v;
    o.scalarUint = uint4((uint)v.x, (uint)v.y, (uint)v.z, (uint)v.w);
    o.scalarInt = int4((int)v.x, (int)v.y, (int)v.z, (int)v.w);
    return o;
})");
    // The draw would produce nothing to compare without a shader, so the test stops here.
    ASSERT_NE(ps, nullptr);
    // Integer targets keep the 32-bit results exactly. Each format has to match the signedness of
    // the shader output written to it.
    const UINT formats[4] = {DXGI_FORMAT_R32G32B32A32_UINT, DXGI_FORMAT_R32G32B32A32_SINT,
                             DXGI_FORMAT_R32G32B32A32_UINT, DXGI_FORMAT_R32G32B32A32_SINT};
    ID3D10Texture2D* targets[4];
    ID3D10RenderTargetView* views[4];
    for (int i = 0; i < 4; i++) {
        targets[i] = texture2D(pixels, 1, formats[i], D3D10_BIND_RENDER_TARGET);
        views[i] = targetView(targets[i]);
    }
    device->OMSetRenderTargets(4, views, nullptr);
    // The viewport is set by hand because bindTarget takes a single target and this draw writes
    // four.
    D3D10_VIEWPORT viewport = {0, 0, pixels, 1, 0.0f, 1.0f};
    device->RSSetViewports(1, &viewport);
    ID3D10Buffer* constants = buffer;
    device->PSSetConstantBuffers(0, 1, &constants);
    // Pixel centres run from 0.5 to 3.5, and the shader truncates them to 0 to 3 to choose its
    // register.
    drawFullTarget(ps);

    const char* const names[4] = {"vector to uint", "vector to int", "scalar to uint", "scalar to int"};
    Image images[4];
    for (int i = 0; i < 4; i++) images[i] = readBack(targets[i]);
    // Case c is in pixel c / 4, component c % 4. Case 6 is in pixel 1, component 2, which is 8
    // bytes into that pixel.
    for (UINT c = 0; c < 16; c++) {
        const Case& expected = cases[c];
        for (int t = 0; t < 4; t++) {
            uint32_t got;
            std::memcpy(&got, images[t].at(c / 4, 0) + 4 * (c % 4), 4);
            // Even targets hold unsigned results and odd ones signed. Both are compared as bit
            // patterns, so an expected -3 becomes 0xfffffffd.
            const uint32_t want = t % 2 == 0 ? expected.asUint : uint32_t(expected.asInt);
            EXPECT_EQ(got, want) << names[t] << " of " << expected.value << " (case " << c << ")";
        }
    }
}

// Goes from layout creation, valid and refused, to drawing with two streams, and ends with a
// layout that feeds fewer inputs than the shader reads.
TEST_F(DeviceTest, InputLayoutsWithTwoStreamsOffsetsAndUnfedInputs) {
    std::string code;
    ID3D10VertexShader* vs = vertexShader(
        "struct Out { float4 p : SV_Position; float4 c : COLOR; float4 extra : TEXCOORD3; };\n"
        "Out main(float2 p : Position, float4 c : Color0, float4 extra : TexCoord3) {\n"
        "    Out o; o.p = float4(p, 0.5, 1); o.c = c; o.extra = extra; return o;\n}\n",
        &code);
    // Stream 0: 8 bytes of something else, then the position; stream 1: the colour.
    // clang-format off
    const D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 1, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"texcoord", 3, DXGI_FORMAT_R32_FLOAT, 1, D3D10_APPEND_ALIGNED_ELEMENT, D3D10_INPUT_PER_VERTEX_DATA, 0},
    };
    // clang-format on
    Ref<ID3D10InputLayout> layout;
    // The appended element follows the 4-byte colour in stream 1, so it lands at offset 4. Names
    // match without regard to case, and Color0 in the shader is COLOR with index 0.
    ASSERT_EQ(device->CreateInputLayout(elements, 3, code.data(), code.size(), layout.out()), S_OK);
    // Mismatches: a missing input, a wrong semantic index, a slot past the last.
    ID3D10InputLayout* bad = nullptr;
    EXPECT_TRUE(FAILED(device->CreateInputLayout(elements, 2, code.data(), code.size(), &bad))) << "TEXCOORD3 not fed";
    // Starts as a copy of the good elements. Each change is undone before the next one, so every
    // refusal has a single cause.
    D3D10_INPUT_ELEMENT_DESC wrong[3] = {elements[0], elements[1], elements[2]};
    wrong[2].SemanticIndex = 2;
    EXPECT_TRUE(FAILED(device->CreateInputLayout(wrong, 3, code.data(), code.size(), &bad)))
        << "TEXCOORD2 for TEXCOORD3";
    wrong[2] = elements[2];
    wrong[1].InputSlot = 16;
    EXPECT_TRUE(FAILED(device->CreateInputLayout(wrong, 3, code.data(), code.size(), &bad))) << "slot 16";
    wrong[1] = elements[1];
    wrong[1].Format = DXGI_FORMAT_BC1_UNORM;
    EXPECT_TRUE(FAILED(device->CreateInputLayout(wrong, 3, code.data(), code.size(), &bad))) << "no vertex format";
    wrong[1].Format = DXGI_FORMAT_R10G10B10A2_UINT;  // OpenGL has no integer form of the packed type
    EXPECT_TRUE(FAILED(device->CreateInputLayout(wrong, 3, code.data(), code.size(), &bad))) << "packed integers";
    // None of the refused calls stored an object, so there is nothing to release.
    EXPECT_EQ(bad, nullptr);

    // The two 7s stand in the 8 bytes that the position's offset skips. If the offset were
    // ignored, all three vertices would be at (7, 7) and the triangle would have no area.
    const float positions[3][4] = {{7, 7, -1, 1}, {7, 7, 3, 1}, {7, 7, -1, -3}};
    const uint8_t colours[3][8] = {
        {255, 128, 0, 255, 0, 0, 0, 0}, {255, 128, 0, 255, 0, 0, 0, 0}, {255, 128, 0, 255, 0, 0, 0, 0}};
    float extra = 0.75f;
    // Each vertex of stream 1 is 8 bytes: four of colour, then the float 0.75 at offset 4. Only
    // the first four bytes of each row of colours are used.
    uint8_t stream1[3][8];
    for (int i = 0; i < 3; ++i) {
        std::memcpy(stream1[i], colours[i], 4);
        std::memcpy(stream1[i] + 4, &extra, 4);
    }
    D3D10_BUFFER_DESC d0 = {sizeof positions, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_BUFFER_DESC d1 = {sizeof stream1, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA i0 = {positions, 0, 0}, i1 = {stream1, 0, 0};
    Ref<ID3D10Buffer> b0, b1;
    ASSERT_EQ(device->CreateBuffer(&d0, &i0, b0.out()), S_OK);
    ASSERT_EQ(device->CreateBuffer(&d1, &i1, b1.out()), S_OK);
    ID3D10Texture2D* t = texture2D(4, 4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D10_BIND_RENDER_TARGET);
    bindTarget(targetView(t), 4, 4);
    ID3D10Buffer* buffers[2] = {b0, b1};
    // Stream 0 has 16 bytes a vertex, four floats; stream 1 has 8. Both start at the beginning of
    // their buffers.
    UINT strides[2] = {16, 8}, offsets[2] = {0, 0};
    device->IASetVertexBuffers(0, 2, buffers, strides, offsets);
    device->IASetInputLayout(layout);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->VSSetShader(vs);
    ID3D10PixelShader* colour = pixelShader(
        "float4 main(float4 p : SV_Position, float4 c : COLOR, float4 extra : TEXCOORD3) : SV_Target { return c; }");
    ID3D10PixelShader* extraPS = pixelShader(
        "float4 main(float4 p : SV_Position, float4 c : COLOR, float4 extra : TEXCOORD3) : SV_Target { return extra; "
        "}");
    device->PSSetShader(colour);
    device->Draw(3, 0);
    // Every vertex has the same colour, so interpolation cannot change it and any covered pixel
    // will do. The image is named because p points into it.
    Image read1 = readBack(t);
    const float* p = read1.floats(1, 2);
    EXPECT_NEAR(p[0], 1, 1e-3f);
    EXPECT_NEAR(p[1], 128 / 255.0f, 1e-3f);
    EXPECT_NEAR(p[2], 0, 1e-3f);
    device->PSSetShader(extraPS);
    device->Draw(3, 0);
    Image read2 = readBack(t);
    p = read2.floats(1, 2);
    // R32_FLOAT supplies only x. The other components are filled in as 0, 0 and 1.
    EXPECT_FLOAT_EQ(p[0], 0.75f);
    EXPECT_FLOAT_EQ(p[1], 0) << "components the element does not give read 0";
    EXPECT_FLOAT_EQ(p[3], 1) << "and w reads 1";

    // A layout made for a shader without COLOR, bound with one that reads it:
    // the unfed input reads (0, 0, 0, 1).
    std::string positionOnly;
    // Compiled only for its bytecode, against which the one-element layout is accepted. The shader
    // bound for the draw is still vs, which also reads COLOR.
    vertexShader("float4 main(float2 p : POSITION) : SV_Position { return float4(p, 0, 1); }", &positionOnly);
    Ref<ID3D10InputLayout> narrow;
    ASSERT_EQ(device->CreateInputLayout(elements, 1, positionOnly.data(), positionOnly.size(), narrow.out()), S_OK);
    device->IASetInputLayout(narrow);
    device->PSSetShader(colour);
    device->Draw(3, 0);
    Image read3 = readBack(t);
    p = read3.floats(1, 2);
    // The target is not cleared between draws and held (0.75, 0, 0, 1) from the one before, so the
    // 0 in red shows that this draw wrote the pixel.
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], 0);
    EXPECT_FLOAT_EQ(p[2], 0);
    EXPECT_FLOAT_EQ(p[3], 1);
}

// Inputs after the first, fed from stream 0: each location reads the stream
// its element names, not the stream of its own number.
TEST_F(DeviceTest, LaterInputsReadTheStreamTheirElementNames) {
    // Both inputs come from slot 0 and nothing is bound to slot 1, so a colour fetched from the
    // stream with its own input number could not give the expected values.
    std::string code;
    ID3D10VertexShader* vs = vertexShader(
        "struct Out { float4 p : SV_Position; float4 c : COLOR; };\n"
        "Out main(float2 p : POSITION, float4 c : COLOR) { Out o; o.p = float4(p, 0.5, 1); o.c = c; return o; }\n",
        &code);
    // clang-format off
    const D3D10_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D10_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 8, D3D10_INPUT_PER_VERTEX_DATA, 0},
    };
    // clang-format on
    Ref<ID3D10InputLayout> layout;
    ASSERT_EQ(device->CreateInputLayout(elements, 2, code.data(), code.size(), layout.out()), S_OK);
    // Each vertex is 24 bytes: two floats of position, then four of colour at offset 8. The
    // components all differ, so a swap or a wrong offset shows, and they are equal at the three
    // corners, so interpolation leaves them as they are.
    const float vertices[3][6] = {
        {-1, 1, 0.25f, 0.5f, 0.75f, 1}, {3, 1, 0.25f, 0.5f, 0.75f, 1}, {-1, -3, 0.25f, 0.5f, 0.75f, 1}};
    D3D10_BUFFER_DESC d = {sizeof vertices, D3D10_USAGE_IMMUTABLE, D3D10_BIND_VERTEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA initial = {vertices, 0, 0};
    Ref<ID3D10Buffer> buffer;
    ASSERT_EQ(device->CreateBuffer(&d, &initial, buffer.out()), S_OK);
    ID3D10Texture2D* t = texture2D(4, 4, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D10_BIND_RENDER_TARGET);
    bindTarget(targetView(t), 4, 4);
    ID3D10Buffer* vb = buffer;
    // Taken from one row of the array, 24 bytes, so the stride follows the vertex data if that
    // changes.
    UINT stride = sizeof vertices[0], offset = 0;
    device->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    device->IASetInputLayout(layout);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->VSSetShader(vs);
    device->PSSetShader(pixelShader("float4 main(float4 p : SV_Position, float4 c : COLOR) : SV_Target { return c; }"));
    device->Draw(3, 0);
    Image read = readBack(t);
    const float* p = read.floats(1, 2);
    EXPECT_FLOAT_EQ(p[0], 0.25f);
    EXPECT_FLOAT_EQ(p[1], 0.5f);
    EXPECT_FLOAT_EQ(p[2], 0.75f);
    EXPECT_FLOAT_EQ(p[3], 1);
}

TEST_F(PipelineTest, DynamicBufferMapsWithDiscardAndNoOverwrite) {
    // Room for six vertices, or two triangles. Dynamic usage with CPU write access is what permits
    // the two kinds of write mapping below.
    D3D10_BUFFER_DESC d = {UINT(sizeof(Vertex) * 6), D3D10_USAGE_DYNAMIC, D3D10_BIND_VERTEX_BUFFER,
                           D3D10_CPU_ACCESS_WRITE, 0};
    Ref<ID3D10Buffer> dynamic;
    ASSERT_EQ(device->CreateBuffer(&d, nullptr, dynamic.out()), S_OK);
    // Bound once, before any contents exist. Each later draw has to see what was mapped last
    // without the buffer being bound again, even after a discard.
    bindPipeline(dynamic, 1, 1, 1, 1);

    // In pixels this triangle has corners (0, 0), (4, 0) and (0, 16), so it narrows downwards but
    // still covers (0, 6). The other one has corners (7, 0), (8, 0) and (7, 8). Pixel (5, 5) is in
    // neither.
    const Vertex leftHalf[3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, -3, 0.5f}};
    const Vertex rightColumn[3] = {{0.75f, 1, 0.5f}, {1, 1, 0.5f}, {0.75f, -1, 0.5f}};
    void* data = nullptr;
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_DISCARD, 0, &data), S_OK);
    std::memcpy(data, leftHalf, sizeof leftHalf);
    dynamic->Unmap();
    device->Draw(3, 0);
    // NO_OVERWRITE is a promise not to touch data that earlier draws may still be reading. The
    // first draw uses vertices 0 to 2, so writing starts at vertex 3, byte 36.
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_NO_OVERWRITE, 0, &data), S_OK);
    std::memcpy(static_cast<Vertex*>(data) + 3, rightColumn, sizeof rightColumn);  // after what the draw reads
    dynamic->Unmap();
    // Starts at vertex 3, where the second triangle was written.
    device->Draw(3, 3);
    Image both = readBack(target);
    EXPECT_EQ(red(both, 0, 6), 255) << "the first triangle";
    EXPECT_EQ(red(both, 7, 0), 255) << "the second, written without overwriting the first";
    EXPECT_EQ(red(both, 5, 5), 0);

    clear(0, 0, 0, 0);
    ASSERT_EQ(dynamic->Map(D3D10_MAP_WRITE_DISCARD, 0, &data), S_OK);
    // After a discard the old contents are undefined, so only the three vertices written here may
    // be drawn. The left triangle must not appear again.
    std::memcpy(data, rightColumn, sizeof rightColumn);  // new contents for the whole buffer
    dynamic->Unmap();
    device->Draw(3, 0);
    Image fresh = readBack(target);
    EXPECT_EQ(red(fresh, 0, 6), 0);
    EXPECT_EQ(red(fresh, 7, 0), 255);

    EXPECT_TRUE(FAILED(dynamic->Map(D3D10_MAP_READ, 0, &data))) << "dynamic buffers are written only";
    EXPECT_TRUE(FAILED(colourBuffer->Map(D3D10_MAP_WRITE_DISCARD, 0, &data))) << "a default buffer";
}

// Binds textures to slots 0, 1 and 5, then changes two of them, and shows through one shader which
// slots moved.
TEST_F(DeviceTest, BindingChangesOnlyTheNamedSlots) {
    // Makes a 1 x 1 texture whose red byte is r. The shader multiplies what it loads by 255, so
    // the target shows the number itself and tells which texture was read.
    auto solid = [&](uint8_t r) {
        const uint8_t texel[4] = {r, 0, 0, 255};
        return shaderView(texture2D(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 1, texel, 4));
    };
    ID3D10ShaderResourceView* a = solid(10);
    ID3D10ShaderResourceView* b = solid(20);
    ID3D10ShaderResourceView* c = solid(40);
    ID3D10Texture2D* t = texture2D(2, 2, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D10_BIND_RENDER_TARGET);
    bindTarget(targetView(t), 2, 2);
    ID3D10PixelShader* ps = pixelShader(
        "Texture2D t0 : register(t0); Texture2D t1 : register(t1); Texture2D t5 : register(t5);\n"
        "float4 main() : SV_Target { return float4(t0.Load(int3(0,0,0)).r, t1.Load(int3(0,0,0)).r,"
        " t5.Load(int3(0,0,0)).r, 1) * 255; }");
    ID3D10ShaderResourceView* first[2] = {a, b};
    device->PSSetShaderResources(0, 2, first);
    // Sets slot 5 alone. Slots 0 and 1 must keep what the call before put there.
    device->PSSetShaderResources(5, 1, &c);
    drawFullTarget(ps);
    Image read4 = readBack(t);
    const float* p = read4.floats(0, 0);
    EXPECT_NEAR(p[0], 10, 1e-3f);
    EXPECT_NEAR(p[1], 20, 1e-3f);
    EXPECT_NEAR(p[2], 40, 1e-3f);
    device->PSSetShaderResources(1, 1, &c);
    ID3D10ShaderResourceView* none = nullptr;
    // Unbinding takes an array holding a null view. Loading from an empty slot then gives 0.
    device->PSSetShaderResources(5, 1, &none);
    drawFullTarget(ps);
    Image read5 = readBack(t);
    p = read5.floats(0, 0);
    EXPECT_NEAR(p[0], 10, 1e-3f) << "slot 0 kept";
    EXPECT_NEAR(p[1], 40, 1e-3f) << "slot 1 changed";
    EXPECT_NEAR(p[2], 0, 1e-3f) << "slot 5 unbound";

    // A null constant buffer reads zeros; ClearState unbinds everything.
    ID3D10PixelShader* constants =
        pixelShader("cbuffer c : register(b3) { float4 v; } float4 main() : SV_Target { return v + 0.5; }");
    // Slot b3 was never bound, so v reads 0 and only the added 0.5 is left.
    drawFullTarget(constants);
    EXPECT_FLOAT_EQ(readBack(t).floats(0, 0)[0], 0.5f);
    device->ClearState();
    const FLOAT zero[4] = {0, 0, 0, 0};
    // ClearState unbound the target and the viewport as well, so both are set again before
    // drawing.
    ID3D10RenderTargetView* view = targetView(t);
    device->ClearRenderTargetView(view, zero);
    // A viewport of one pixel is enough, since only pixel (0, 0) is read.
    bindTarget(view, 1, 1);
    drawFullTarget(ps);
    Image read6 = readBack(t);
    p = read6.floats(0, 0);
    EXPECT_NEAR(p[0], 0, 1e-3f) << "no texture after ClearState";
}

// Draws a four-corner quad through an index buffer and a geometry shader that halves its width, so
// the result depends on both.
TEST_F(DeviceTest, GeometryStageAndIndexedDraws) {
    ID3D10VertexShader* vs = vertexShader(
        "float4 main(uint id : SV_VertexID) : SV_Position {\n"
        "    float2 p[4] = { float2(-1, 1), float2(1, 1), float2(-1, -1), float2(1, -1) };\n"
        "    return float4(p[id], 0, 1);\n}\n");
    // x becomes x * 0.5 - 0.5, which maps -1..1 to -1..0, the left four columns. The helper has no
    // geometry variant, so the shader is compiled and created directly.
    std::string gsCode = compileStage(
        "struct V { float4 p : SV_Position; };\n"
        "[maxvertexcount(3)] void main(triangle V input[3], inout TriangleStream<V> output) {\n"
        "    for (int i = 0; i < 3; ++i) { V v = input[i]; v.p.x = v.p.x * 0.5 - 0.5; output.Append(v); }\n}\n",
        "gs_4_1");
    Ref<ID3D10GeometryShader> gs;
    ASSERT_EQ(device->CreateGeometryShader(gsCode.data(), gsCode.size(), gs.out()), S_OK);
    // The index reaches the vertex shader as SV_VertexID and selects a corner. Corners 1 and 2 are
    // shared by the two triangles.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    D3D10_BUFFER_DESC d = {sizeof indices, D3D10_USAGE_IMMUTABLE, D3D10_BIND_INDEX_BUFFER, 0, 0};
    D3D10_SUBRESOURCE_DATA init = {indices, 0, 0};
    Ref<ID3D10Buffer> ib;
    ASSERT_EQ(device->CreateBuffer(&d, &init, ib.out()), S_OK);
    ID3D10Texture2D* t = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    bindTarget(targetView(t), 8, 8);
    // Culling is off, so winding plays no part in what is drawn.
    D3D10_RASTERIZER_DESC r = {D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    Ref<ID3D10RasterizerState> noCull;
    ASSERT_EQ(device->CreateRasterizerState(&r, noCull.out()), S_OK);
    device->RSSetState(noCull);
    // The format has to match the 16-bit element type of indices.
    device->IASetIndexBuffer(ib, DXGI_FORMAT_R16_UINT, 0);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->VSSetShader(vs);
    device->GSSetShader(gs);
    device->PSSetShader(pixelShader("float4 main() : SV_Target { return float4(1, 1, 1, 1); }"));
    device->DrawIndexed(6, 0, 0);
    Image image = readBack(t);
    // This pixel is below the diagonal and so belongs to the second triangle, the one made from
    // indices 2, 1 and 3.
    EXPECT_EQ(image.at(1, 6)[0], 255) << "the quad squeezed into the left half by the geometry stage";
    EXPECT_EQ(image.at(6, 1)[0], 0);
}

// Calls go through the wrapper, and the test then compares its log by name and by enumerator, as
// counts and in call order. The repeated clear shows that equal calls are logged separately.
TEST_F(DeviceTest, RecordingDeviceForwardsAndCounts) {
    RecordingDevice* recording = new RecordingDevice(device);
    ID3D10Texture2D* t = nullptr;
    D3D10_TEXTURE2D_DESC d = {
        2, 2, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
    ASSERT_EQ(recording->CreateTexture2D(&d, nullptr, &t), S_OK);
    // What the wrapper returns is released by TearDown like any other object.
    owned.push_back(t);
    ID3D10RenderTargetView* v = nullptr;
    ASSERT_EQ(recording->CreateRenderTargetView(t, nullptr, &v), S_OK);
    owned.push_back(v);
    const FLOAT green[4] = {0, 1, 0, 1};
    recording->ClearRenderTargetView(v, green);
    recording->ClearRenderTargetView(v, green);
    recording->Flush();
    EXPECT_EQ(recording->count("ClearRenderTargetView"), 2);
    EXPECT_EQ(recording->count("Draw"), 0);
    const std::vector<std::string> expected = {"CreateTexture2D", "CreateRenderTargetView", "ClearRenderTargetView",
                                               "ClearRenderTargetView", "Flush"};
    EXPECT_EQ(recording->calls(), expected);
    EXPECT_EQ(recording->count(CALL_CLEAR_RENDER_TARGET_VIEW), 2);
    EXPECT_EQ(recording->count(CALL_DRAW), 0);
    const std::vector<DeviceCall> expectedCalls = {CALL_CREATE_TEXTURE_2D, CALL_CREATE_RENDER_TARGET_VIEW,
                                                   CALL_CLEAR_RENDER_TARGET_VIEW, CALL_CLEAR_RENDER_TARGET_VIEW,
                                                   CALL_FLUSH};
    EXPECT_EQ(recording->callList(), expectedCalls);
    // The name table runs in step with the enumeration, to its last entry.
    EXPECT_STREQ(deviceCallName(CALL_VS_SET_CONSTANT_BUFFERS), "VSSetConstantBuffers");
    EXPECT_STREQ(deviceCallName(CALL_GET_FEATURE_LEVEL), "GetFeatureLevel");
    // readBack uses the plain device, so it is not part of the log. The word is ff alpha, 00 blue,
    // ff green and 00 red, the colour passed to the clear.
    EXPECT_EQ(readBack(t).rgba(1, 1), 0xff00ff00u) << "the wrapped device did the work";
    recording->Release();
}

// Draws each topology from a table of points given in pixels and checks a few pixels that must be
// lit and a few that must stay black.
TEST_F(DeviceTest, TopologiesDrawTheirPrimitives) {
    // Vertices from the index: pixel centres of an 8 x 8 target, in clip space.
    ID3D10VertexShader* vs = vertexShader(
        "cbuffer Points : register(b0) { float4 points[4]; }\n"
        "float4 main(uint id : SV_VertexID) : SV_Position {\n"
        "    float2 pixel = points[id].xy;\n"
        "    return float4(pixel.x / 4 - 1, 1 - pixel.y / 4, 0.5, 1);\n}\n");
    // clang-format off
    struct Case {
        const char* what;
        D3D10_PRIMITIVE_TOPOLOGY topology;
        UINT count;
        // Four float4 values, 64 bytes, matching the shader's array. Only x and y are read, and
        // rows not listed are zero.
        float points[4][4];
        // Pixels chosen to tell the topologies apart. The triangle list must leave (7, 7) dark,
        // while the strip's fourth point adds a second triangle that lights it. Lines run through
        // pixel centres, for example y = 3.5 for row 3.
        std::vector<std::pair<UINT, UINT>> lit, dark;
    } cases[] = {
        {"point list", D3D10_PRIMITIVE_TOPOLOGY_POINTLIST, 2, {{1.5f, 1.5f}, {6.5f, 4.5f}}, {{1, 1}, {6, 4}}, {{2, 2}}},
        {"line list", D3D10_PRIMITIVE_TOPOLOGY_LINELIST, 2, {{0, 3.5f}, {8, 3.5f}}, {{0, 3}, {4, 3}, {7, 3}}, {{4, 4}}},
        {"line strip", D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP, 3, {{0.5f, 0}, {0.5f, 7.5f}, {8, 7.5f}}, {{0, 4}, {4, 7}}, {{4, 4}}},
        {"triangle list", D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST, 3, {{0, 0}, {8, 0}, {0, 8}}, {{1, 1}, {5, 1}}, {{7, 7}}},
        {"triangle strip", D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, 4, {{0, 0}, {8, 0}, {0, 8}, {8, 8}}, {{1, 1}, {7, 7}}, {}},
    };
    // clang-format on
    D3D10_RASTERIZER_DESC r = {D3D10_FILL_SOLID, D3D10_CULL_NONE, FALSE, 0, 0, 0, TRUE, FALSE, FALSE, FALSE};
    // Without culling, the winding of the listed points does not matter.
    Ref<ID3D10RasterizerState> noCull;
    ASSERT_EQ(device->CreateRasterizerState(&r, noCull.out()), S_OK);
    D3D10_BUFFER_DESC cb = {64, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
    Ref<ID3D10Buffer> constants;
    ASSERT_EQ(device->CreateBuffer(&cb, nullptr, constants.out()), S_OK);
    ID3D10Texture2D* t = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET);
    ID3D10RenderTargetView* view = targetView(t);
    ID3D10PixelShader* white = pixelShader("float4 main() : SV_Target { return float4(1, 1, 1, 1); }");
    for (const Case& c : cases) {
        const FLOAT black[4] = {0, 0, 0, 0};
        device->ClearRenderTargetView(view, black);
        // Replaces all 64 bytes for each case, so no point of the case before is left over.
        device->UpdateSubresource(constants, 0, nullptr, c.points, 0, 0);
        ID3D10Buffer* b = constants;
        device->VSSetConstantBuffers(0, 1, &b);
        device->RSSetState(noCull);
        bindTarget(view, 8, 8);
        device->VSSetShader(vs);
        device->PSSetShader(white);
        device->IASetPrimitiveTopology(c.topology);
        device->Draw(c.count, 0);
        Image image = readBack(t);
        for (auto [x, y] : c.lit) EXPECT_EQ(image.at(x, y)[0], 255) << c.what << " lights " << x << "," << y;
        for (auto [x, y] : c.dark) EXPECT_EQ(image.at(x, y)[0], 0) << c.what << " leaves " << x << "," << y;
    }
}

// Gives both stages a different texture in slot 0, and uses OpenGL queries to show that binding
// calls change nothing in the context until a draw.
TEST_F(DeviceTest, EachStageHasItsOwnSlotsAndBindingWaitsForTheDraw) {
    auto solid = [&](uint8_t r) {
        const uint8_t texel[4] = {r, 0, 0, 255};
        return shaderView(texture2D(1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_SHADER_RESOURCE, 1, texel, 4));
    };
    // 30 and 60 come back as numbers, since the pixel shader multiplies by 255. If the stages
    // shared a slot, both channels would show the same value.
    ID3D10ShaderResourceView* forVertex = solid(30);
    ID3D10ShaderResourceView* forPixel = solid(60);
    ID3D10VertexShader* vs = vertexShader(
        "Texture2D t : register(t0);\n"
        "struct Out { float4 p : SV_Position; float v : TEXCOORD0; };\n"
        "Out main(uint id : SV_VertexID) {\n"
        "    Out o; float2 uv = float2((id << 1) & 2, id & 2);\n"
        "    o.p = float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1); o.v = t.Load(int3(0, 0, 0)).r; return o;\n}\n");
    ID3D10PixelShader* ps = pixelShader(
        "Texture2D t : register(t0);\n"
        "float4 main(float4 p : SV_Position, float v : TEXCOORD0) : SV_Target {"
        " return float4(v, t.Load(int3(0, 0, 0)).r, 0, 1) * 255; }");
    ID3D10Texture2D* t = texture2D(2, 2, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D10_BIND_RENDER_TARGET);
    // Read after the textures and shaders are made, so that work is not mistaken for an effect of
    // the binding calls.
    GLint framebufferBefore = -1, programBefore = -1, pipeline = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebufferBefore);
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
    // The pixel shader is a fragment-stage program of the bound pipeline object. The later queries
    // ask the same pipeline again, so the values can be compared.
    glGetProgramPipelineiv(GLuint(pipeline), GL_FRAGMENT_SHADER, &programBefore);
    bindTarget(targetView(t), 2, 2);
    device->VSSetShaderResources(0, 1, &forVertex);
    device->PSSetShaderResources(0, 1, &forPixel);
    device->VSSetShader(vs);
    device->PSSetShader(ps);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    GLint framebuffer = -1, program = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetProgramPipelineiv(GLuint(pipeline), GL_FRAGMENT_SHADER, &program);
    EXPECT_EQ(framebuffer, framebufferBefore) << "binding calls only record";
    EXPECT_EQ(program, programBefore) << "binding calls only record";
    // Only now may the framebuffer and program change; both are queried again straight after.
    device->Draw(3, 0);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetProgramPipelineiv(GLuint(pipeline), GL_FRAGMENT_SHADER, &program);
    EXPECT_NE(framebuffer, framebufferBefore) << "the draw applied the target";
    EXPECT_NE(program, programBefore) << "the draw applied the pixel shader";
    Image image = readBack(t);
    EXPECT_NEAR(image.floats(1, 1)[0], 30, 1e-3f) << "the vertex stage's slot 0";
    EXPECT_NEAR(image.floats(1, 1)[1], 60, 1e-3f) << "the pixel stage's slot 0";
}

// Draws two depths into a 4-sample colour and depth pair, then resolves the colour to a
// single-sample texture that can be read back.
TEST_F(DeviceTest, MultisampledTargetWithMultisampledDepth) {
    UINT levels = 0;
    ASSERT_EQ(device->CheckMultisampleQualityLevels(DXGI_FORMAT_D24_UNORM_S8_UINT, 4, &levels), S_OK);
    // Zero quality levels means the format does not support this sample count, so the test is
    // skipped, not failed.
    if (!levels) GTEST_SKIP() << "4 samples of depth are not supported by this OpenGL driver";
    ID3D10Texture2D* colour = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D10_BIND_RENDER_TARGET, 4);
    ID3D10Texture2D* depth = texture2D(8, 8, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D10_BIND_DEPTH_STENCIL, 4);
    D3D10_DEPTH_STENCIL_VIEW_DESC dv = {};
    dv.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    // A plain 2D view does not fit a 4-sample texture and has to be refused. The same description
    // with the multisample dimension is then accepted.
    dv.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2D;
    ID3D10DepthStencilView* wrong = nullptr;
    EXPECT_TRUE(FAILED(device->CreateDepthStencilView(depth, &dv, &wrong))) << "a single-sample view of it";
    dv.ViewDimension = D3D10_DSV_DIMENSION_TEXTURE2DMS;
    ID3D10DepthStencilView* dsv = nullptr;
    ASSERT_EQ(device->CreateDepthStencilView(depth, &dv, &dsv), S_OK);
    owned.push_back(dsv);
    ID3D10RenderTargetView* rtv = targetView(colour);
    const FLOAT black[4] = {0, 0, 0, 1};
    device->ClearRenderTargetView(rtv, black);
    device->ClearDepthStencilView(dsv, D3D10_CLEAR_DEPTH, 1.0f, 0);
    ID3D10VertexShader* vs = vertexShader(
        "cbuffer c : register(b0) { float z; }\n"
        "float4 main(uint id : SV_VertexID) : SV_Position {\n"
        "    float2 uv = float2((id << 1) & 2, id & 2); return float4(uv.x * 2 - 1, 1 - uv.y * 2, z, 1);\n}\n");
    D3D10_BUFFER_DESC cb = {16, D3D10_USAGE_DEFAULT, D3D10_BIND_CONSTANT_BUFFER, 0, 0};
    Ref<ID3D10Buffer> constants;
    ASSERT_EQ(device->CreateBuffer(&cb, nullptr, constants.out()), S_OK);
    ID3D10Buffer* b = constants;
    // Both stages read z from this buffer, the vertex shader as depth and the pixel shader as red.
    // Each stage has its own slots, so it is bound twice.
    device->VSSetConstantBuffers(0, 1, &b);
    ID3D10PixelShader* ps =
        pixelShader("cbuffer c : register(b0) { float z; } float4 main() : SV_Target { return float4(z, 0, 0, 1); }");
    device->PSSetConstantBuffers(0, 1, &b);
    bindTarget(rtv, 8, 8, dsv);
    device->VSSetShader(vs);
    device->PSSetShader(ps);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    for (float z : {0.4f, 0.8f}) {  // the farther one is hidden by the default depth test
        const float values[4] = {z, 0, 0, 0};
        // Rewrites the buffer between draws without binding it again, and each draw must use the
        // value current when it was issued.
        device->UpdateSubresource(constants, 0, nullptr, values, 0, 0);
        device->Draw(3, 0);
    }
    ID3D10Texture2D* resolved = texture2D(8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, 0);
    // readBack needs a single-sampled source. All four samples of the pixel are equal, so
    // averaging keeps 0.4 x 255 = 102; the farther triangle would have left 204.
    device->ResolveSubresource(resolved, 0, colour, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(readBack(resolved).at(4, 4)[0], 102);
}
