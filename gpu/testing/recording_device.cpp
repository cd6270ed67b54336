/*
 * Each device operation follows the same path: it notes its enumerator through record, then passes
 * its arguments unchanged to the wrapped device and hands back that device's result. Because the
 * note comes first, the lists show the order in which the caller made its calls, failed ones
 * included. The enumerator is also the index of the operation's name in callNames, which keeps the
 * text list and the enumerator list in step. CreateQuery is the one operation that can answer
 * without the wrapped device, once a test has asked for timestamp queries to be refused.
 */
#include "gpu/testing/recording_device.h"

#include <algorithm>

// The pointer is dereferenced at once, so wrapped must not be null. The added reference belongs to
// the wrapper; the caller still owns its own and may release it as soon as construction is done.
RecordingDevice::RecordingDevice(ID3D10Device1* wrapped) : inner(wrapped) { inner->AddRef(); }

// Gives back exactly the one reference the constructor took. The wrapped device lives on if others
// still hold references to it.
RecordingDevice::~RecordingDevice() { inner->Release(); }

namespace {

// Indexed by DeviceCall, so the order here must match the enum entry for entry: CALL_DRAW has the
// value 22 and "Draw" stands at index 22. A swapped pair would compile and make the text list name
// the wrong operation. The explicit size rejects a surplus name at compile time, but a forgotten
// one only leaves a null pointer at the end, from which record could not build a string. Add an
// operation at the same position in both places.
const char* const callNames[DEVICE_CALL_COUNT] = {
    "VSSetConstantBuffers",
    "VSSetShaderResources",
    "VSSetShader",
    "VSSetSamplers",
    "GSSetConstantBuffers",
    "GSSetShaderResources",
    "GSSetShader",
    "GSSetSamplers",
    "PSSetConstantBuffers",
    "PSSetShaderResources",
    "PSSetShader",
    "PSSetSamplers",
    "IASetInputLayout",
    "IASetVertexBuffers",
    "IASetIndexBuffer",
    "IASetPrimitiveTopology",
    "OMSetRenderTargets",
    "OMSetBlendState",
    "OMSetDepthStencilState",
    "RSSetState",
    "RSSetViewports",
    "RSSetScissorRects",
    "Draw",
    "DrawIndexed",
    "ClearRenderTargetView",
    "ClearDepthStencilView",
    "CopyResource",
    "UpdateSubresource",
    "ResolveSubresource",
    "ClearState",
    "Flush",
    "CreateBuffer",
    "CreateTexture1D",
    "CreateTexture2D",
    "CreateTexture3D",
    "CreateRenderTargetView",
    "CreateDepthStencilView",
    "CreateInputLayout",
    "CreateVertexShader",
    "CreateGeometryShader",
    "CreatePixelShader",
    "CreateBlendState",
    "CreateDepthStencilState",
    "CreateRasterizerState",
    "CreateSamplerState",
    "CreateQuery",
    "CheckMultisampleQualityLevels",
    "CreateShaderResourceView1",
    "GetFeatureLevel",
};

}  // namespace

// The range check comes before the table access, so a value cast from an arbitrary integer, or
// DEVICE_CALL_COUNT itself, never reads past the names. The result points to a string literal and
// is valid for the whole run of the program.
const char* deviceCallName(DeviceCall call) { return call >= 0 && call < DEVICE_CALL_COUNT ? callNames[call] : ""; }

// The single place where the lists grow. Both get one entry per call, so entry i of one describes
// the same call as entry i of the other. The index is not checked here, so callers must pass a
// real operation and not DEVICE_CALL_COUNT; the methods below pass fixed enumerators.
void RecordingDevice::record(DeviceCall call) {
    log.push_back(callNames[call]);
    recorded.push_back(call);
}

// Scans the enumerator list from the start on each request. After VSSetShader, Draw, Draw, the
// count for CALL_DRAW is 2; an operation that was not called gives 0.
int RecordingDevice::count(DeviceCall call) const { return int(std::count(recorded.begin(), recorded.end(), call)); }

