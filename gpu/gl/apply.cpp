/*
 * Brings OpenGL's state in line with the recorded pipeline just before a draw. applyState runs the
 * step for each dirty bit, then visits each stage's constant buffers and textures, and reports
 * whether the draw can go ahead. The steps compare the wanted values with the copies in `applied`
 * and mostly call OpenGL only where they differ, so `applied` has to mirror the context: code that
 * changes such state elsewhere must update it too. Programs are applied before inputs and textures
 * because a program change marks both for renewal.
 */
#include "gpu/gl/device.h"

#include <cstring>

// What a draw applies: the dirty parts of the pipeline record, through the
// caches of state_cache.cpp, so that unchanged state costs no OpenGL call.

namespace {

// With the upper-left clip origin, OpenGL's orientation is that of the
// triangle as it appears in the target (row 0 at the top), so Direct3D's
// clockwise fronts are OpenGL's GL_CW (checked by the culling tests).
const GLenum clockwiseFront = GL_CW;
const GLenum counterClockwiseFront = GL_CCW;

}  // namespace

// ---------------------------------------------------------------------------
// Draw-time application

void GLDevice::applyTargets() {
    // Without targets the old framebuffer stays bound, but the cleared flag makes applyState
    // return false.
    if (pipeline.targets.empty()) {
        applied.framebufferComplete = false;
        return;
    }
    bool complete = false;
    GLuint framebuffer = framebufferFor(pipeline.targets, complete);
    bindFramebuffer(framebuffer);
    // Kept in `applied` because applyState needs the answer on later draws too, when the targets
    // are not dirty and this method does not run.
    applied.framebufferComplete = complete;
}

void GLDevice::applyPrograms() {
    for (UINT s = 0; s < stageCount; ++s) {
        // Program 0 takes the stage out of the program pipeline, so a shader unbound since the
        // last draw no longer runs.
        GLuint program = pipeline.stages[s].shader ? pipeline.stages[s].shader->program : 0;
        if (applied.programs[s] == program) continue;
        applied.programs[s] = program;
        glUseProgramStages(pipelineObject, stageBits[s], program);
        // The shader's own list says which units it samples from, so another program needs its
        // textures bound anew even if no resource slot changed.
        pipeline.stages[s].texturesDirty = true;
        // Attributes are matched to the vertex shader's inputs. applyState tests this bit after
        // calling this method, so the inputs are renewed for the same draw.
        if (s == SHADER_STAGE_VERTEX) dirty |= DIRTY_INPUT;
    }
}

void GLDevice::applyConstantBuffers(UINT s) {
    Stage& stage = pipeline.stages[s];
    // Visits the set bits from the lowest up: ctz gives the slot and mask & (mask - 1) clears its
    // bit. A mask of binary 1010 visits slots 1 and 3.
    for (uint32_t mask = stage.dirtyConstantBuffers; mask; mask &= mask - 1) {
        UINT slot = UINT(__builtin_ctz(mask));
        // An empty slot gets the zeroConstants buffer, so the block always has a buffer behind it.
        GLuint name = stage.constantBuffers[slot] ? stage.constantBuffers[slot]->name : zeroConstants;
        // One flat array serves all the stages, with constantSlots entries for each.
        GLuint& current = applied.uniformBuffers[s * constantSlots + slot];
        if (current == name) continue;
        current = name;
        glBindBufferBase(GL_UNIFORM_BUFFER, shaderUniformBlockBinding(ShaderStage(s), slot), name);
    }
    stage.dirtyConstantBuffers = 0;
}

