#pragma once
// A device that forwards every operation to another device and records the
// name of each call, for tests that check which calls a caller makes (and how
// many) while the real device still does the work.
//
// The wrapper holds a reference to the device it wraps. Objects created
// through it are the wrapped device's objects.

#include "gpu/device_wrapper.h"

#include <string>
#include <vector>

// The device operations, named for counting without strings (the
// recorded strings are these names without the prefix, in the operation's
// own spelling: CALL_VS_SET_SHADER is "VSSetShader").
enum DeviceCall {
    // Values start at 0 and run without gaps because they index the name table in
    // recording_device.cpp. No enumerator may be given a value of its own, and a new one needs its
    // name at the same position in that table.
    CALL_VS_SET_CONSTANT_BUFFERS,
    CALL_VS_SET_SHADER_RESOURCES,
    CALL_VS_SET_SHADER,
    CALL_VS_SET_SAMPLERS,
    CALL_GS_SET_CONSTANT_BUFFERS,
    CALL_GS_SET_SHADER_RESOURCES,
    CALL_GS_SET_SHADER,
    CALL_GS_SET_SAMPLERS,
    CALL_PS_SET_CONSTANT_BUFFERS,
    CALL_PS_SET_SHADER_RESOURCES,
    CALL_PS_SET_SHADER,
    CALL_PS_SET_SAMPLERS,
    CALL_IA_SET_INPUT_LAYOUT,
    CALL_IA_SET_VERTEX_BUFFERS,
    CALL_IA_SET_INDEX_BUFFER,
    CALL_IA_SET_PRIMITIVE_TOPOLOGY,
    CALL_OM_SET_RENDER_TARGETS,
    CALL_OM_SET_BLEND_STATE,
    CALL_OM_SET_DEPTH_STENCIL_STATE,
    CALL_RS_SET_STATE,
    CALL_RS_SET_VIEWPORTS,
    CALL_RS_SET_SCISSOR_RECTS,
    CALL_DRAW,
    CALL_DRAW_INDEXED,
    CALL_CLEAR_RENDER_TARGET_VIEW,
    CALL_CLEAR_DEPTH_STENCIL_VIEW,
    CALL_COPY_RESOURCE,
    CALL_UPDATE_SUBRESOURCE,
    CALL_RESOLVE_SUBRESOURCE,
    CALL_CLEAR_STATE,
    CALL_FLUSH,
    CALL_CREATE_BUFFER,
    CALL_CREATE_TEXTURE_1D,
    CALL_CREATE_TEXTURE_2D,
    CALL_CREATE_TEXTURE_3D,
    CALL_CREATE_RENDER_TARGET_VIEW,
    CALL_CREATE_DEPTH_STENCIL_VIEW,
    CALL_CREATE_INPUT_LAYOUT,
    CALL_CREATE_VERTEX_SHADER,
    CALL_CREATE_GEOMETRY_SHADER,
    CALL_CREATE_PIXEL_SHADER,
    CALL_CREATE_BLEND_STATE,
    CALL_CREATE_DEPTH_STENCIL_STATE,
    CALL_CREATE_RASTERIZER_STATE,
    CALL_CREATE_SAMPLER_STATE,
    CALL_CREATE_QUERY,
    CALL_CHECK_MULTISAMPLE_QUALITY_LEVELS,
    CALL_CREATE_SHADER_RESOURCE_VIEW1,
    CALL_GET_FEATURE_LEVEL,
    // Not an operation but the number of them, 49 with the last one, CALL_GET_FEATURE_LEVEL, at
    // 48. It sizes the name table and bounds the check in deviceCallName, so it has to stay last.
    DEVICE_CALL_COUNT
};

// The operation's own name ("VSSetShader" for CALL_VS_SET_SHADER).
const char* deviceCallName(DeviceCall call);

class RecordingDevice final : public ID3D10Device1, public DeviceWrapper {
public:
    // Takes a reference of its own on a device that must not be null. Being explicit, it keeps a
    // plain device pointer from turning into a recorder unnoticed.
    explicit RecordingDevice(ID3D10Device1* wrapped);
    ~RecordingDevice() override;