// Compares whole names, case included: "Draw" does not match a recorded "DrawIndexed". A
// misspelled name gives 0 just as an uncalled operation does, so a test that expects 0 is better
// served by the enumerator overload, where a wrong name fails to compile.
int RecordingDevice::count(const std::string& name) const {
    int n = 0;
    // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
    for (const std::string& call : log) n += call == name;
    return n;
}

// One entry is made per call, not per slot: binding three buffers at once counts as one, binding
// them one by one counts as three. The slot range and the pointers are not recorded. The same
// holds for the other methods that set several slots.
void RecordingDevice::VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) {
    record(CALL_VS_SET_CONSTANT_BUFFERS);
    inner->VSSetConstantBuffers(startSlot, count, buffers);
}

void RecordingDevice::VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    record(CALL_VS_SET_SHADER_RESOURCES);
    inner->VSSetShaderResources(startSlot, count, views);
}

// The pointer is not looked at, so unbinding a stage with a null shader is recorded and forwarded
// just like binding one.
void RecordingDevice::VSSetShader(ID3D10VertexShader* shader) {
    record(CALL_VS_SET_SHADER);
    inner->VSSetShader(shader);
}

void RecordingDevice::VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    record(CALL_VS_SET_SAMPLERS);
    inner->VSSetSamplers(startSlot, count, samplers);
}

void RecordingDevice::GSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) {
    record(CALL_GS_SET_CONSTANT_BUFFERS);
    inner->GSSetConstantBuffers(startSlot, count, buffers);
}

void RecordingDevice::GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    record(CALL_GS_SET_SHADER_RESOURCES);
    inner->GSSetShaderResources(startSlot, count, views);
}

void RecordingDevice::GSSetShader(ID3D10GeometryShader* shader) {
    record(CALL_GS_SET_SHADER);
    inner->GSSetShader(shader);
}

void RecordingDevice::GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    record(CALL_GS_SET_SAMPLERS);
    inner->GSSetSamplers(startSlot, count, samplers);
}

void RecordingDevice::PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) {
    record(CALL_PS_SET_CONSTANT_BUFFERS);
    inner->PSSetConstantBuffers(startSlot, count, buffers);
}

void RecordingDevice::PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    record(CALL_PS_SET_SHADER_RESOURCES);
    inner->PSSetShaderResources(startSlot, count, views);
}

void RecordingDevice::PSSetShader(ID3D10PixelShader* shader) {
    record(CALL_PS_SET_SHADER);
    inner->PSSetShader(shader);
}

void RecordingDevice::PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    record(CALL_PS_SET_SAMPLERS);
    inner->PSSetSamplers(startSlot, count, samplers);
}

void RecordingDevice::IASetInputLayout(ID3D10InputLayout* layout) {
    record(CALL_IA_SET_INPUT_LAYOUT);
    inner->IASetInputLayout(layout);
}

// The three arrays are passed on as pointers without being read or copied here, so what the
// wrapped device sees is the caller's own memory.
void RecordingDevice::IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                         const UINT* offsets) {
    record(CALL_IA_SET_VERTEX_BUFFERS);
    inner->IASetVertexBuffers(startSlot, count, buffers, strides, offsets);
}

void RecordingDevice::IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) {
    record(CALL_IA_SET_INDEX_BUFFER);
    inner->IASetIndexBuffer(buffer, format, offset);
}

void RecordingDevice::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) {
    record(CALL_IA_SET_PRIMITIVE_TOPOLOGY);
    inner->IASetPrimitiveTopology(topology);
}

// Colour targets and the depth view travel in one call and make one entry, even when only one of
// them changes.
void RecordingDevice::OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views,
                                         ID3D10DepthStencilView* depth) {
    record(CALL_OM_SET_RENDER_TARGETS);
    inner->OMSetRenderTargets(count, views, depth);
}