void GLDevice::applyTextures(UINT s) {
    Stage& stage = pipeline.stages[s];
    if (!stage.texturesDirty) return;
    stage.texturesDirty = false;
    // The flag may be cleared without a shader: setting one later changes the program from 0, and
    // applyPrograms raises the flag again.
    if (!stage.shader) return;
    // Direct3D binds textures and samplers in separate slots, while an OpenGL unit pairs one of
    // each. The shader lists the pairs it uses, each with its unit; units it does not list keep
    // what they had.
    for (const ShaderCombinedSampler& combined : stage.shader->code.combinedSamplers) {
        const UINT unit = combined.glUnit;
        // Checked before the unit is used as an index into the caches below.
        if (unit >= stageCount * SHADER_TEXTURE_UNITS_PER_STAGE) continue;
        GLShaderResourceView* view =
            combined.textureSlot < resourceSlots ? stage.resources[combined.textureSlot] : nullptr;
        GLuint texture = view ? view->name : 0;
        // Two fallbacks: a pair without a valid sampler slot uses pointSampler, and a valid slot
        // with nothing bound uses defaultSampler.
        GLuint sampler = pointSampler;
        if (combined.samplerSlot >= 0 && UINT(combined.samplerSlot) < samplerSlots) {
            GLSamplerState* state = stage.samplers[combined.samplerSlot];
            sampler = state ? state->name : defaultSampler;
        }
        if (applied.unitTextures[unit] != texture) {
            applied.unitTextures[unit] = texture;
            glBindTextureUnit(unit, texture);
        }
        if (applied.unitSamplers[unit] != sampler) {
            applied.unitSamplers[unit] = sampler;
            glBindSampler(unit, sampler);
        }
    }
}

// Matches each input of the vertex shader with a layout element by semantic name and index, and
// sets up the vertex array to suit. `used` gathers one bit for each location fed from a buffer, so
// that the loop after the matching can turn off attributes left from an earlier shader or layout.
void GLDevice::applyInput() {
    uint32_t used = 0;
    // OpenGL keeps the divisor per buffer slot, not per attribute, so it is collected by slot from
    // the whole layout. Slots without per-instance elements keep 0, which advances once per
    // vertex.
    UINT divisors[vertexSlots] = {};
    GLShaderStage* vertex = pipeline.stages[SHADER_STAGE_VERTEX].shader;
    const GLInputLayout* layout = pipeline.layout;
    if (layout)
        for (const VertexAttribute& a : layout->attributes)
            if (a.perInstance) divisors[a.slot] = a.stepRate;
    if (vertex) {
        for (const ShaderSignatureElement& input : vertex->code.inputs) {
            // System values do not come from vertex buffers. The location limit guards both the
            // attribute cache and the shift that builds `used`.
            if (input.systemValue || input.location >= vertexAttributes) continue;
            const GLuint location = input.location;
            Applied::Attribute& current = applied.attributes[location];
            const VertexAttribute* a = layout ? layout->find(input.semanticName, input.semanticIndex) : nullptr;
            if (!a) {
                // Not fed: the input reads the constant (0, 0, 0, 1).
                if (current.enabled) {
                    current.enabled = false;
                    glDisableVertexArrayAttrib(vertexArray, location);
                }
                // The constant must be set by the call of the input's own type; an integer input
                // would read undefined values after the float call.
                if (input.componentType == SHADER_COMPONENT_UINT32)
                    glVertexAttribI4ui(location, 0, 0, 0, 1);
                else if (input.componentType == SHADER_COMPONENT_SINT32)
                    glVertexAttribI4i(location, 0, 0, 0, 1);
                else
                    glVertexAttrib4f(location, 0, 0, 0, 1);
                continue;
            }
            used |= 1u << location;
            if (current.slot != a->slot || current.offset != a->offset || current.components != a->components ||
                current.type != a->type || current.normalized != a->normalized || current.integer != a->integer) {
                if (a->integer)
                    glVertexArrayAttribIFormat(vertexArray, location, a->components, a->type, a->offset);
                else
                    glVertexArrayAttribFormat(vertexArray, location, a->components, a->type,
                                              a->normalized ? GL_TRUE : GL_FALSE, a->offset);
                if (current.slot != a->slot) glVertexArrayAttribBinding(vertexArray, location, a->slot);
                current.slot = a->slot, current.offset = a->offset, current.components = a->components;
                current.type = a->type, current.normalized = a->normalized, current.integer = a->integer;
            }
            if (!current.enabled) {
                current.enabled = true;
                glEnableVertexArrayAttrib(vertexArray, location);
            }
        }
    }
    // Runs even without a vertex shader; `used` is then 0 and every enabled attribute is turned
    // off.
    for (GLuint location = 0; location < vertexAttributes; ++location)
        if (applied.attributes[location].enabled && !(used & (1u << location))) {
            applied.attributes[location].enabled = false;
            glDisableVertexArrayAttrib(vertexArray, location);
        }
    // All slots are compared, so one that was per-instance under the previous layout goes back to
    // 0.
    for (UINT slot = 0; slot < vertexSlots; ++slot)
        if (applied.bindings[slot].divisor != divisors[slot]) {
            applied.bindings[slot].divisor = divisors[slot];
            glVertexArrayBindingDivisor(vertexArray, slot, divisors[slot]);
        }
}

