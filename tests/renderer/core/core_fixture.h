#pragma once
// What the renderer core tests share: a renderer on the real device, seen
// through two wrappers: the recording device (the names of the calls, in
// order) above a binding spy (the arguments that matter), with the default
// states the device layer makes, in its order. Messages shown with
// errorMessage are read back from standard error.

#include "gpu/testing/recording_device.h"
#include "renderer/default_states.h"
#include "renderer/direct3d10_renderer.h"
#include "tests/renderer/core/binding_spy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The renderer with its tables and cache open to the tests.
class OpenRenderer : public Direct3D10Renderer {
public:
    using Direct3D10Renderer::Direct3D10Renderer;
    using Direct3D10Renderer::selectedSamplers;
    using Direct3D10Renderer::selectedTextures;
    using Renderer::blendStates;
    using Renderer::currentShader;
    using Renderer::depthStates;
    using Renderer::rasterizerStates;
    using Renderer::samplerStates;
    using Renderer::shaders;
    using Renderer::textures;
    using Renderer::vertexBuffers;
    using Renderer::vertexFormats;
};

class RendererTest : public ::testing::Test, protected DefaultStates {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles a shader, failing the test when it does not compile.
    ShaderID shader(const char* vs, const char* ps, const char* header = nullptr, const char* gs = nullptr);
    // A small colour target, to have something with a shader view.
    TextureID texture();

    // The device calls since the last forget(), by name, in order.
    const std::vector<std::string>& calls() const { return recorder->calls(); }
    int count(const char* name) const { return recorder->count(name); }
    void forget();

    // Runs f and returns what it wrote to standard error (errorMessage's copy).
    template <class F>
    std::string messagesOf(F f) {
        ::testing::internal::CaptureStderr();
        f();
        return ::testing::internal::GetCapturedStderr();
    }

    ID3D10Device1* device = nullptr;
    BindingSpy* spy = nullptr;
    RecordingDevice* recorder = nullptr;
    OpenRenderer* renderer = nullptr;
    // The device layer's default states come from DefaultStates.
};

// Shader texts used by several tests.
extern const char* const positionVS;      // float4 Position in, uses "color"
extern const char* const colorTexturePS;  // "Base" at t0, "base" at s0, uses "color"
