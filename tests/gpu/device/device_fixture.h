#pragma once
// What the device tests share: a device per test, textures and views made in
// one call, shaders compiled from HLSL, and readback of any 2D texture through
// a staging copy. Every test ends by checking that no OpenGL error is pending.

#include "gpu/device.h"
#include "gpu/gl/checking.h"
#include "gpu/gl/formats.h"
#include "gpu/gl/gl.h"
#include "gpu/ref.h"
#include "gpu/shader_compiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A compiled stage: the code blob's bytes.
std::string compileStage(const std::string& source, const char* profile);

struct Image {
    UINT width = 0, height = 0, bytesPerPixel = 4;
    std::vector<uint8_t> bytes;  // rows packed
    const uint8_t* at(UINT x, UINT y) const { return &bytes[(size_t(y) * width + x) * bytesPerPixel]; }
    uint32_t rgba(UINT x, UINT y) const {
        uint32_t v;
        std::memcpy(&v, at(x, y), 4);
        return v;
    }
    const float* floats(UINT x, UINT y) const { return reinterpret_cast<const float*>(at(x, y)); }
};

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ID3D10Texture2D* texture2D(UINT width, UINT height, UINT format, UINT bind, UINT samples = 1,
                               const void* data = nullptr, UINT pitch = 0);
    ID3D10RenderTargetView* targetView(ID3D10Resource* texture);
    ID3D10ShaderResourceView1* shaderView(ID3D10Resource* texture,
                                          const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc = nullptr);
    ID3D10VertexShader* vertexShader(const std::string& source, std::string* code = nullptr);
    ID3D10PixelShader* pixelShader(const std::string& source);

    // Binds one target of its size with the viewport, the stock full-target
    // triangle vertex shader and the given pixel shader.
    void bindTarget(ID3D10RenderTargetView* view, UINT width, UINT height, ID3D10DepthStencilView* depth = nullptr);
    void drawFullTarget(ID3D10PixelShader* shader);

    // Level 0, slice 0 (or the given subresource) of a 2D texture, through a
    // staging copy; the staging map's row pitch is checked against the size.
    Image readBack(ID3D10Texture2D* texture, UINT subresource = 0);

    ID3D10Device1* device = nullptr;
    ID3D10VertexShader* fullTargetVS = nullptr;
    std::vector<IUnknown*> owned;  // released in TearDown, newest first
    unsigned glErrorsBefore = 0;
};

// What a call writes to standard error with the checking mode on (it stays
// on for the rest of the process): for a refused call, the one line
// "operation: rule".
std::string checkingModeOutput(const std::function<void()>& call);

// The vertex shader that covers the bound target with one triangle of 3
// vertices made from the vertex index, passing texture coordinates 0 to 1
// (0 at the top).
extern const char* const fullTargetVertexShader;
