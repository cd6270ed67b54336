#include "gpu/testing/recording_device.h"

RecordingDevice::RecordingDevice(ID3D10Device1* wrapped) : inner(wrapped) { inner->AddRef(); }

RecordingDevice::~RecordingDevice() { inner->Release(); }

int RecordingDevice::count(const std::string& name) const {
    int n = 0;
    for (const std::string& call : log) n += call == name;
    return n;
}

void RecordingDevice::VSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) {
    log.push_back("VSSetConstantBuffers");
    inner->VSSetConstantBuffers(startSlot, count, buffers);
}

void RecordingDevice::VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    log.push_back("VSSetShaderResources");
    inner->VSSetShaderResources(startSlot, count, views);
}

void RecordingDevice::VSSetShader(ID3D10VertexShader* shader) {
    log.push_back("VSSetShader");
    inner->VSSetShader(shader);
}

void RecordingDevice::VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    log.push_back("VSSetSamplers");
    inner->VSSetSamplers(startSlot, count, samplers);
}

void RecordingDevice::GSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) {
    log.push_back("GSSetConstantBuffers");
    inner->GSSetConstantBuffers(startSlot, count, buffers);
}

void RecordingDevice::GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    log.push_back("GSSetShaderResources");
    inner->GSSetShaderResources(startSlot, count, views);
}

void RecordingDevice::GSSetShader(ID3D10GeometryShader* shader) {
    log.push_back("GSSetShader");
    inner->GSSetShader(shader);
}

void RecordingDevice::GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    log.push_back("GSSetSamplers");
    inner->GSSetSamplers(startSlot, count, samplers);
}

void RecordingDevice::PSSetConstantBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers) {
    log.push_back("PSSetConstantBuffers");
    inner->PSSetConstantBuffers(startSlot, count, buffers);
}

void RecordingDevice::PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    log.push_back("PSSetShaderResources");
    inner->PSSetShaderResources(startSlot, count, views);
}

void RecordingDevice::PSSetShader(ID3D10PixelShader* shader) {
    log.push_back("PSSetShader");
    inner->PSSetShader(shader);
}

void RecordingDevice::PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    log.push_back("PSSetSamplers");
    inner->PSSetSamplers(startSlot, count, samplers);
}

void RecordingDevice::IASetInputLayout(ID3D10InputLayout* layout) {
    log.push_back("IASetInputLayout");
    inner->IASetInputLayout(layout);
}

void RecordingDevice::IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                         const UINT* offsets) {
    log.push_back("IASetVertexBuffers");
    inner->IASetVertexBuffers(startSlot, count, buffers, strides, offsets);
}

void RecordingDevice::IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) {
    log.push_back("IASetIndexBuffer");
    inner->IASetIndexBuffer(buffer, format, offset);
}

void RecordingDevice::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) {
    log.push_back("IASetPrimitiveTopology");
    inner->IASetPrimitiveTopology(topology);
}

void RecordingDevice::OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views,
                                         ID3D10DepthStencilView* depth) {
    log.push_back("OMSetRenderTargets");
    inner->OMSetRenderTargets(count, views, depth);
}

void RecordingDevice::OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) {
    log.push_back("OMSetBlendState");
    inner->OMSetBlendState(state, blendFactor, sampleMask);
}

void RecordingDevice::OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) {
    log.push_back("OMSetDepthStencilState");
    inner->OMSetDepthStencilState(state, stencilRef);
}

void RecordingDevice::RSSetState(ID3D10RasterizerState* state) {
    log.push_back("RSSetState");
    inner->RSSetState(state);
}

void RecordingDevice::RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) {
    log.push_back("RSSetViewports");
    inner->RSSetViewports(count, viewports);
}

void RecordingDevice::RSSetScissorRects(UINT count, const D3D10_RECT* rects) {
    log.push_back("RSSetScissorRects");
    inner->RSSetScissorRects(count, rects);
}

void RecordingDevice::Draw(UINT vertexCount, UINT startVertex) {
    log.push_back("Draw");
    inner->Draw(vertexCount, startVertex);
}

void RecordingDevice::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
    log.push_back("DrawIndexed");
    inner->DrawIndexed(indexCount, startIndex, baseVertex);
}

void RecordingDevice::ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) {
    log.push_back("ClearRenderTargetView");
    inner->ClearRenderTargetView(view, color);
}

void RecordingDevice::ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) {
    log.push_back("ClearDepthStencilView");
    inner->ClearDepthStencilView(view, flags, depth, stencil);
}

void RecordingDevice::CopyResource(ID3D10Resource* destination, ID3D10Resource* source) {
    log.push_back("CopyResource");
    inner->CopyResource(destination, source);
}

void RecordingDevice::UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box,
                                        const void* data, UINT rowPitch, UINT depthPitch) {
    log.push_back("UpdateSubresource");
    inner->UpdateSubresource(destination, subresource, box, data, rowPitch, depthPitch);
}

