/*
 * Stands between the renderer and a real device, with the same interface as that device, so the
 * renderer needs no change to run on it. A test sets the public counters or the flag before the
 * work that should fail, and reads the map list after it. Just five calls have logic of their own,
 * four creations and the binding of vertex buffers. The rest are one-line forwards, and what they
 * return is the real device's own answer.
 */
#pragma once
// A device that passes every call on to a real one, except the creations and
// waits a test tells it to fail: for the renderer's behaviour when a shader,
// a layout or a query cannot be had, which a working driver never shows. It
// also keeps the map types of every dynamic buffer's maps, which no readback
// on a software rasterizer tells apart.

#include "gpu/device.h"

#include <vector>

// Deriving from the 10.1 interface is what lets this device be wrapped in turn, as the drawing
// fixture does with its recording device.
class FaultyDevice : public ID3D10Device1 {
public:
    // Takes a reference of its own, so the creator still has to release the one it holds.
    // DrawingTest::TearDown() releases both devices for that reason.
    explicit FaultyDevice(ID3D10Device1* wrapped) : inner(wrapped) { inner->AddRef(); }
    ~FaultyDevice() override { inner->Release(); }

    // How many of the next calls of each kind fail (E_FAIL, no object).
    int failPixelShaders = 0;
    int failInputLayouts = 0;
    int failDynamicBuffers = 0;  // buffers written by mapping only
    // Queries made while set answer every GetData with E_FAIL, as after a
    // lost device.
    bool failingQueries = false;

    // The map type of every Map of a buffer made with D3D10_USAGE_DYNAMIC, in order.
    std::vector<UINT> dynamicMaps;

