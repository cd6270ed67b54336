/*
 * Keeps two records in step: `applied`, what OpenGL was last told, and `pipeline`, which objects
 * are bound on the Direct3D side. The setters compare with `applied` and call OpenGL only on a
 * change, so code that changes the same state directly must update `applied` too. framebufferFor
 * builds a framebuffer for a set of views once and reuses it until forgetTarget sees one of those
 * views die. The forget methods clear pointers to a dying object and set dirty marks, so that the
 * affected state is applied afresh.
 */
#include "gpu/gl/device.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

// The compare-before-call caches of OpenGL state, the framebuffers made for
// combinations of views, and forgetting objects that die, so that no
// binding or cache outlives its object.

namespace {

// A negative layer attaches the whole level, with all its layers if it has several; otherwise just
// the one layer is attached.
void attach(GLuint framebuffer, GLenum point, const AttachmentTarget& target) {
    if (target.layer < 0)
        glNamedFramebufferTexture(framebuffer, point, target.texture, target.level);
    else
        glNamedFramebufferTextureLayer(framebuffer, point, target.texture, target.level, target.layer);
}

}  // namespace

// ---------------------------------------------------------------------------
// Cached OpenGL calls

void GLDevice::enable(GLenum capability, bool on, bool& current) {
    // `current` refers to the caller's cached flag, so it must be the flag that belongs to
    // `capability`.
    if (current == on) return;
    current = on;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void GLDevice::setColorMask(UINT target, UINT8 mask) {
    if (applied.colorMask[target] == mask) return;
    applied.colorMask[target] = mask;
    // Bits 0 to 3 are red, green, blue and alpha: a mask of 0x5 writes red and blue only.
    glColorMaski(target, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
}

void GLDevice::setScissorTest(bool on) { enable(GL_SCISSOR_TEST, on, applied.scissorTest); }

void GLDevice::setDepthMask(bool on) {
    if (applied.depthMask == on) return;
    applied.depthMask = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GLDevice::setStencilWriteMask(GLuint mask) {
    // glStencilMask sets both faces, so the call may be skipped only if both already match. With
    // 0xff in front and 0x0f at the back, a request for 0xff still has to go through.
    if (applied.stencilWriteMask[0] == mask && applied.stencilWriteMask[1] == mask) return;
    applied.stencilWriteMask[0] = applied.stencilWriteMask[1] = mask;
    glStencilMask(mask);
}

void GLDevice::bindFramebuffer(GLuint framebuffer) {
    // Covers the draw binding alone; the read framebuffer is neither changed nor recorded here.
    if (applied.framebuffer == framebuffer) return;
    applied.framebuffer = framebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

bool TargetSet::empty() const { return *this == TargetSet(); }

// Views are compared by address, so two views of the same texture make different sets.
bool TargetSet::operator==(const TargetSet& other) const {
    return std::equal(std::begin(colour), std::end(colour), std::begin(other.colour)) && depth == other.depth;
}

bool TargetSet::operator<(const TargetSet& other) const {
    // std::less orders pointers to unrelated objects consistently, which the built-in < does not
    // promise and an ordered key needs.
    const std::less<const void*> before;
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        if (colour[i] != other.colour[i]) return before(colour[i], other.colour[i]);
    return before(depth, other.depth);
}

// Finds or builds the framebuffer for a set of views. The context must already be current, as a
// miss calls OpenGL directly. `complete` is stored with the name, so an incomplete combination is
// remembered too and not built again at each request.
GLuint GLDevice::framebufferFor(const TargetSet& views, bool& complete) {
    auto found = framebuffers.find(views);
    if (found != framebuffers.end()) {
        complete = found->second.second;
        return found->second.first;
    }
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    GLenum drawBuffers[targetSlots];
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        // Empty slots keep their place, so that shader output i still reaches target i: views in
        // slots 0 and 2 give attachment 0, none, attachment 2, then none.
        drawBuffers[i] = GL_NONE;
        if (!views.colour[i]) continue;
        attach(framebuffer, GL_COLOR_ATTACHMENT0 + i, views.colour[i]->attachment);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    glNamedFramebufferDrawBuffers(framebuffer, D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT, drawBuffers);
    glNamedFramebufferReadBuffer(framebuffer, views.colour[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (views.depth) {
        const AttachmentTarget& depth = views.depth->attachment;
        // A format with stencil must go to the combined point, or stencil tests would find no
        // stencil buffer.
        attach(framebuffer, depth.format->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
    }
    complete = glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    debugCheckGL("framebuffer creation");
    // The key holds view addresses. forgetTarget must drop the entry when a view dies, or a new
    // view at the same address would be given the old framebuffer.
    framebuffers[views] = {framebuffer, complete};
    return framebuffer;
}

// ---------------------------------------------------------------------------
// Forgetting objects that die

void GLDevice::forgetName(GLuint* names, size_t count, GLuint name) {
    // OpenGL unbinds a deleted object everywhere in the current context.
    for (size_t i = 0; i < count; ++i)
        if (names[i] == name) names[i] = 0;
}

// Clears no binding, as the slots searched in this part hold views rather than textures, but makes
// the context current as the buffer overload does.
void GLDevice::forgetResource(GLTexture*) { makeCurrent(); }

void GLDevice::forgetResource(GLBuffer* buffer) {
    makeCurrent();
    // The search does not stop at the first match, because one buffer can sit in several slots and
    // stages. Each slot has its own dirty bit: slot 3 sets 0x8.
    for (UINT s = 0; s < stageCount; ++s)
        for (UINT slot = 0; slot < constantSlots; ++slot)
            if (pipeline.stages[s].constantBuffers[slot] == buffer) {
                pipeline.stages[s].constantBuffers[slot] = nullptr;
                pipeline.stages[s].dirtyConstantBuffers |= 1u << slot;
            }
    for (UINT slot = 0; slot < vertexSlots; ++slot)
        if (pipeline.vertexBuffers[slot].buffer == buffer) {
            pipeline.vertexBuffers[slot] = VertexBinding();
            pipeline.dirtyVertexBuffers |= 1u << slot;
            dirty |= DIRTY_VERTEX_BUFFERS;
        }
    if (pipeline.indexBuffer == buffer) {
        pipeline.indexBuffer = nullptr;
        dirty |= DIRTY_INDEX_BUFFER;
    }
    if (!buffer->name) return;
    // OpenGL may give a deleted name to a new object. If the caches kept the old name, that new
    // buffer would look bound already and its bind call would be skipped.
    forgetName(applied.uniformBuffers, stageCount * constantSlots, buffer->name);
    for (Applied::Binding& binding : applied.bindings)
        if (binding.buffer == buffer->name) binding.buffer = 0;
    if (applied.elementBuffer == buffer->name) applied.elementBuffer = 0;
}

void GLDevice::forgetView(const GLShaderResourceView* view) {
    makeCurrent();
    for (Stage& stage : pipeline.stages)
        for (GLShaderResourceView*& slot : stage.resources)
            if (slot == view) {
                slot = nullptr;
                stage.texturesDirty = true;
            }
}

void GLDevice::forgetView(const GLRenderTargetView* view) { forgetTarget(view, nullptr); }

void GLDevice::forgetView(const GLDepthStencilView* view) { forgetTarget(nullptr, view); }

// Exactly one of colour and depth is given.
void GLDevice::forgetTarget(const GLRenderTargetView* colour, const GLDepthStencilView* depth) {
    makeCurrent();
    // Tells whether a set refers to the dying view, in any colour slot or as depth.
    auto uses = [&](const TargetSet& set) {
        return colour ? std::find(std::begin(set.colour), std::end(set.colour), colour) != std::end(set.colour)
                      : set.depth == depth;
    };
    if (uses(pipeline.targets)) {
        for (const GLRenderTargetView*& target : pipeline.targets.colour)
            if (colour && target == colour) target = nullptr;
        if (depth && pipeline.targets.depth == depth) pipeline.targets.depth = nullptr;
        dirty |= DIRTY_TARGETS;
    }
    for (auto entry = framebuffers.begin(); entry != framebuffers.end();) {
        // erase returns the next entry, so the iterator is advanced by hand only for entries that
        // stay.
        if (!uses(entry->first)) {
            ++entry;
            continue;
        }
        // Deleting the bound framebuffer makes OpenGL fall back to framebuffer 0, and the record
        // must say so. It need not belong to the current targets, hence a dirty mark of its own.
        if (applied.framebuffer == entry->second.first) {
            applied.framebuffer = 0;
            dirty |= DIRTY_TARGETS;
        }
        glDeleteFramebuffers(1, &entry->second.first);
        entry = framebuffers.erase(entry);
    }
}

// Touches only the cached names and does not make the context current; the same holds for
// forgetSamplerName.
void GLDevice::forgetTextureName(GLuint name) {
    forgetName(applied.unitTextures, stageCount * SHADER_TEXTURE_UNITS_PER_STAGE, name);
}

void GLDevice::forgetSamplerName(GLuint name) {
    forgetName(applied.unitSamplers, stageCount * SHADER_TEXTURE_UNITS_PER_STAGE, name);
}

void GLDevice::forgetState(const GLInputLayout* layout) {
    makeCurrent();
    // The comma joins both assignments under the one condition; the dirty mark is set only if the
    // layout was bound.
    if (pipeline.layout == layout) pipeline.layout = nullptr, dirty |= DIRTY_INPUT;
}

void GLDevice::forgetState(const GLSamplerState* state) {
    makeCurrent();
    for (Stage& stage : pipeline.stages)
        for (GLSamplerState*& slot : stage.samplers)
            if (slot == state) {
                slot = nullptr;
                stage.texturesDirty = true;
            }
}

void GLDevice::forgetState(const GLBlendState* state) {
    makeCurrent();
    if (pipeline.blend == state) pipeline.blend = nullptr, dirty |= DIRTY_BLEND;
}

void GLDevice::forgetState(const GLDepthStencilState* state) {
    makeCurrent();
    if (pipeline.depthStencil == state) pipeline.depthStencil = nullptr, dirty |= DIRTY_DEPTH_STENCIL;
}

void GLDevice::forgetState(const GLRasterizerState* state) {
    makeCurrent();
    if (pipeline.rasterizer == state) pipeline.rasterizer = nullptr, dirty |= DIRTY_RASTERIZER;
}

void GLDevice::forgetShader(GLShaderStage* shader) {
    makeCurrent();
    for (UINT s = 0; s < stageCount; ++s) {
        if (pipeline.stages[s].shader == shader) {
            pipeline.stages[s].shader = nullptr;
            dirty |= DIRTY_PROGRAMS;
        }
        // Tested apart from the binding above, since a shader no longer bound may still be in the
        // pipeline object. OpenGL keeps a deleted program alive while a pipeline object uses it,
        // so the stage is emptied here.
        if (applied.programs[s] == shader->program) {
            applied.programs[s] = 0;
            glUseProgramStages(pipelineObject, stageBits[s], 0);
        }
    }
}
