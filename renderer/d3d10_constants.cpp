// Shader constants and resource binding: the name-based setters on the
// selected shader, the commits that apply inside apply(), and bindShader.
//
// Constants: setConstantBytes writes into the system-memory copy of each
// stage's buffer and marks the buffer dirty only when the bytes differ;
// commitConstants uploads the dirty buffers of the current shader whole.
//
// Textures and samplers: the setters write the selected slot arrays; a
// commit compares them with the current arrays and sends, per stage, one
// call for the range from the lowest to the highest changed slot (the
// unchanged slots inside the range are sent again), or none.

#include "renderer/shader_stages.h"

#include <cstring>

using namespace shader_stages;

namespace {

void setShaderResources(ID3D10Device* device, int stage, UINT start, UINT count,
                        ID3D10ShaderResourceView* const* views) {
    switch (stage) {
    case STAGE_VERTEX: device->VSSetShaderResources(start, count, views); break;
    case STAGE_GEOMETRY: device->GSSetShaderResources(start, count, views); break;
    default: device->PSSetShaderResources(start, count, views); break;
    }
}

void setSamplers(ID3D10Device* device, int stage, UINT start, UINT count, ID3D10SamplerState* const* states) {
    switch (stage) {
    case STAGE_VERTEX: device->VSSetSamplers(start, count, states); break;
    case STAGE_GEOMETRY: device->GSSetSamplers(start, count, states); break;
    default: device->PSSetSamplers(start, count, states); break;
    }
}

void setConstantBuffers(ID3D10Device* device, int stage, UINT count, ID3D10Buffer* const* buffers) {
    switch (stage) {
    case STAGE_VERTEX: device->VSSetConstantBuffers(0, count, buffers); break;
    case STAGE_GEOMETRY: device->GSSetConstantBuffers(0, count, buffers); break;
    default: device->PSSetConstantBuffers(0, count, buffers); break;
    }
}

// A bind point the slot arrays can hold (shaders keep to t0-t15 and s0-s15;
// a register beyond them is never written outside the arrays).
bool isSlot(int slot, int slotCount) { return slot >= 0 && slot < slotCount; }

// The lowest slot where `changed` holds and the highest, searching down from
// the last slot; false when no slot changed.
template <class Changed>
bool changedRange(int slotCount, Changed changed, int& first, int& last) {
    first = 0;
    while (first < slotCount && !changed(first)) first++;
    if (first == slotCount) return false;
    last = slotCount - 1;
    while (!changed(last)) last--;
    return true;
}

}  // namespace

void Direct3D10Renderer::reset(unsigned flags) {
    Renderer::reset(flags);
    if (flags & RESET_TEXTURES) {
        for (int stage = 0; stage < STAGE_COUNT; stage++) {
            for (int i = 0; i < MAX_TEXTURE_SLOTS; i++) {
                selectedTextures[stage][i] = ID_NONE;
                selectedTextureSlices[stage][i] = -1;
            }
        }
    }
    if (flags & RESET_SAMPLER_STATES) {
        for (int stage = 0; stage < STAGE_COUNT; stage++) {
            for (int i = 0; i < MAX_SAMPLER_SLOTS; i++) selectedSamplers[stage][i] = ID_NONE;
        }
    }
}

void Direct3D10Renderer::setConstantBytes(const char* name, const void* data, int size) {
    if (selectedShader < 0) return;  // no shader selected: it has no names
    ShaderRecord& shader = shaders[selectedShader];
    const ConstantRecord* constant = findSlot(shader.nConstants, shader.constants, name);
    if (constant == nullptr) return;
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        unsigned char* target = constant->*constantData[stage];
        if (target == nullptr || std::memcmp(target, data, size_t(size)) == 0) continue;
        std::memcpy(target, data, size_t(size));
        (shader.*dirty[stage])[constant->*buffer[stage]] = true;
    }
}

void Direct3D10Renderer::commitConstants() {
    if (currentShader < 0) return;
    ShaderRecord& shader = shaders[currentShader];
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        bool* flags = shader.*dirty[stage];
        for (unsigned i = 0; i < shader.*constantBufferCount[stage]; i++) {
            if (!flags[i]) continue;
            device->UpdateSubresource((shader.*constantBuffers[stage])[i], 0, nullptr, (shader.*constantMem[stage])[i],
                                      0, 0);
            flags[i] = false;
        }
    }
}

void Direct3D10Renderer::setTexture(const char* name, TextureID texture, SamplerStateID samplerState) {
    selectTexture(name, texture, -1, &samplerState);
}

