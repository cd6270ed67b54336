/*
 * Notes the arguments of selected Direct3D 10 calls and then hands each call, unchanged, to the
 * wrapped device. The six texture and sampler binds go through recordRange and share one list; the
 * other recording overrides append to lists of their own. Recording comes before forwarding, so a
 * call is on its list whatever the wrapped device makes of it. Entries pile up until clear() drops
 * them.
 */
#include "tests/renderer/core/binding_spy.h"

void BindingSpy::clear() {
    slotRanges.clear();
    streams.clear();
    indexFormats.clear();
    layouts.clear();
    rasterizerStates.clear();
    blendStates.clear();
    updatedResources.clear();
}

// Copies the pointers out of the caller's array, so the record can be read after that array is
// gone. No reference is taken on the objects. With start 3 and count 2, objects[0] belongs to slot
// 3 and objects[1] to slot 4; a count of 0 gives an empty vector.
void BindingSpy::recordRange(SlotCall call, UINT start, UINT count, void* const* objects) {
    slotRanges.push_back({call, start, count, std::vector<void*>(objects, objects + count)});
}

void BindingSpy::VSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    recordRange(SlotCall::VSShaderResources, startSlot, count, reinterpret_cast<void* const*>(views));
    inner->VSSetShaderResources(startSlot, count, views);
}

void BindingSpy::GSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    recordRange(SlotCall::GSShaderResources, startSlot, count, reinterpret_cast<void* const*>(views));
    inner->GSSetShaderResources(startSlot, count, views);
}

void BindingSpy::PSSetShaderResources(UINT startSlot, UINT count, ID3D10ShaderResourceView* const* views) {
    recordRange(SlotCall::PSShaderResources, startSlot, count, reinterpret_cast<void* const*>(views));
    inner->PSSetShaderResources(startSlot, count, views);
}

void BindingSpy::VSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    recordRange(SlotCall::VSSamplers, startSlot, count, reinterpret_cast<void* const*>(samplers));
    inner->VSSetSamplers(startSlot, count, samplers);
}

void BindingSpy::GSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    recordRange(SlotCall::GSSamplers, startSlot, count, reinterpret_cast<void* const*>(samplers));
    inner->GSSetSamplers(startSlot, count, samplers);
}

void BindingSpy::PSSetSamplers(UINT startSlot, UINT count, ID3D10SamplerState* const* samplers) {
    recordRange(SlotCall::PSSamplers, startSlot, count, reinterpret_cast<void* const*>(samplers));
    inner->PSSetSamplers(startSlot, count, samplers);
}

void BindingSpy::IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                    const UINT* offsets) {
    // One entry per stream, not per call: startSlot 1 with count 2 adds entries for slots 1 and 2.
    // All three arrays need count elements.
    for (UINT i = 0; i < count; i++) streams.push_back({startSlot + i, buffers[i], strides[i], offsets[i]});
    inner->IASetVertexBuffers(startSlot, count, buffers, strides, offsets);
}

void BindingSpy::IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) {
    // Only the format is kept; the buffer and offset are just passed on.
    indexFormats.push_back(format);
    inner->IASetIndexBuffer(buffer, format, offset);
}

HRESULT BindingSpy::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                                      SIZE_T signatureSize, ID3D10InputLayout** layout) {
    std::vector<LayoutElement> copied;
    for (UINT i = 0; i < count; i++) {
        const D3D10_INPUT_ELEMENT_DESC& e = elements[i];
        // The name is copied because its text belongs to the caller, and null is turned into ""
        // because a std::string must not be built from a null pointer.
        copied.push_back(
            {e.SemanticName ? e.SemanticName : "", e.SemanticIndex, e.Format, e.InputSlot, e.AlignedByteOffset});
    }
    layouts.push_back(copied);
    return inner->CreateInputLayout(elements, count, signature, signatureSize, layout);
}

void BindingSpy::RSSetState(ID3D10RasterizerState* state) {
    rasterizerStates.push_back(state);
    inner->RSSetState(state);
}

void BindingSpy::OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) {
    blendStates.push_back(state);
    inner->OMSetBlendState(state, blendFactor, sampleMask);
}

void BindingSpy::UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box,
                                   const void* data, UINT rowPitch, UINT depthPitch) {
    // Two updates of one resource give two entries, in call order.
    updatedResources.push_back(destination);
    inner->UpdateSubresource(destination, subresource, box, data, rowPitch, depthPitch);
}