void GLDevice::applyVertexBuffers() {
    for (uint32_t mask = pipeline.dirtyVertexBuffers; mask; mask &= mask - 1) {
        UINT slot = UINT(__builtin_ctz(mask));
        const VertexBinding& binding = pipeline.vertexBuffers[slot];
        GLuint name = binding.buffer ? binding.buffer->name : 0;
        Applied::Binding& current = applied.bindings[slot];
        // Stride and offset count as well as the name: the same buffer bound at another offset has
        // to be bound again.
        if (current.buffer == name && current.stride == binding.stride && current.offset == binding.offset) continue;
        current.buffer = name, current.stride = binding.stride, current.offset = binding.offset;
        glVertexArrayVertexBuffer(vertexArray, slot, name, binding.offset, GLsizei(binding.stride));
    }
    pipeline.dirtyVertexBuffers = 0;
}

void GLDevice::applyBlend() {
    // A null state object stands for the Direct3D defaults, which are built once, at the first
    // call.
    static const BlendValues defaults = defaultBlendValues();
    const BlendValues& v = pipeline.blend ? pipeline.blend->values : defaults;
    // Enabling and the write mask are separate for each target; the factors and equations further
    // down are shared by all of them.
    for (UINT i = 0; i < targetSlots; ++i) {
        if (applied.blend[i] != v.enable[i]) {
            applied.blend[i] = v.enable[i];
            if (v.enable[i])
                glEnablei(GL_BLEND, i);
            else
                glDisablei(GL_BLEND, i);
        }
        setColorMask(i, v.writeMask[i]);
    }
    // In the argument order of glBlendFuncSeparate, colour pair first, so the array can be
    // compared and copied as a whole.
    GLenum funcs[4] = {v.srcColor, v.dstColor, v.srcAlpha, v.dstAlpha};
    if (std::memcmp(funcs, applied.blendFunc, sizeof funcs) != 0) {
        std::memcpy(applied.blendFunc, funcs, sizeof funcs);
        glBlendFuncSeparate(funcs[0], funcs[1], funcs[2], funcs[3]);
    }
    if (applied.blendEquation[0] != v.opColor || applied.blendEquation[1] != v.opAlpha) {
        applied.blendEquation[0] = v.opColor, applied.blendEquation[1] = v.opAlpha;
        glBlendEquationSeparate(v.opColor, v.opAlpha);
    }
    // The blend factor belongs to the binding, not to the state object, so it can change while the
    // object stays the same.
    if (std::memcmp(applied.blendColor, pipeline.blendFactor, sizeof applied.blendColor) != 0) {
        std::memcpy(applied.blendColor, pipeline.blendFactor, sizeof applied.blendColor);
        glBlendColor(pipeline.blendFactor[0], pipeline.blendFactor[1], pipeline.blendFactor[2],
                     pipeline.blendFactor[3]);
    }
    enable(GL_SAMPLE_ALPHA_TO_COVERAGE, v.alphaToCoverage, applied.alphaToCoverage);
    // A mask with all bits set drops no sample, so the test is switched off. The mask value is
    // then not sent; the cache keeps the last one sent, and the comparison below stays right when
    // masking returns.
    const bool masked = pipeline.sampleMask != 0xffffffffu;
    enable(GL_SAMPLE_MASK, masked, applied.sampleMaskEnabled);
    if (masked && applied.sampleMask != pipeline.sampleMask) {
        applied.sampleMask = pipeline.sampleMask;
        glSampleMaski(0, pipeline.sampleMask);
    }
}

