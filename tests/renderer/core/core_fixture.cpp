/*
 * Builds a fresh device stack for each test, from the hardware device up to the renderer, and
 * takes it down from the top. The default states go in before a test can add its own, and the
 * records are cleared last, so a test sees only its own calls.
 */
#include "tests/renderer/core/core_fixture.h"

const char* const positionVS =
    "float4 color;\n"
    "float4 main(float4 position: Position): SV_Position { return position * color; }\n";

const char* const colorTexturePS =
    "Texture2D Base: register(t0);\n"
    "SamplerState base: register(s0);\n"
    "float4 color;\n"
    "float4 main(float4 position: SV_Position): SV_Target { return Base.Sample(base, position.xy) * color; }\n";

void RendererTest::SetUp() {
    ASSERT_EQ(D3D10CreateDevice1(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, D3D10_CREATE_DEVICE_SINGLETHREADED,
                                 D3D10_FEATURE_LEVEL_10_1, D3D10_1_SDK_VERSION, &device),
              S_OK);
    spy = new BindingSpy(device);
    recorder = new RecordingDevice(spy);
    renderer = new OpenRenderer(recorder);

    static_cast<DefaultStates&>(*this) = addDefaultStates(renderer);
    ASSERT_EQ(cullNone, 0);
    ASSERT_EQ(cullFront, 2);
    forget();
}

void RendererTest::TearDown() {
    delete renderer;
    // The null checks matter when set-up stopped at an assertion, because gtest runs TearDown even
    // then.
    if (recorder) recorder->Release();
    if (spy) spy->Release();
    if (device) device->Release();
}

void RendererTest::forget() {
    recorder->clear();
    spy->clear();
}

ShaderID RendererTest::shader(const char* vs, const char* ps, const char* header, const char* gs) {
    std::string messages;
    ShaderID id = ID_NONE;
    messages = messagesOf([&] { id = renderer->addShader(vs, gs, ps, 0, 0, 0, header, nullptr, "test.shd"); });
    // EXPECT rather than ASSERT, which needs a void function; the caller goes on with ID_NONE.
    EXPECT_NE(id, ID_NONE) << messages;
    return id;
}

TextureID RendererTest::texture() {
    TextureID id = renderer->addRenderTarget(4, 4, 1, 1, FORMAT_RGBA8, 1, ID_NONE, 0);
    EXPECT_NE(id, ID_NONE);
    return id;
}