    // Lends the pointer without adding a reference, so the caller must not release it and must add
    // its own to keep it beyond the wrapper's life. Calls made directly on the result are not
    // recorded.
    ID3D10Device1* wrappedDevice() override { return inner; }

    // The calls made since construction or the last clear, in order.
    const std::vector<std::string>& calls() const { return log; }
    // Searches the names. A string literal argument selects this overload through conversion to
    // std::string.
    int count(const std::string& name) const;
    // Searches the enumerators, without building or comparing strings. For an operation in the
    // enum it gives the same number as the overload by name.
    int count(DeviceCall call) const;
    // The same calls as enumerators.
    const std::vector<DeviceCall>& callList() const { return recorded; }
    // Both lists must be emptied together, or their entries would no longer describe the same
    // calls. The refusal of timestamp queries is not undone, and neither the wrapped device nor
    // its bindings are touched, so a test can clear between setup and the part it measures.
    void clear() {
        log.clear();
        recorded.clear();
    }

    // From now on, refuses to create D3D10_QUERY_TIMESTAMP queries as a
    // device without timer queries does (DXGI_ERROR_UNSUPPORTED, no object),
    // for tests of what a caller shows then. Disjoint queries still work.
    void refuseTimestampQueries() { timestampsRefused = true; }

    void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void VSSetShader(ID3D10VertexShader* shader) override;
    void VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void GSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void GSSetShader(ID3D10GeometryShader* shader) override;
    void GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) override;
    void PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void PSSetShader(ID3D10PixelShader* shader) override;
    void PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void IASetInputLayout(ID3D10InputLayout* layout) override;
    void IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) override;
    void OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views, ID3D10DepthStencilView* depth) override;
    void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) override;
    void RSSetState(ID3D10RasterizerState* state) override;
    void RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) override;
    void RSSetScissorRects(UINT count, const D3D10_RECT* rects) override;
    void Draw(UINT vertexCount, UINT startVertex) override;
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
    void ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) override;
    void ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) override;
    void CopyResource(ID3D10Resource* destination, ID3D10Resource* source) override;
    void UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;
    void ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource, ID3D10Resource* source,
                            UINT sourceSubresource, DXGI_FORMAT format) override;
    // Differs from clear above: this is a device operation and adds an entry to the lists.
    void ClearState() override;
    void Flush() override;
    HRESULT CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                         ID3D10Buffer** buffer) override;
    HRESULT CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture1D** texture) override;
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture2D** texture) override;
    HRESULT CreateTexture3D(const D3D10_TEXTURE3D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            ID3D10Texture3D** texture) override;
    HRESULT CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D10RenderTargetView** view) override;
    HRESULT CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D10DepthStencilView** view) override;
    HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                              SIZE_T signatureSize, ID3D10InputLayout** layout) override;
    HRESULT CreateVertexShader(const void* code, SIZE_T size, ID3D10VertexShader** shader) override;
    HRESULT CreateGeometryShader(const void* code, SIZE_T size, ID3D10GeometryShader** shader) override;
    HRESULT CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) override;
    HRESULT CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) override;
    HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc, ID3D10DepthStencilState** state) override;
    HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) override;
    HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) override;
    // The only override whose result can depend on the wrapper's own state, through
    // timestampsRefused.
    HRESULT CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) override;
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) override;
    HRESULT CreateShaderResourceView1(ID3D10Resource* resource, const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc,
                                      ID3D10ShaderResourceView1** view) override;
    D3D10_FEATURE_LEVEL1 GetFeatureLevel() override;

private:
    // Each override calls this once, before it forwards. An override without it would still work
    // as a device but be missing from the counts.
    void record(DeviceCall call);

    // Holds the reference taken at construction. The pointer itself is const, so the destructor
    // releases the same device that was given, and the wrapper cannot be redirected halfway
    // through a recording.
    ID3D10Device1* const inner;
    // Handed out by reference through calls, so a caller that keeps that reference sees later
    // entries appear and clear empty it. A test that compares two moments must copy the list
    // first.
    std::vector<std::string> log;
    // Parallel to log: same length and same order, since record appends to both and clear empties
    // both.
    std::vector<DeviceCall> recorded;
    // Goes from false to true only; no method sets it back. A test that needs timestamp queries
    // again has to make a new wrapper.
    bool timestampsRefused = false;
};
