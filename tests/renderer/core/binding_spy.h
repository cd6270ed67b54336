/*
 * A test places this device above a real one, runs some rendering code and then reads the public
 * lists. Each list keeps its own call order, but nothing links one list to another, so whether a
 * blend state was bound before or after a texture can't be told from here. Results and output
 * pointers come straight from the wrapped device. The object pointers on the lists hold no
 * reference, so use them for comparison while their owners keep the objects alive.
 */
#pragma once
// A device that passes every call on and keeps the arguments of the calls
// whose arguments the state cache decides: the slot ranges of texture and
// sampler binds, the vertex streams and index formats bound, the elements of
// each input layout, and the state objects bound. Stacked under the
// recording device, which counts the calls by name.

#include "gpu/device.h"

#include <string>
#include <vector>

// Names the shader stage and the kind of object together, because all six binds land in the same
// list. Slot numbers only compare within one value: slot 0 of PSSamplers and slot 0 of
// PSShaderResources are different slots.
enum class SlotCall { VSShaderResources, GSShaderResources, PSShaderResources, VSSamplers, GSSamplers, PSSamplers };

// One bind call, however many slots it covers. objects has count entries, and objects[i] went to
// slot start + i; a null entry unbinds its slot.
struct SlotRange {
    SlotCall call;
    UINT start, count;
    std::vector<void*> objects;  // the views or samplers sent
};

// One vertex stream of an IASetVertexBuffers call. A call that binds several streams is split into
// several of these, so their number counts streams and not calls. Stride and offset are in bytes.
struct StreamBind {
    UINT slot;
    ID3D10Buffer* buffer;
    UINT stride, offset;
};

// Holds its own copy of the name, so it outlives the caller's element array. The slot class and
// instance step rate are not kept: two elements that differ only there look equal here.
struct LayoutElement {
    std::string semantic;  // "" for a null name
    UINT semanticIndex, format, slot, offset;
};

// Each override ends in the same call on inner with the same arguments. An override that records
// must still forward, or the device would go on with the earlier binding while the list showed the
// new one.
class BindingSpy : public ID3D10Device1 {
public:
    // Takes a reference of its own, so the caller may release its pointer while the spy lives. The
    // wrapped device must not be null, since AddRef is called on it at once.
    explicit BindingSpy(ID3D10Device1* wrapped) : inner(wrapped) { inner->AddRef(); }
    // Gives back the constructor's reference. The lists need no release, as their pointers were
    // never counted.
    ~BindingSpy() override { inner->Release(); }

    // Forgets the records only; whatever is bound on the device stays bound. A newly added list
    // has to be emptied here too, or its old entries would show up in the next check.
    void clear();

    // Holds the binds of all six kinds in the order they were made, so filter by call before
    // counting one kind.
    std::vector<SlotRange> slotRanges;
    std::vector<StreamBind> streams;
    // A rebind of the same buffer adds another entry.
    std::vector<DXGI_FORMAT> indexFormats;
    std::vector<std::vector<LayoutElement>> layouts;  // every CreateInputLayout, made or refused
    // Null is recorded like any other state; to Direct3D it means the default rasterizer state.
    std::vector<ID3D10RasterizerState*> rasterizerStates;
    // The blend factor and sample mask are not kept, so a call that changes only those shows as
    // the same pointer twice.
    std::vector<ID3D10BlendState*> blendStates;
    // Destinations only; the box, the subresource and the data are not kept.
    std::vector<ID3D10Resource*> updatedResources;