void RecordingDevice::ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource,
                                         ID3D10Resource* source, UINT sourceSubresource, DXGI_FORMAT format) {
    log.push_back("ResolveSubresource");
    inner->ResolveSubresource(destination, destinationSubresource, source, sourceSubresource, format);
}

void RecordingDevice::ClearState() {
    log.push_back("ClearState");
    inner->ClearState();
}

void RecordingDevice::Flush() {
    log.push_back("Flush");
    inner->Flush();
}

HRESULT RecordingDevice::CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                      ID3D10Buffer** buffer) {
    log.push_back("CreateBuffer");
    return inner->CreateBuffer(desc, initialData, buffer);
}

HRESULT RecordingDevice::CreateTexture1D(const D3D10_TEXTURE1D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                         ID3D10Texture1D** texture) {
    log.push_back("CreateTexture1D");
    return inner->CreateTexture1D(desc, initialData, texture);
}

HRESULT RecordingDevice::CreateTexture2D(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                         ID3D10Texture2D** texture) {
    log.push_back("CreateTexture2D");
    return inner->CreateTexture2D(desc, initialData, texture);
}

HRESULT RecordingDevice::CreateTexture3D(const D3D10_TEXTURE3D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                         ID3D10Texture3D** texture) {
    log.push_back("CreateTexture3D");
    return inner->CreateTexture3D(desc, initialData, texture);
}

HRESULT RecordingDevice::CreateRenderTargetView(ID3D10Resource* resource, const D3D10_RENDER_TARGET_VIEW_DESC* desc,
                                                ID3D10RenderTargetView** view) {
    log.push_back("CreateRenderTargetView");
    return inner->CreateRenderTargetView(resource, desc, view);
}

HRESULT RecordingDevice::CreateDepthStencilView(ID3D10Resource* resource, const D3D10_DEPTH_STENCIL_VIEW_DESC* desc,
                                                ID3D10DepthStencilView** view) {
    log.push_back("CreateDepthStencilView");
    return inner->CreateDepthStencilView(resource, desc, view);
}

HRESULT RecordingDevice::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                                           SIZE_T signatureSize, ID3D10InputLayout** layout) {
    log.push_back("CreateInputLayout");
    return inner->CreateInputLayout(elements, count, signature, signatureSize, layout);
}

HRESULT RecordingDevice::CreateVertexShader(const void* code, SIZE_T size, ID3D10VertexShader** shader) {
    log.push_back("CreateVertexShader");
    return inner->CreateVertexShader(code, size, shader);
}

HRESULT RecordingDevice::CreateGeometryShader(const void* code, SIZE_T size, ID3D10GeometryShader** shader) {
    log.push_back("CreateGeometryShader");
    return inner->CreateGeometryShader(code, size, shader);
}

HRESULT RecordingDevice::CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) {
    log.push_back("CreatePixelShader");
    return inner->CreatePixelShader(code, size, shader);
}

HRESULT RecordingDevice::CreateBlendState(const D3D10_BLEND_DESC* desc, ID3D10BlendState** state) {
    log.push_back("CreateBlendState");
    return inner->CreateBlendState(desc, state);
}

HRESULT RecordingDevice::CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* desc,
                                                 ID3D10DepthStencilState** state) {
    log.push_back("CreateDepthStencilState");
    return inner->CreateDepthStencilState(desc, state);
}

HRESULT RecordingDevice::CreateRasterizerState(const D3D10_RASTERIZER_DESC* desc, ID3D10RasterizerState** state) {
    log.push_back("CreateRasterizerState");
    return inner->CreateRasterizerState(desc, state);
}

HRESULT RecordingDevice::CreateSamplerState(const D3D10_SAMPLER_DESC* desc, ID3D10SamplerState** state) {
    log.push_back("CreateSamplerState");
    return inner->CreateSamplerState(desc, state);
}

HRESULT RecordingDevice::CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) {
    log.push_back("CreateQuery");
    return inner->CreateQuery(desc, query);
}

HRESULT RecordingDevice::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount, UINT* qualityLevels) {
    log.push_back("CheckMultisampleQualityLevels");
    return inner->CheckMultisampleQualityLevels(format, sampleCount, qualityLevels);
}

HRESULT RecordingDevice::CreateShaderResourceView1(ID3D10Resource* resource,
                                                   const D3D10_SHADER_RESOURCE_VIEW_DESC1* desc,
                                                   ID3D10ShaderResourceView1** view) {
    log.push_back("CreateShaderResourceView1");
    return inner->CreateShaderResourceView1(resource, desc, view);
}

D3D10_FEATURE_LEVEL1 RecordingDevice::GetFeatureLevel() {
    log.push_back("GetFeatureLevel");
    return inner->GetFeatureLevel();
}