    // Each failure lowers failPixelShaders by one, so a test that sets it to 1 sees the first
    // creation fail and the next reach the real device.
    HRESULT CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) override;
    // A pending failure is taken before the elements are looked at, so even a valid layout is
    // refused.
    HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                              SIZE_T signatureSize, ID3D10InputLayout** layout) override;
    // Only dynamic buffers can be made to fail or come back wrapped. Other usages return the real
    // device's buffer itself.
    HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                         ID3D10Buffer** buffer) override;
    // The query is really created first, so a creation error of the real device is still returned
    // as it is.
    HRESULT CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) override;
    // Dynamic buffers are handed out wrapped (to see their maps); the
    // wrappers are unwrapped again on their way to the real device.
    void IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;

    // Everything else goes straight through.
    void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override {
        inner->VSSetConstantBuffers(startSlot, count, buffers);
    }
    // Shader resource views are never wrapped by this class, so they can go to the real device as
    // they come. The same is true of samplers, shaders and the other state objects.
    void VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override {
        inner->VSSetShaderResources(startSlot, count, views);
    }
    // A null shader is passed on too, and D3D10 takes it as unbinding the stage.
    void VSSetShader(ID3D10VertexShader* shader) override { inner->VSSetShader(shader); }
    void VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override {
        inner->VSSetSamplers(startSlot, count, samplers);
    }
    void GSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override {
        inner->GSSetConstantBuffers(startSlot, count, buffers);
    }
    void GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override {
        inner->GSSetShaderResources(startSlot, count, views);
    }
    // Null is the usual value here, as it turns the geometry stage off.
    void GSSetShader(ID3D10GeometryShader* shader) override { inner->GSSetShader(shader); }
    void GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override {
        inner->GSSetSamplers(startSlot, count, samplers);
    }
    void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override {
        inner->PSSetConstantBuffers(startSlot, count, buffers);
    }
    void PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override {
        inner->PSSetShaderResources(startSlot, count, views);
    }
    // After an injected failure the creator holds a null shader. If that is bound, the real device
    // runs without a pixel stage.
    void PSSetShader(ID3D10PixelShader* shader) override { inner->PSSetShader(shader); }
    void PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override {
        inner->PSSetSamplers(startSlot, count, samplers);
    }
    // The layout comes straight from the real device, even though its creation passes through
    // FaultyDevice's own code.
    void IASetInputLayout(ID3D10InputLayout* layout) override { inner->IASetInputLayout(layout); }
    void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) override {
        inner->IASetIndexBuffer(buffer, format, offset);
    }
    void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) override { inner->IASetPrimitiveTopology(topology); }
    // The array and its count must agree, since the real device reads count entries. Null entries
    // leave a target unbound.
    void OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views, ID3D10DepthStencilView* depth) override {
        inner->OMSetRenderTargets(count, views, depth);
    }
    // The array parameter is a plain pointer in C++, so the factor is handed on without being
    // copied.
    void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override {
        inner->OMSetBlendState(state, blendFactor, sampleMask);
    }
    void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) override {
        inner->OMSetDepthStencilState(state, stencilRef);
    }
    void RSSetState(ID3D10RasterizerState* state) override { inner->RSSetState(state); }
    void RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) override {
        inner->RSSetViewports(count, viewports);
    }
    void RSSetScissorRects(UINT count, const D3D10_RECT* rects) override { inner->RSSetScissorRects(count, rects); }
    // Draws run on the real device with whatever state has reached it, so the pixels read back are
    // real results even while creations are made to fail.
    void Draw(UINT vertexCount, UINT startVertex) override { inner->Draw(vertexCount, startVertex); }
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override {
        inner->DrawIndexed(indexCount, startIndex, baseVertex);
    }
    // Clearing acts on the view given and not on the bound targets, so the caller chooses which
    // target it reaches.
    void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) override {
        inner->ClearRenderTargetView(view, color);
    }
    void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) override {
        inner->ClearDepthStencilView(view, flags, depth, stencil);
    }
    // Carries the copies made through this device. The fixture's readBack() copies on the real
    // device directly and does not pass here.
    void CopyResource(ID3D10Resource* destination, ID3D10Resource* source) override {
        inner->CopyResource(destination, source);
    }
    // A null box means the whole subresource. The pitches are in bytes and describe the caller's
    // data, not the texture.
    void UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override {
        inner->UpdateSubresource(destination, subresource, box, data, rowPitch, depthPitch);
    }
    // Turns a multisampled source into a single-sampled destination. The format tells the real
    // device how to read the two.
    void ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource, ID3D10Resource* source,
                            UINT sourceSubresource, DXGI_FORMAT format) override {
        inner->ResolveSubresource(destination, destinationSubresource, source, sourceSubresource, format);
    }
    // Resets the bindings of the real device only. Pending failures and the list of maps stay as
    // they were.
    void ClearState() override { inner->ClearState(); }
    void Flush() override { inner->Flush(); }
    HRESULT CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture1D** texture) override {
        return inner->CreateTexture1D(desc, initialData, texture);
    }
    // Textures have no failure counter here, so a refusal can only come from the real device.
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture2D** texture) override {
        return inner->CreateTexture2D(desc, initialData, texture);
    }
    HRESULT CreateTexture3D(const D3D10_TEXTURE3D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture3D** texture) override {
        return inner->CreateTexture3D(desc, initialData, texture);
    }
    // The resource was made by the real device and not wrapped, as textures never are here, so it
    // can be used directly.
    HRESULT CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D10RenderTargetView** view) override {
        return inner->CreateRenderTargetView(resource, desc, view);
    }
    HRESULT CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D10DepthStencilView** view) override {
        return inner->CreateDepthStencilView(resource, desc, view);
    }
    // Vertex shaders do not draw on failPixelShaders, so a test can have the pixel stage fail
    // while the vertex stage of the same shader is created normally.
    HRESULT CreateVertexShader(const void* code, SIZE_T size, ID3D10VertexShader** shader) override {
        return inner->CreateVertexShader(code, size, shader);
    }
    HRESULT CreateGeometryShader(const void* code, SIZE_T size, ID3D10GeometryShader** shader) override {
        return inner->CreateGeometryShader(code, size, shader);
    }
    // State objects are checked by the real device, so an invalid description is refused here just
    // as it would be without the wrapper.
    HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) override {
        return inner->CreateBlendState(desc, state);
    }
    HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) override {
        return inner->CreateDepthStencilState(desc, state);
    }
    HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) override {
        return inner->CreateRasterizerState(desc, state);
    }
    HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) override {
        return inner->CreateSamplerState(desc, state);
    }
    // A quality level count of 0 is how D3D10 says that the format does not support that number of
    // samples.
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) override {
        return inner->CheckMultisampleQualityLevels(format, sampleCount, qualityLevels);
    }
    // This is the 10.1 form of the call, with the description type that also covers cube map
    // arrays.
    HRESULT CreateShaderResourceView1(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc,
                                      ID3D10ShaderResourceView1** view) override {
        return inner->CreateShaderResourceView1(resource, desc, view);
    }
    // Reports the level the real device was created with, which is 10.1 under the drawing fixture.
    D3D10_FEATURE_LEVEL1 GetFeatureLevel() override { return inner->GetFeatureLevel(); }

private:
    // Fixed for the object's life, so the reference dropped in the destructor is the one taken in
    // the constructor.
    ID3D10Device1* const inner;
};
