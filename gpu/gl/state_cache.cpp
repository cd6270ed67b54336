#include "gpu/gl/device.h"

#include <cstring>

// The compare-before-call caches of OpenGL state, the framebuffers made for
// combinations of views, and forgetting objects that die, so that no
// binding or cache outlives its object.

namespace {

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
    glColorMaski(target, mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
}

void GLDevice::setScissorTest(bool on) { enable(GL_SCISSOR_TEST, on, applied.scissorTest); }

void GLDevice::setDepthMask(bool on) {
    if (applied.depthMask == on) return;
    applied.depthMask = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GLDevice::setStencilWriteMask(GLuint mask) {
    if (applied.stencilWriteMask[0] == mask && applied.stencilWriteMask[1] == mask) return;
    applied.stencilWriteMask[0] = applied.stencilWriteMask[1] = mask;
    glStencilMask(mask);
}

void GLDevice::bindFramebuffer(GLuint framebuffer) {
    if (applied.framebuffer == framebuffer) return;
    applied.framebuffer = framebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

GLuint GLDevice::framebufferFor(const std::array<const void*, 9>& views, bool& complete) {
    auto found = framebuffers.find(views);
    if (found != framebuffers.end()) {
        complete = found->second.second;
        return found->second.first;
    }
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    GLenum drawBuffers[8];
    for (int i = 0; i < 8; ++i) {
        drawBuffers[i] = GL_NONE;
        if (!views[i]) continue;
        attach(framebuffer, GL_COLOR_ATTACHMENT0 + i, static_cast<const GLRenderTargetView*>(views[i])->attachment);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
    }
    glNamedFramebufferDrawBuffers(framebuffer, 8, drawBuffers);
    glNamedFramebufferReadBuffer(framebuffer, views[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (views[8]) {
        const AttachmentTarget& depth = static_cast<const GLDepthStencilView*>(views[8])->attachment;
        attach(framebuffer, depth.format->hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
    }
    complete = glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    debugCheckGL("framebuffer creation");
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

void GLDevice::forgetResource(GLTexture*) { makeCurrent(); }

void GLDevice::forgetResource(GLBuffer* buffer) {
    makeCurrent();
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
    forgetName(applied.uniformBuffers, stageCount * constantSlots, buffer->name);
    for (Applied::Binding& binding : applied.bindings)
        if (binding.buffer == buffer->name) binding.buffer = 0;
    if (applied.elementBuffer == buffer->name) applied.elementBuffer = 0;
}

void GLDevice::forgetView(const void* view) {
    makeCurrent();
    for (Stage& stage : pipeline.stages)
        for (GLShaderResourceView*& slot : stage.resources)
            if (slot && static_cast<const void*>(slot) == view) {
                slot = nullptr;
                stage.texturesDirty = true;
            }
    for (const void*& target : pipeline.targets)
        if (target == view) {
            target = nullptr;
            dirty |= DIRTY_TARGETS;
        }
    for (auto entry = framebuffers.begin(); entry != framebuffers.end();) {
        bool uses = false;
        for (const void* v : entry->first) uses |= v == view;
        if (!uses) {
            ++entry;
            continue;
        }
        if (applied.framebuffer == entry->second.first) {
            applied.framebuffer = 0;
            dirty |= DIRTY_TARGETS;
        }
        glDeleteFramebuffers(1, &entry->second.first);
        entry = framebuffers.erase(entry);
    }
}

void GLDevice::forgetTextureName(GLuint name) {
    forgetName(applied.unitTextures, stageCount * SHADER_TEXTURE_UNITS_PER_STAGE, name);
}

void GLDevice::forgetSamplerName(GLuint name) {
    forgetName(applied.unitSamplers, stageCount * SHADER_TEXTURE_UNITS_PER_STAGE, name);
}

void GLDevice::forgetState(const void* state) {
    makeCurrent();
    if (pipeline.blend == state) pipeline.blend = nullptr, dirty |= DIRTY_BLEND;
    if (pipeline.depthStencil == state) pipeline.depthStencil = nullptr, dirty |= DIRTY_DEPTH_STENCIL;
    if (pipeline.rasterizer == state) pipeline.rasterizer = nullptr, dirty |= DIRTY_RASTERIZER;
    if (pipeline.layout == state) pipeline.layout = nullptr, dirty |= DIRTY_INPUT;
    for (Stage& stage : pipeline.stages)
        for (GLSamplerState*& slot : stage.samplers)
            if (slot && static_cast<const void*>(slot) == state) {
                slot = nullptr;
                stage.texturesDirty = true;
            }
}

void GLDevice::forgetShader(GLShaderStage* shader) {
    makeCurrent();
    for (UINT s = 0; s < stageCount; ++s) {
        if (pipeline.stages[s].shader == shader) {
            pipeline.stages[s].shader = nullptr;
            dirty |= DIRTY_PROGRAMS;
        }
        if (applied.programs[s] == shader->program) {
            applied.programs[s] = 0;
            glUseProgramStages(pipelineObject, stageBits[s], 0);
        }
    }
}