void RecordingDevice::OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) {
    record(CALL_OM_SET_BLEND_STATE);
    inner->OMSetBlendState(state, blendFactor, sampleMask);
}

void RecordingDevice::OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) {
    record(CALL_OM_SET_DEPTH_STENCIL_STATE);
    inner->OMSetDepthStencilState(state, stencilRef);
}

void RecordingDevice::RSSetState(ID3D10RasterizerState* state) {
    record(CALL_RS_SET_STATE);
    inner->RSSetState(state);
}

void RecordingDevice::RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) {
    record(CALL_RS_SET_VIEWPORTS);
    inner->RSSetViewports(count, viewports);
}

void RecordingDevice::RSSetScissorRects(UINT count, const D3D10_RECT* rects) {
    record(CALL_RS_SET_SCISSOR_RECTS);
    inner->RSSetScissorRects(count, rects);
}

// The two draw operations have separate enumerators, so a test that wants the total number of
// draws must add the counts of CALL_DRAW and CALL_DRAW_INDEXED.
void RecordingDevice::Draw(UINT vertexCount, UINT startVertex) {
    record(CALL_DRAW);
    inner->Draw(vertexCount, startVertex);
}

void RecordingDevice::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
    record(CALL_DRAW_INDEXED);
    inner->DrawIndexed(indexCount, startIndex, baseVertex);
}

void RecordingDevice::ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) {
    record(CALL_CLEAR_RENDER_TARGET_VIEW);
    inner->ClearRenderTargetView(view, color);
}

void RecordingDevice::ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) {
    record(CALL_CLEAR_DEPTH_STENCIL_VIEW);
    inner->ClearDepthStencilView(view, flags, depth, stencil);
}

void RecordingDevice::CopyResource(ID3D10Resource* destination, ID3D10Resource* source) {
    record(CALL_COPY_RESOURCE);
    inner->CopyResource(destination, source);
}

void RecordingDevice::UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box,
                                        const void* data, UINT rowPitch, UINT depthPitch) {
    record(CALL_UPDATE_SUBRESOURCE);
    inner->UpdateSubresource(destination, subresource, box, data, rowPitch, depthPitch);
}

void RecordingDevice::ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource,
                                         ID3D10Resource* source, UINT sourceSubresource, DXGI_FORMAT format) {
    record(CALL_RESOLVE_SUBRESOURCE);
    inner->ResolveSubresource(destination, destinationSubresource, source, sourceSubresource, format);
}

// Resets the pipeline state of the wrapped device, not the recording: the lists keep their entries
// and gain this one. Emptying them is the job of clear. Calls the wrapped device makes on itself
// while resetting do not pass through here and leave no entry.
void RecordingDevice::ClearState() {
    record(CALL_CLEAR_STATE);
    inner->ClearState();
}

void RecordingDevice::Flush() {
    record(CALL_FLUSH);
    inner->Flush();
}

// As with the other create methods, the entry counts the attempt, not the object: a call that
// returns a failure code is recorded too. The wrapped device fills the output pointer, and the
// wrapper keeps no reference to the new object.
HRESULT RecordingDevice::CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                      ID3D10Buffer** buffer) {
    record(CALL_CREATE_BUFFER);
    return inner->CreateBuffer(desc, initialData, buffer);
}

HRESULT RecordingDevice::CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                         ID3D10Texture1D** texture) {
    record(CALL_CREATE_TEXTURE_1D);
    return inner->CreateTexture1D(desc, initialData, texture);
}

HRESULT RecordingDevice::CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                         ID3D10Texture2D** texture) {
    record(CALL_CREATE_TEXTURE_2D);
    return inner->CreateTexture2D(desc, initialData, texture);
}

HRESULT RecordingDevice::CreateTexture3D(const D3D10_TEXTURE3D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                         ID3D10Texture3D** texture) {
    record(CALL_CREATE_TEXTURE_3D);
    return inner->CreateTexture3D(desc, initialData, texture);
}