void Direct3D10Renderer::setTexture(const char* name, TextureID texture) { selectTexture(name, texture, -1, nullptr); }

void Direct3D10Renderer::setTextureSlice(const char* name, TextureID texture, int slice) {
    selectTexture(name, texture, slice, nullptr);
}

void Direct3D10Renderer::selectTexture(const char* name, TextureID texture, int slice,
                                       const SamplerStateID* samplerState) {
    if (selectedShader < 0) return;  // no shader selected: it has no names
    ShaderRecord& shader = shaders[selectedShader];
    const SlotBinding* binding = findSlot(shader.nTextures, shader.textures, name);
    if (binding == nullptr) return;
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        int s = binding->*slot[stage];
        if (!isSlot(s, MAX_TEXTURE_SLOTS)) continue;
        selectedTextures[stage][s] = texture;
        selectedTextureSlices[stage][s] = slice;
        // The sampler goes to the slot of the texture's number, whatever
        // sampler the shader declares there.
        if (samplerState != nullptr && isSlot(s, MAX_SAMPLER_SLOTS)) selectedSamplers[stage][s] = *samplerState;
    }
}

void Direct3D10Renderer::setSamplerState(const char* name, SamplerStateID samplerState) {
    if (selectedShader < 0) return;
    ShaderRecord& shader = shaders[selectedShader];
    const SlotBinding* binding = findSlot(shader.nSamplers, shader.samplers, name);
    if (binding == nullptr) return;
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        int s = binding->*slot[stage];
        if (isSlot(s, MAX_SAMPLER_SLOTS)) selectedSamplers[stage][s] = samplerState;
    }
}

void Direct3D10Renderer::commitTextures() {
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        const TextureID* selected = selectedTextures[stage];
        const int* selectedSlice = selectedTextureSlices[stage];
        TextureID* current = currentTextures[stage];
        int* currentSlice = currentTextureSlices[stage];
        auto changed = [&](int i) { return selected[i] != current[i] || selectedSlice[i] != currentSlice[i]; };

        int first = 0, last = 0;
        if (!changedRange(MAX_TEXTURE_SLOTS, changed, first, last)) continue;

        ID3D10ShaderResourceView* views[MAX_TEXTURE_SLOTS];
        for (int i = first; i <= last; i++) {
            if (selected[i] < 0)
                views[i - first] = nullptr;
            else if (selectedSlice[i] < 0)
                views[i - first] = textures[selected[i]].srv;
            else
                views[i - first] = textures[selected[i]].srvArray[selectedSlice[i]];
            current[i] = selected[i];
            currentSlice[i] = selectedSlice[i];
        }
        setShaderResources(device, stage, UINT(first), UINT(last - first + 1), views);
    }
}

void Direct3D10Renderer::commitSamplerStates() {
    for (int stage = 0; stage < STAGE_COUNT; stage++) {
        const SamplerStateID* selected = selectedSamplers[stage];
        SamplerStateID* current = currentSamplers[stage];
        auto changed = [&](int i) { return selected[i] != current[i]; };

        int first = 0, last = 0;
        if (!changedRange(MAX_SAMPLER_SLOTS, changed, first, last)) continue;

        ID3D10SamplerState* states[MAX_SAMPLER_SLOTS];
        for (int i = first; i <= last; i++) {
            states[i - first] = selected[i] < 0 ? nullptr : samplerStates[selected[i]];
            current[i] = selected[i];
        }
        setSamplers(device, stage, UINT(first), UINT(last - first + 1), states);
    }
}

void Direct3D10Renderer::bindShader(ShaderID shader) {
    // A removed shader's handle binds none.
    if (shader >= 0 && isRemovedShader(shaders[shader])) shader = ID_NONE;
    if (shader == currentShader) return;
    if (shader < 0) {
        // The constant buffers stay bound: the next shader binds its own.
        device->VSSetShader(nullptr);
        device->GSSetShader(nullptr);
        device->PSSetShader(nullptr);
    } else {
        ShaderRecord& record = shaders[shader];
        device->VSSetShader(record.vertexShader);
        device->GSSetShader(record.geometryShader);
        device->PSSetShader(record.pixelShader);
        for (int stage = 0; stage < STAGE_COUNT; stage++) {
            unsigned count = record.*constantBufferCount[stage];
            if (count != 0) setConstantBuffers(device, stage, count, record.*constantBuffers[stage]);
        }
    }
    currentShader = shader;
}
