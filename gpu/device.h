#pragma once
// The Direct3D 10.1 device: creation of resources, views, shaders, layouts,
// states and queries, the pipeline's bindings and the work that uses them.
//
// Order of calls: D3D10CreateDevice1 makes the device (with a rendering
// context of its own); Create* make objects, each reference-counted and
// released with Release; the binding calls (IA*, VS*, GS*, PS*, OM*, RS*)
// record what the next draw uses; Draw and DrawIndexed apply what changed
// since the previous draw and draw. Binding a null object unbinds it and, for
// states, stands for the Direct3D default state; a binding call changes only
// the slots it names. ClearState returns every binding to its initial value.
//
// Errors: creation returns a failure HRESULT (E_INVALIDARG for a description
// Direct3D would refuse) and leaves the output null; out-of-range binding
// calls are ignored. A pointer to an output may be null for Create*, which
// then only checks the description (S_FALSE when it would succeed).
//
// Ownership: the device does not hold references to what is bound; an
// object released while bound is unbound when it dies. Every object keeps
// its device alive until the object is released.
//
// Every operation is virtual, so that a device can be wrapped (see
// gpu/testing/recording_device.h).

#include "gpu/buffer.h"
#include "gpu/input_layout.h"
#include "gpu/query.h"
#include "gpu/shaders.h"
#include "gpu/states.h"
#include "gpu/texture.h"
#include "gpu/views.h"

class IDXGIAdapter;

class ID3D10Device : public IUnknown {
public:
    // Vertex stage.
    virtual void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) = 0;
    virtual void VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) = 0;
    virtual void VSSetShader(ID3D10VertexShader* shader) = 0;
    virtual void VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) = 0;
    // Geometry stage.
    virtual void GSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) = 0;
    virtual void GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) = 0;
    virtual void GSSetShader(ID3D10GeometryShader* shader) = 0;
    virtual void GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) = 0;
    // Pixel stage.
    virtual void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) = 0;
    virtual void PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) = 0;
    virtual void PSSetShader(ID3D10PixelShader* shader) = 0;
    virtual void PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) = 0;
    // Input assembler.
    virtual void IASetInputLayout(ID3D10InputLayout* layout) = 0;
    virtual void IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                    const UINT* offsets) = 0;
    virtual void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
    virtual void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) = 0;
    // Output merger and rasterizer.
    virtual void OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views,
                                    ID3D10DepthStencilView* depth) = 0;
    virtual void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
    virtual void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) = 0;
    virtual void RSSetState(ID3D10RasterizerState* state) = 0;
    virtual void RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) = 0;
    virtual void RSSetScissorRects(UINT count, const D3D10_RECT* rects) = 0;
    // Work.
    virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
    virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;
    virtual void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) = 0;
    virtual void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) = 0;
    virtual void CopyResource(ID3D10Resource* destination, ID3D10Resource* source) = 0;
    virtual void UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box,
                                   const void* data, UINT rowPitch, UINT depthPitch) = 0;
    virtual void ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource, ID3D10Resource* source,
                                    UINT sourceSubresource, DXGI_FORMAT format) = 0;
    virtual void ClearState() = 0;
    virtual void Flush() = 0;
    // Creation.
    virtual HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                 ID3D10Buffer** buffer) = 0;
    virtual HRESULT CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                    ID3D10Texture1D** texture) = 0;
    virtual HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                    ID3D10Texture2D** texture) = 0;
    virtual HRESULT CreateTexture3D(const D3D10_TEXTURE3D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                    ID3D10Texture3D** texture) = 0;
    virtual HRESULT CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                           ID3D10RenderTargetView** view) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                           ID3D10DepthStencilView** view) = 0;
    virtual HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                                      SIZE_T signatureSize, ID3D10InputLayout** layout) = 0;
    virtual HRESULT CreateVertexShader(const void* code, SIZE_T size, ID3D10VertexShader** shader) = 0;
    virtual HRESULT CreateGeometryShader(const void* code, SIZE_T size, ID3D10GeometryShader** shader) = 0;
    virtual HRESULT CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) = 0;
    virtual HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) = 0;
    virtual HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) = 0;
    virtual HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) = 0;
    virtual HRESULT CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) = 0;
    // Capabilities: the number of quality levels (0 or 1) of a sample count
    // for a format; S_OK whenever the format is known.
    virtual HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) = 0;
};

class ID3D10Device1 : public ID3D10Device {
public:
    virtual HRESULT CreateShaderResourceView1(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc,
                                              ID3D10ShaderResourceView1** view) = 0;
    virtual D3D10_FEATURE_LEVEL1 GetFeatureLevel() = 0;
};

// Makes a device. Fails (E_FAIL, device null) where the graphics driver gives
// no context the device can run on, and with E_INVALIDARG for a driver type
// other than hardware, a feature level above 10.1 or another SDK version.
// The adapter may be null (the first one) and software must be null.
//
// D3D10_CREATE_DEVICE_DEBUG turns the checking mode on for the rest of the
// process, as VARENNA_GPU_CHECKS=1 in the environment does (it is always on
// in builds without NDEBUG): each refused description, ignored copy and
// draw that draws nothing writes one line "operation: rule" to standard
// error, and an error of the graphics driver after an operation is reported
// there too.
HRESULT D3D10CreateDevice1(IDXGIAdapter* adapter, D3D10_DRIVER_TYPE driverType, void* software, UINT flags,
                           D3D10_FEATURE_LEVEL1 featureLevel, UINT sdkVersion, ID3D10Device1** device);