    void VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) override;
    void VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) override;
    void IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override;
    void IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
    HRESULT CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                              SIZE_T signatureSize, ID3D10InputLayout** layout) override;
    void RSSetState(ID3D10RasterizerState* state) override;
    void OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override;
    void UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override;

    // Everything else goes straight through.
    void VSSetConstantBuffers(UINT s, UINT n, ID3D10Buffer* const* b) override { inner->VSSetConstantBuffers(s, n, b); }
    void VSSetShader(ID3D10VertexShader* shader) override { inner->VSSetShader(shader); }
    void GSSetConstantBuffers(UINT s, UINT n, ID3D10Buffer* const* b) override { inner->GSSetConstantBuffers(s, n, b); }
    void GSSetShader(ID3D10GeometryShader* shader) override { inner->GSSetShader(shader); }
    void PSSetConstantBuffers(UINT s, UINT n, ID3D10Buffer* const* b) override { inner->PSSetConstantBuffers(s, n, b); }
    void PSSetShader(ID3D10PixelShader* shader) override { inner->PSSetShader(shader); }
    // Binding a layout leaves no record: layouts tells what was created, not what is in use.
    void IASetInputLayout(ID3D10InputLayout* layout) override { inner->IASetInputLayout(layout); }
    void IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY t) override { inner->IASetPrimitiveTopology(t); }
    void OMSetRenderTargets(UINT n, ID3D10RenderTargetView* const* v, ID3D10DepthStencilView* d) override {
        inner->OMSetRenderTargets(n, v, d);
    }
    // Depth-stencil binds are not recorded, unlike rasterizer and blend states.
    void OMSetDepthStencilState(ID3D10DepthStencilState* s, UINT ref) override {
        inner->OMSetDepthStencilState(s, ref);
    }
    void RSSetViewports(UINT n, const D3D10_VIEWPORT* v) override { inner->RSSetViewports(n, v); }
    void RSSetScissorRects(UINT n, const D3D10_RECT* r) override { inner->RSSetScissorRects(n, r); }
    void Draw(UINT n, UINT first) override { inner->Draw(n, first); }
    void DrawIndexed(UINT n, UINT first, INT base) override { inner->DrawIndexed(n, first, base); }
    void ClearRenderTargetView(ID3D10RenderTargetView* v, const FLOAT c[4]) override {
        inner->ClearRenderTargetView(v, c);
    }
    void ClearDepthStencilView(ID3D10DepthStencilView* v, UINT f, FLOAT d, UINT8 s) override {
        inner->ClearDepthStencilView(v, f, d, s);
    }
    void CopyResource(ID3D10Resource* d, ID3D10Resource* s) override { inner->CopyResource(d, s); }
    void ResolveSubresource(ID3D10Resource* d, UINT ds, ID3D10Resource* s, UINT ss, DXGI_FORMAT f) override {
        inner->ResolveSubresource(d, ds, s, ss, f);
    }
    // Adds nothing to the lists, so after this call the last entry of a list no longer tells what
    // is bound.
    void ClearState() override { inner->ClearState(); }
    void Flush() override { inner->Flush(); }
    HRESULT CreateBuffer(const D3D10_BUFFER_DESC* d, const D3D10_SUBRESOURCE_DATA* i, ID3D10Buffer** b) override {
        return inner->CreateBuffer(d, i, b);
    }
    HRESULT CreateTexture1D(const D3D10_TEXTURE1D_DESC* d, const D3D10_SUBRESOURCE_DATA* i,
                            ID3D10Texture1D** t) override {
        return inner->CreateTexture1D(d, i, t);
    }
    HRESULT CreateTexture2D(const D3D10_TEXTURE2D_DESC* d, const D3D10_SUBRESOURCE_DATA* i,
                            ID3D10Texture2D** t) override {
        return inner->CreateTexture2D(d, i, t);
    }
    HRESULT CreateTexture3D(const D3D10_TEXTURE3D_DESC* d, const D3D10_SUBRESOURCE_DATA* i,
                            ID3D10Texture3D** t) override {
        return inner->CreateTexture3D(d, i, t);
    }
    HRESULT CreateRenderTargetView(ID3D10Resource* r, const D3D10_RENDER_TARGET_VIEW_DESC* d,
                                   ID3D10RenderTargetView** v) override {
        return inner->CreateRenderTargetView(r, d, v);
    }
    HRESULT CreateDepthStencilView(ID3D10Resource* r, const D3D10_DEPTH_STENCIL_VIEW_DESC* d,
                                   ID3D10DepthStencilView** v) override {
        return inner->CreateDepthStencilView(r, d, v);
    }
    HRESULT CreateVertexShader(const void* c, SIZE_T n, ID3D10VertexShader** s) override {
        return inner->CreateVertexShader(c, n, s);
    }
    HRESULT CreateGeometryShader(const void* c, SIZE_T n, ID3D10GeometryShader** s) override {
        return inner->CreateGeometryShader(c, n, s);
    }
    HRESULT CreatePixelShader(const void* c, SIZE_T n, ID3D10PixelShader** s) override {
        return inner->CreatePixelShader(c, n, s);
    }
    HRESULT CreateBlendState(const D3D10_BLEND_DESC* d, ID3D10BlendState** s) override {
        return inner->CreateBlendState(d, s);
    }
    HRESULT CreateDepthStencilState(const D3D10_DEPTH_STENCIL_DESC* d, ID3D10DepthStencilState** s) override {
        return inner->CreateDepthStencilState(d, s);
    }
    HRESULT CreateRasterizerState(const D3D10_RASTERIZER_DESC* d, ID3D10RasterizerState** s) override {
        return inner->CreateRasterizerState(d, s);
    }
    HRESULT CreateSamplerState(const D3D10_SAMPLER_DESC* d, ID3D10SamplerState** s) override {
        return inner->CreateSamplerState(d, s);
    }
    HRESULT CreateQuery(const D3D10_QUERY_DESC* d, ID3D10Query** q) override { return inner->CreateQuery(d, q); }
    HRESULT CheckMultisampleQualityLevels(DXGI_FORMAT f, UINT n, UINT* q) override {
        return inner->CheckMultisampleQualityLevels(f, n, q);
    }
    HRESULT CreateShaderResourceView1(ID3D10Resource* r, const D3D10_SHADER_RESOURCE_VIEW_DESC1* d,
                                      ID3D10ShaderResourceView1** v) override {
        return inner->CreateShaderResourceView1(r, d, v);
    }
    D3D10_FEATURE_LEVEL1 GetFeatureLevel() override { return inner->GetFeatureLevel(); }

private:
    void recordRange(SlotCall call, UINT start, UINT count, void* const* objects);

    // The pointer itself is const, so the device released in the destructor is the one referenced
    // in the constructor.
    ID3D10Device1* const inner;
};
