/*
 * Stores Direct3D 10 pipeline bindings in the shared pipeline record, to be applied by a later
 * draw. The per-stage entry points forward to four shared setters that take a stage index, while
 * the input, output and rasterizer calls write the record directly. Changes are noted at two
 * grains: device-wide bits in dirty, and finer marks inside the record, namely slot masks for
 * constant and vertex buffers and one texture flag per stage. ClearState resets the record and
 * then marks bindings as changed, so the next draw does not trust what OpenGL still holds.
 */
#include "gpu/gl/device.h"

#include <cstring>

// The binding calls: each records what it names in the pipeline record and
// marks it dirty; nothing reaches OpenGL until a draw (apply.cpp).

// ---------------------------------------------------------------------------
// Bindings: record, mark dirty, nothing else.

void GLDevice::setConstantBuffers(UINT s, UINT start, UINT count, ID3D10Buffer* const* buffers) {
    // Subtracting start from the slot count, rather than adding start and count, keeps the test
    // right for huge values: with start 1 and count 0xffffffff the sum would wrap to 0 and pass. A
    // range that does not fit is dropped whole, with no slot changed.
    if (start >= constantSlots || count > constantSlots - start) return;
    Stage& stage = pipeline.stages[s];
    for (UINT i = 0; i < count; ++i) {
        // A null array clears every slot in the range, just as an array of nulls does.
        GLBuffer* buffer = buffers ? static_cast<GLBuffer*>(buffers[i]) : nullptr;
        if (stage.constantBuffers[start + i] != buffer) {
            stage.constantBuffers[start + i] = buffer;
            // One bit per slot, so binding slots 2 and 3 sets 0xc. Bits are added, never cleared
            // here, and the device-wide dirty word is left alone: whoever applies constants has to
            // look at this mask for each stage.
            stage.dirtyConstantBuffers |= 1u << (start + i);
        }
    }
}

void GLDevice::setShaderResources(UINT s, UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    if (start >= resourceSlots || count > resourceSlots - start) return;
    Stage& stage = pipeline.stages[s];
    for (UINT i = 0; i < count; ++i) {
        GLShaderResourceView* view = views ? static_cast<GLShaderResourceView*>(views[i]) : nullptr;
        if (stage.resources[start + i] != view) {
            stage.resources[start + i] = view;
            // Views and samplers share this one flag per stage, so a change to either makes the
            // stage's whole set of textures count as changed.
            stage.texturesDirty = true;
        }
    }
}

void GLDevice::setSamplers(UINT s, UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    if (start >= samplerSlots || count > samplerSlots - start) return;
    Stage& stage = pipeline.stages[s];
    for (UINT i = 0; i < count; ++i) {
        GLSamplerState* sampler = samplers ? static_cast<GLSamplerState*>(samplers[i]) : nullptr;
        if (stage.samplers[start + i] != sampler) {
            stage.samplers[start + i] = sampler;
            stage.texturesDirty = true;
        }
    }
}

// Takes the stage object inside a shader, or null to unbind the stage. One DIRTY_PROGRAMS bit
// covers all stages, so it does not say which of them changed.
void GLDevice::setShader(UINT s, GLShaderStage* shader) {
    if (pipeline.stages[s].shader == shader) return;
    pipeline.stages[s].shader = shader;
    dirty |= DIRTY_PROGRAMS;
}

void GLDevice::VSSetConstantBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers) {
    setConstantBuffers(SHADER_STAGE_VERTEX, start, count, buffers);
}
void GLDevice::GSSetConstantBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers) {
    setConstantBuffers(SHADER_STAGE_GEOMETRY, start, count, buffers);
}
void GLDevice::PSSetConstantBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers) {
    setConstantBuffers(SHADER_STAGE_PIXEL, start, count, buffers);
}
void GLDevice::VSSetShaderResources(UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    setShaderResources(SHADER_STAGE_VERTEX, start, count, views);
}
void GLDevice::GSSetShaderResources(UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    setShaderResources(SHADER_STAGE_GEOMETRY, start, count, views);
}
void GLDevice::PSSetShaderResources(UINT start, UINT count, ID3D10ShaderResourceView* const* views) {
    setShaderResources(SHADER_STAGE_PIXEL, start, count, views);
}
void GLDevice::VSSetSamplers(UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    setSamplers(SHADER_STAGE_VERTEX, start, count, samplers);
}
void GLDevice::GSSetSamplers(UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    setSamplers(SHADER_STAGE_GEOMETRY, start, count, samplers);
}
void GLDevice::PSSetSamplers(UINT start, UINT count, ID3D10SamplerState* const* samplers) {
    setSamplers(SHADER_STAGE_PIXEL, start, count, samplers);
}
void GLDevice::VSSetShader(ID3D10VertexShader* shader) {
    // The null test has to come before the member access: the address of stage within a null
    // shader would not be a null pointer, and setShader would record it as a real shader. The
    // geometry and pixel versions follow the same rule.
    setShader(SHADER_STAGE_VERTEX, shader ? &static_cast<GLVertexShader*>(shader)->stage : nullptr);
}
void GLDevice::GSSetShader(ID3D10GeometryShader* shader) {
    setShader(SHADER_STAGE_GEOMETRY, shader ? &static_cast<GLGeometryShader*>(shader)->stage : nullptr);
}
void GLDevice::PSSetShader(ID3D10PixelShader* shader) {
    setShader(SHADER_STAGE_PIXEL, shader ? &static_cast<GLPixelShader*>(shader)->stage : nullptr);
}