void GLDevice::applyDepthStencil() {
    static const DepthStencilValues defaults = defaultDepthStencilValues();
    const DepthStencilValues& v = pipeline.depthStencil ? pipeline.depthStencil->values : defaults;
    enable(GL_DEPTH_TEST, v.depthTest, applied.depthTest);
    setDepthMask(v.depthWrite);
    if (applied.depthFunc != v.depthFunc) {
        applied.depthFunc = v.depthFunc;
        glDepthFunc(v.depthFunc);
    }
    enable(GL_STENCIL_TEST, v.stencilTest, applied.stencilTest);
    setStencilWriteMask(v.writeMask);
    const StencilFaceValues* faces[2] = {&v.front, &v.back};
    const GLenum faceNames[2] = {GL_FRONT, GL_BACK};
    // Only the low eight bits count: 0x1FF becomes 0xFF.
    const GLint ref = GLint(pipeline.stencilRef & 0xff);
    for (int f = 0; f < 2; ++f) {
        const StencilFaceValues& face = *faces[f];
        // Function, reference and read mask go in one OpenGL call, so a change in any of them
        // sends all three. The reference comes from the pipeline and is the same for both faces.
        if (applied.stencilFunc[f] != face.func || applied.stencilRef[f] != ref ||
            applied.stencilReadMask[f] != v.readMask) {
            applied.stencilFunc[f] = face.func, applied.stencilRef[f] = ref, applied.stencilReadMask[f] = v.readMask;
            glStencilFuncSeparate(faceNames[f], face.func, ref, v.readMask);
        }
        GLenum* ops = applied.stencilOps[f];
        if (ops[0] != face.fail || ops[1] != face.depthFail || ops[2] != face.pass) {
            ops[0] = face.fail, ops[1] = face.depthFail, ops[2] = face.pass;
            glStencilOpSeparate(faceNames[f], face.fail, face.depthFail, face.pass);
        }
    }
}

void GLDevice::applyRasterizer() {
    static const RasterizerValues defaults = defaultRasterizerValues();
    const RasterizerValues& v = pipeline.rasterizer ? pipeline.rasterizer->values : defaults;
    if (applied.polygonMode != v.polygonMode) {
        applied.polygonMode = v.polygonMode;
        glPolygonMode(GL_FRONT_AND_BACK, v.polygonMode);
    }
    enable(GL_CULL_FACE, v.cull, applied.cull);
    // The face is left alone while culling is off, and compared with the last one sent when
    // culling is on again.
    if (v.cull && applied.cullFace != v.cullFace) {
        applied.cullFace = v.cullFace;
        glCullFace(v.cullFace);
    }
    // Set even without culling, because the stencil test also chooses between the front and back
    // values by the winding.
    const GLenum front = v.frontCounterClockwise ? counterClockwiseFront : clockwiseFront;
    if (applied.frontFace != front) {
        applied.frontFace = front;
        glFrontFace(front);
    }
    const bool offset = v.depthBias != 0 || v.slopeScaledDepthBias != 0;
    if (applied.polygonOffset != offset) {
        applied.polygonOffset = offset;
        // Switched for both fill and line, so the bias holds for solid and wireframe polygons
        // alike.
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
        }
    }
    // The slope-scaled bias is OpenGL's factor and the constant bias its units; both are sent only
    // while the offset is on.
    if (offset && (applied.offsetFactor != v.slopeScaledDepthBias || applied.offsetUnits != v.depthBias)) {
        applied.offsetFactor = v.slopeScaledDepthBias, applied.offsetUnits = v.depthBias;
        glPolygonOffset(v.slopeScaledDepthBias, v.depthBias);
    }
    // The sense is inverted: OpenGL stops clipping at the near and far planes when depth clamping
    // is on.
    enable(GL_DEPTH_CLAMP, !v.depthClip, applied.depthClamp);
    setScissorTest(v.scissor);
    enable(GL_MULTISAMPLE, v.multisample, applied.multisample);
    enable(GL_LINE_SMOOTH, v.antialiasedLines, applied.lineSmooth);
}