HRESULT RecordingDevice::CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                                ID3D10RenderTargetView** view) {
    record(CALL_CREATE_RENDER_TARGET_VIEW);
    return inner->CreateRenderTargetView(resource, desc, view);
}

HRESULT RecordingDevice::CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                                ID3D10DepthStencilView** view) {
    record(CALL_CREATE_DEPTH_STENCIL_VIEW);
    return inner->CreateDepthStencilView(resource, desc, view);
}

HRESULT RecordingDevice::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                                           SIZE_T signatureSize, ID3D10InputLayout** layout) {
    record(CALL_CREATE_INPUT_LAYOUT);
    return inner->CreateInputLayout(elements, count, signature, signatureSize, layout);
}

HRESULT RecordingDevice::CreateVertexShader(const void* code, SIZE_T size, ID3D10VertexShader** shader) {
    record(CALL_CREATE_VERTEX_SHADER);
    return inner->CreateVertexShader(code, size, shader);
}

HRESULT RecordingDevice::CreateGeometryShader(const void* code, SIZE_T size, ID3D10GeometryShader** shader) {
    record(CALL_CREATE_GEOMETRY_SHADER);
    return inner->CreateGeometryShader(code, size, shader);
}

HRESULT RecordingDevice::CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) {
    record(CALL_CREATE_PIXEL_SHADER);
    return inner->CreatePixelShader(code, size, shader);
}

HRESULT RecordingDevice::CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) {
    record(CALL_CREATE_BLEND_STATE);
    return inner->CreateBlendState(desc, state);
}

HRESULT RecordingDevice::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc,
                                                 ID3D10DepthStencilState** state) {
    record(CALL_CREATE_DEPTH_STENCIL_STATE);
    return inner->CreateDepthStencilState(desc, state);
}

HRESULT RecordingDevice::CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) {
    record(CALL_CREATE_RASTERIZER_STATE);
    return inner->CreateRasterizerState(desc, state);
}

HRESULT RecordingDevice::CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) {
    record(CALL_CREATE_SAMPLER_STATE);
    return inner->CreateSamplerState(desc, state);
}

// The call is recorded before the refusal is decided, so a refused attempt still counts and a test
// can see that the caller tried.
HRESULT RecordingDevice::CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) {
    record(CALL_CREATE_QUERY);
    // The test for a null desc must precede the read of its Query field. A null description, and a
    // query of another kind, goes on to the wrapped device, which decides the result.
    if (timestampsRefused && desc && desc->Query == D3D10_QUERY_TIMESTAMP) {
        // A refused caller that passed an output pointer finds null in it and not a stale value it
        // might release; a null output pointer is tolerated.
        if (query) *query = nullptr;
        return DXGI_ERROR_UNSUPPORTED;
    }
    return inner->CreateQuery(desc, query);
}

// Questions that change nothing on the device are recorded as well, so they add to the length of
// the lists.
HRESULT RecordingDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) {
    record(CALL_CHECK_MULTISAMPLE_QUALITY_LEVELS);
    return inner->CheckMultisampleQualityLevels(format, sampleCount, qualityLevels);
}

// The trailing 1 is part of the recorded name, so a count by text has to ask for
// "CreateShaderResourceView1".
HRESULT RecordingDevice::CreateShaderResourceView1(ID3D10Resource* resource,
                                                   const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc,
                                                   ID3D10ShaderResourceView1** view) {
    record(CALL_CREATE_SHADER_RESOURCE_VIEW1);
    return inner->CreateShaderResourceView1(resource, desc, view);
}

// Recorded on each request, with no cached answer, so a caller that asks before each draw shows up
// as that many entries.
D3D10_FEATURE_LEVEL1 RecordingDevice::GetFeatureLevel() {
    record(CALL_GET_FEATURE_LEVEL);
    return inner->GetFeatureLevel();
}