void GLDevice::IASetInputLayout(ID3D10InputLayout* layout) {
    GLInputLayout* l = static_cast<GLInputLayout*>(layout);
    if (pipeline.layout == l) return;
    pipeline.layout = l;
    dirty |= DIRTY_INPUT;
}

// Records buffer, stride and offset together as one binding per slot, and marks a slot only when
// one of the three differs. The same buffer bound again at a new offset is therefore a change.
void GLDevice::IASetVertexBuffers(UINT start, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                  const UINT* offsets) {
    if (start >= vertexSlots || count > vertexSlots - start) return;
    for (UINT i = 0; i < count; ++i) {
        VertexBinding binding;
        binding.buffer = buffers ? static_cast<GLBuffer*>(buffers[i]) : nullptr;
        // An empty slot is given stride 0 and offset 0 whatever the caller passed. Two empty
        // bindings then compare equal, and clearing a slot that is already clear marks nothing.
        binding.stride = strides && binding.buffer ? strides[i] : 0;
        binding.offset = offsets && binding.buffer ? offsets[i] : 0;
        VertexBinding& slot = pipeline.vertexBuffers[start + i];
        if (slot.buffer != binding.buffer || slot.stride != binding.stride || slot.offset != binding.offset) {
            slot = binding;
            // Both marks are needed: the mask says which slots changed, the bit in dirty says that
            // the mask is worth looking at.
            pipeline.dirtyVertexBuffers |= 1u << (start + i);
            dirty |= DIRTY_VERTEX_BUFFERS;
        }
    }
}

// Marks the index buffer dirty without comparing, so a repeated call costs a fresh apply. Without
// a buffer the format and offset are reset too, so no stale values stay behind.
void GLDevice::IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) {
    pipeline.indexBuffer = static_cast<GLBuffer*>(buffer);
    pipeline.indexFormat = buffer ? format : DXGI_FORMAT_UNKNOWN;
    pipeline.indexOffset = buffer ? offset : 0;
    dirty |= DIRTY_INDEX_BUFFER;
}

// Sets no dirty bit, so a draw must read the topology from the record each time.
void GLDevice::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) { pipeline.topology = topology; }

// Builds the complete new set first and compares it as a whole. The call replaces all targets: a
// slot at or beyond count is not carried over from the previous set but holds whatever a fresh
// TargetSet starts with.
void GLDevice::OMSetRenderTargets(UINT count, ID3D10RenderTargetView* const* views, ID3D10DepthStencilView* depth) {
    if (count > D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT) return;
    TargetSet targets;
    for (UINT i = 0; i < count; ++i)
        targets.colour[i] = views && views[i] ? static_cast<const GLRenderTargetView*>(views[i]) : nullptr;
    targets.depth = depth ? static_cast<const GLDepthStencilView*>(depth) : nullptr;
    if (targets == pipeline.targets) return;
    pipeline.targets = targets;
    dirty |= DIRTY_TARGETS;
}

void GLDevice::OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) {
    pipeline.blend = static_cast<GLBlendState*>(state);
    // A null factor array stands for 1, 1, 1, 1, the Direct3D default.
    for (int i = 0; i < 4; ++i) pipeline.blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
    pipeline.sampleMask = sampleMask;
    dirty |= DIRTY_BLEND;
}

void GLDevice::OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) {
    pipeline.depthStencil = static_cast<GLDepthStencilState*>(state);
    pipeline.stencilRef = stencilRef;
    dirty |= DIRTY_DEPTH_STENCIL;
}

void GLDevice::RSSetState(ID3D10RasterizerState* state) {
    pipeline.rasterizer = static_cast<GLRasterizerState*>(state);
    dirty |= DIRTY_RASTERIZER;
}

void GLDevice::RSSetViewports(UINT count, const D3D10_VIEWPORT* viewports) {
    // Zero viewports with a null array is a valid way to clear them; a positive count with a null
    // array is ignored. The limit on count also bounds the copy below.
    if (count > viewportSlots || (count && !viewports)) return;
    // Entries past the new count keep their old contents, so readers must stop at viewportCount.
    pipeline.viewportCount = count;
    std::memcpy(pipeline.viewports, viewports, count * sizeof(D3D10_VIEWPORT));
    dirty |= DIRTY_VIEWPORTS;
}

void GLDevice::RSSetScissorRects(UINT count, const D3D10_RECT* rects) {
    if (count > viewportSlots || (count && !rects)) return;
    pipeline.scissorCount = count;
    std::memcpy(pipeline.scissors, rects, count * sizeof(D3D10_RECT));
    dirty |= DIRTY_SCISSORS;
}

// Also the last step of initialise, where it makes the first draw apply the state from scratch.
void GLDevice::ClearState() {
    pipeline = Pipeline();
    // The marks have to be set by hand after the reset. The setters compare against the record,
    // which is now empty, so unbinding a slot would look like no change while OpenGL still had the
    // old buffer bound. The expression sets one bit per slot: with 4 slots, (1 << 4) - 1 is 0xf.
    for (Stage& stage : pipeline.stages) stage.dirtyConstantBuffers = (1u << constantSlots) - 1;
    pipeline.dirtyVertexBuffers = (1u << vertexSlots) - 1;
    dirty = DIRTY_ALL;
}