void GLDevice::applyViewports() {
    // No viewport set: nothing is drawn, as in Direct3D.
    const UINT count = pipeline.viewportCount ? pipeline.viewportCount : 1;
    for (UINT i = 0; i < count; ++i) {
        float v[6] = {0, 0, 0, 0, 0, 1};
        if (pipeline.viewportCount) {
            const D3D10_VIEWPORT& vp = pipeline.viewports[i];
            v[0] = float(vp.TopLeftX), v[1] = float(vp.TopLeftY), v[2] = float(vp.Width), v[3] = float(vp.Height);
            v[4] = vp.MinDepth, v[5] = vp.MaxDepth;
        }
        // Rectangle and depth range are cached together as six floats, so a change in either sends
        // both.
        if (std::memcmp(v, applied.viewports[i], sizeof v) == 0) continue;
        std::memcpy(applied.viewports[i], v, sizeof v);
        glViewportIndexedf(i, v[0], v[1], v[2], v[3]);
        glDepthRangeIndexed(i, v[4], v[5]);
    }
}

void GLDevice::applyScissors() {
    // Without rectangles an empty one replaces scissor 0, so an enabled scissor test then rejects
    // everything.
    const UINT count = pipeline.scissorCount ? pipeline.scissorCount : 1;
    for (UINT i = 0; i < count; ++i) {
        GLint s[4] = {0, 0, 0, 0};
        if (pipeline.scissorCount) {
            const D3D10_RECT& r = pipeline.scissors[i];
            s[0] = r.left, s[1] = r.top;
            // Edges become sizes: left 10 and right 50 give x 10 and width 40. An inverted
            // rectangle becomes empty, since OpenGL refuses negative sizes and would keep the old
            // rectangle.
            s[2] = r.right > r.left ? r.right - r.left : 0;
            s[3] = r.bottom > r.top ? r.bottom - r.top : 0;
        }
        if (std::memcmp(s, applied.scissors[i], sizeof s) == 0) continue;
        std::memcpy(applied.scissors[i], s, sizeof s);
        glScissorIndexed(i, s[0], s[1], s[2], s[3]);
    }
}

bool GLDevice::applyState() {
    // OpenGL calls act on the current context, so this comes before any of the steps.
    makeCurrent();
    if (dirty) {
        if (dirty & DIRTY_TARGETS) applyTargets();
        if (dirty & DIRTY_PROGRAMS) applyPrograms();
        if (dirty & DIRTY_INPUT) applyInput();
        if (dirty & DIRTY_VERTEX_BUFFERS) applyVertexBuffers();
        if ((dirty & DIRTY_INDEX_BUFFER)) {
            GLuint name = pipeline.indexBuffer ? pipeline.indexBuffer->name : 0;
            if (applied.elementBuffer != name) {
                applied.elementBuffer = name;
                glVertexArrayElementBuffer(vertexArray, name);
            }
        }
        if (dirty & DIRTY_BLEND) applyBlend();
        if (dirty & DIRTY_DEPTH_STENCIL) applyDepthStencil();
        if (dirty & DIRTY_RASTERIZER) applyRasterizer();
        if (dirty & DIRTY_VIEWPORTS) applyViewports();
        if (dirty & DIRTY_SCISSORS) applyScissors();
        // Cleared only after all the steps, as applyPrograms may add a bit on the way.
        dirty = 0;
    }
    // The stages carry dirty marks of their own, so they are visited on every call, even when
    // `dirty` is 0.
    for (UINT s = 0; s < stageCount; ++s) {
        if (pipeline.stages[s].dirtyConstantBuffers) applyConstantBuffers(s);
        applyTextures(s);
    }
    // False without a complete framebuffer or a vertex shader; the state has been applied by then
    // all the same, so the next call does not repeat it.
    return applied.framebufferComplete && pipeline.stages[SHADER_STAGE_VERTEX].shader;
}
