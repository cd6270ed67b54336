/*
 * Turns the device's draw, clear, copy, update, resolve and flush calls into OpenGL calls. Draws
 * bring OpenGL up to date through applyState, while clears and resolves set the scissor or mask
 * state they need directly and mark those groups dirty for the next draw. Copies choose their
 * route by whether each resource has an OpenGL name or keeps its bytes in staging memory. Calls
 * that fail a check either hand reportIgnored a reason or return quietly, before any data is
 * moved.
 */
#include "gpu/gl/device.h"

#include "gpu/gl/checking.h"

#include <cstring>

// The work: draws, clears, copies, updates, resolves and flushes. Calls that
// are ignored say why in the checking mode.

namespace {

// GL_POINTS is 0, so an undefined topology needs another value.
const GLenum noTopology = GL_INVALID_ENUM;

// Values outside the list, the undefined topology among them, give noTopology, which both draw
// calls test before they reach OpenGL.
GLenum glTopology(UINT topology) {
    switch (topology) {
    case D3D10_PRIMITIVE_TOPOLOGY_POINTLIST: return GL_POINTS;
    case D3D10_PRIMITIVE_TOPOLOGY_LINELIST: return GL_LINES;
    case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP: return GL_LINE_STRIP;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST: return GL_TRIANGLES;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3D10_PRIMITIVE_TOPOLOGY_LINELIST_ADJ: return GL_LINES_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ: return GL_LINE_STRIP_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ: return GL_TRIANGLES_ADJACENCY;
    case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ: return GL_TRIANGLE_STRIP_ADJACENCY;
    default: return noTopology;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Work

// Why a draw would draw nothing, for the checking mode; null when it draws.
const char* GLDevice::emptyDrawReason(GLenum mode) const {
    // The first failing test decides the message. Completeness is read from the applied state, not
    // from the pipeline, so this has to be called after applyState.
    if (!pipeline.stages[SHADER_STAGE_VERTEX].shader) return "no vertex shader is bound";
    if (!applied.framebufferComplete)
        return "the bound render targets and depth view make no complete target (none bound, or sizes differ)";
    if (mode == noTopology) return "no primitive topology is set";
    return nullptr;
}

void GLDevice::Draw(UINT vertexCount, UINT startVertex) {
    const GLenum mode = glTopology(pipeline.topology);
    // applyState comes first in the test, so pending state is applied even when the topology is
    // missing, and emptyDrawReason then looks at up-to-date results.
    if (!applyState() || mode == noTopology) return reportIgnored("Draw", emptyDrawReason(mode));
    // Drawing zero vertices is a valid request with no effect, so it is not reported as ignored.
    if (vertexCount == 0) return;
    glDrawArrays(mode, GLint(startVertex), GLsizei(vertexCount));
    debugCheckGL("Draw");
}

void GLDevice::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
    const GLenum mode = glTopology(pipeline.topology);
    if (!applyState() || mode == noTopology) return reportIgnored("DrawIndexed", emptyDrawReason(mode));
    if (indexCount == 0) return;
    // The offset computed below only has meaning inside a bound index buffer, so the draw must
    // stop here without one.
    if (!pipeline.indexBuffer) return reportIgnored("DrawIndexed", "no index buffer is bound");
    GLenum type;
    UINT size;
    if (pipeline.indexFormat == DXGI_FORMAT_R16_UINT)
        type = GL_UNSIGNED_SHORT, size = 2;
    else if (pipeline.indexFormat == DXGI_FORMAT_R32_UINT)
        type = GL_UNSIGNED_INT, size = 4;
    else
        return reportIgnored("DrawIndexed", "the index format is not R16_UINT or R32_UINT");
    // OpenGL takes the start as a byte offset, not as an index count. With an index offset of 64
    // and startIndex 10, 16-bit indices start at 64 + 10 * 2 = 84 and 32-bit ones at 64 + 10 * 4 =
    // 104. The operands are widened before the multiplication so that it is done in pointer width.
    // baseVertex is left out: OpenGL adds it to each index after fetching it, and it may be
    // negative.
    const uintptr_t offset = uintptr_t(pipeline.indexOffset) + uintptr_t(startIndex) * size;
    glDrawElementsBaseVertex(mode, GLsizei(indexCount), type, reinterpret_cast<const void*>(offset), baseVertex);
    debugCheckGL("DrawIndexed");
}

// Clears ignore the scissor test and the write masks, as in Direct3D; the
// groups they touch are re-applied by the next draw.
void GLDevice::ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) {
    if (!view || !color) return;
    makeCurrent();
    const GLRenderTargetView* target = static_cast<const GLRenderTargetView*>(view);
    bool complete = false;
    // A set holding just this view gives a framebuffer of its own to clear, so the view need not
    // be bound for drawing. It sits in slot 0, which is why the mask and clear calls below use
    // index 0.
    TargetSet views;
    views.colour[0] = target;
    GLuint framebuffer = framebufferFor(views, complete);
    if (!complete) return;
    setScissorTest(false);
    // 15 sets the four channel bits, red to alpha. OpenGL clears obey the colour mask and the
    // scissor test, so either one left over from a draw would limit the clear.
    setColorMask(0, 15);
    // Without these bits the next draw would keep the open mask and the disabled scissor test
    // instead of the pipeline's own settings.
    dirty |= DIRTY_BLEND | DIRTY_RASTERIZER;
    // OpenGL needs the clear call that matches the attachment's component type. The choice follows
    // the view's format, which may differ from that of the storage.
    switch (target->attachment.format->kind) {
    case FORMAT_KIND_UINT: {
        // Integer targets get the colour converted by truncation, without scaling: 3.7 is stored
        // as 3, and 1.0 as 1, not as the largest value.
        GLuint values[4] = {GLuint(color[0]), GLuint(color[1]), GLuint(color[2]), GLuint(color[3])};
        glClearNamedFramebufferuiv(framebuffer, GL_COLOR, 0, values);
        break;
    }
    case FORMAT_KIND_SINT: {
        GLint values[4] = {GLint(color[0]), GLint(color[1]), GLint(color[2]), GLint(color[3])};
        glClearNamedFramebufferiv(framebuffer, GL_COLOR, 0, values);
        break;
    }
    default: glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, color); break;
    }
    debugCheckGL("ClearRenderTargetView");
}

void GLDevice::ClearDepthStencilView(ID3D10DepthStencilView* view, UINT flags, FLOAT depth, UINT8 stencil) {
    if (!view || !(flags & (D3D10_CLEAR_DEPTH | D3D10_CLEAR_STENCIL))) return;
    makeCurrent();
    const GLDepthStencilView* target = static_cast<const GLDepthStencilView*>(view);
    bool complete = false;
    TargetSet views;
    views.depth = target;
    GLuint framebuffer = framebufferFor(views, complete);
    if (!complete) return;
    setScissorTest(false);
    dirty |= DIRTY_DEPTH_STENCIL | DIRTY_RASTERIZER;
    const bool clearDepth = flags & D3D10_CLEAR_DEPTH;
    // A stencil clear of a format without stencil is dropped. If stencil was all the caller asked
    // for, none of the branches below runs and the view keeps its contents.
    const bool clearStencil = (flags & D3D10_CLEAR_STENCIL) && target->attachment.format->hasStencil;
    // Depth and stencil clears obey the write masks too, so the masks of the parts being cleared
    // are opened first. DIRTY_DEPTH_STENCIL above makes the next draw restore them.
    if (clearDepth) setDepthMask(true);
    if (clearStencil) setStencilWriteMask(0xff);
    // Both parts are cleared in one call when both are wanted. The single-part calls leave the
    // other part as it was.
    if (clearDepth && clearStencil) {
        glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, depth, GLint(stencil));
    } else if (clearDepth) {
        glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &depth);
    } else if (clearStencil) {
        // The call reads a GLint through the pointer, so the 8-bit value needs a wider variable of
        // its own.
        GLint value = stencil;
        glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &value);
    }
    debugCheckGL("ClearDepthStencilView");
}

namespace {

// Whether two textures have the same layout for a raw copy: the same kind,
// levels, slices and samples, the same bytes per texel or block (and the same
// format where one side is depth), and sizes
// that match, where a block-compressed side counts 4 x 4 texels per texel of
// the other side.
bool copyCompatible(const GLTexture& a, const GLTexture& b) {
    const TextureShape &s = a.shape, &t = b.shape;
    if (s.dimension != t.dimension || s.mipLevels != t.mipLevels || s.arraySize != t.arraySize ||
        s.samples != t.samples || s.depth != t.depth)
        return false;
    // Formats may differ as long as the unit size agrees, since the bits are copied without
    // conversion: a texel of four 8-bit channels matches one of a single 32-bit channel.
    if (a.storage->bytes != b.storage->bytes) return false;
    // Depth data is copied only into the same depth format.
    if ((a.storage->kind == FORMAT_KIND_DEPTH || b.storage->kind == FORMAT_KIND_DEPTH) &&
        a.storage->internalFormat != b.storage->internalFormat)
        return false;
    if (a.storage->compressed == b.storage->compressed) return s.width == t.width && s.height == t.height;
    // One block lines up with one texel, and partial blocks at the edge count as whole ones. A
    // compressed 10 x 8 texture matches an uncompressed 3 x 2 one: (10 + 3) / 4 = 3 and (8 + 3) /
    // 4 = 2.
    const TextureShape& blocks = a.storage->compressed ? s : t;
    const TextureShape& texels = a.storage->compressed ? t : s;
    return (blocks.width + 3) / 4 == texels.width && (blocks.height + 3) / 4 == texels.height;
}

}  // namespace

void GLDevice::CopyResource(ID3D10Resource* destination, ID3D10Resource* source) {
    const char* op = "CopyResource";
    if (!destination || !source) return reportIgnored(op, "a resource is null");
    if (destination == source) return reportIgnored(op, "the source is the destination");
    makeCurrent();
    // The destination's type selects the path, and the source must then be of the same type.
    if (GLBuffer* to = glBufferOf(destination)) {
        GLBuffer* from = glBufferOf(source);
        if (!from) return reportIgnored(op, "a buffer is copied only from a buffer");
        if (from->desc.ByteWidth != to->desc.ByteWidth) return reportIgnored(op, "the buffers differ in size");
        if (to->desc.Usage == D3D10_USAGE_IMMUTABLE) return reportIgnored(op, "the destination is immutable");
        const GLsizeiptr size = to->desc.ByteWidth;
        // A buffer without an OpenGL name has its bytes in staging, which gives four routes.
        // Reading a named buffer back into memory makes the caller wait until earlier OpenGL
        // commands that write it have finished.
        if (to->name && from->name)
            glCopyNamedBufferSubData(from->name, to->name, 0, 0, size);
        else if (from->name)
            glGetNamedBufferSubData(from->name, 0, size, to->staging.data());
        else if (to->name)
            glNamedBufferSubData(to->name, 0, size, from->staging.data());
        else
            std::memcpy(to->staging.data(), from->staging.data(), size_t(size));
        debugCheckGL("CopyResource (buffer)");
        return;
    }
    GLTexture* to = glTextureOf(destination);
    GLTexture* from = glTextureOf(source);
    if (!to || !from) return reportIgnored(op, "a texture is copied only from a texture");
    if (to->shape.usage == D3D10_USAGE_IMMUTABLE) return reportIgnored(op, "the destination is immutable");
    if (!copyCompatible(*to, *from))
        return reportIgnored(op,
                             "the textures differ in kind, size, levels, slices, samples or bytes per texel or block");
    // copyCompatible has matched levels and slices, so the source's shape drives the loops for
    // both sides. Between compressed and uncompressed textures the sizes differ, and
    // glCopyImageSubData expects the region in the source's texels.
    const TextureShape& shape = from->shape;
    if (to->name && from->name) {
        // One call per level moves all of its slices. Level 1 of a 256 x 256 2D array with 6
        // slices is copied as a 128 x 128 x 6 region; a 3D texture keeps its own level depth.
        for (UINT level = 0; level < shape.mipLevels; ++level) {
            UINT width = shape.levelWidth(level), height = shape.levelHeight(level), depth = shape.levelDepth(level);
            if (shape.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D)
                height = shape.arraySize;  // a 1D array holds its slices as rows
            else if (shape.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE2D)
                depth = shape.arraySize;
            glCopyImageSubData(from->name, from->target, GLint(level), 0, 0, 0, to->name, to->target, GLint(level), 0,
                               0, 0, GLsizei(width), GLsizei(height), GLsizei(depth));
        }
    } else {
        // Subresources run through the levels of one slice before the next slice. With 4 levels,
        // subresource 6 is level 2 of slice 1.
        for (UINT i = 0; i < shape.subresourceCount(); ++i) {
            const UINT level = i % shape.mipLevels;
            if (from->name) {
                from->download(i, to->staging.data() + to->stagingOffset[i]);
            } else if (to->name) {
                // The null box stands for the whole subresource, and the pitches describe the
                // source's staging layout, because that is where the rows are read from.
                to->upload(i, nullptr, from->staging.data() + from->stagingOffset[i], from->rowPitch(level),
                           from->depthPitch(level));
            } else {
                // The source's pitch gives the byte count for both sides, which relies on
                // copyCompatible having required matching layouts. The size is widened before
                // multiplying to avoid 32-bit wrap.
                const size_t size = size_t(from->depthPitch(level)) * shape.levelDepth(level);
                std::memcpy(to->staging.data() + to->stagingOffset[i], from->staging.data() + from->stagingOffset[i],
                            size);
            }
        }
    }
    debugCheckGL("CopyResource");
}

void GLDevice::UpdateSubresource(ID3D10Resource* destination, UINT subresource, const D3D10_BOX* box, const void* data,
                                 UINT rowPitch, UINT depthPitch) {
    const char* op = "UpdateSubresource";
    if (!destination || !data) return reportIgnored(op, "no destination or no data");
    makeCurrent();
    if (GLBuffer* buffer = glBufferOf(destination)) {
        if (buffer->desc.Usage != D3D10_USAGE_DEFAULT)
            return reportIgnored(op, "only a default-usage buffer is updated");
        if (subresource != 0) return reportIgnored(op, "a buffer has subresource 0 only");
        // For a buffer only left and right of the box count, as byte positions with the end
        // excluded: left 16 and right 48 write 32 bytes. The row and depth pitches are not used.
        UINT begin = box ? box->left : 0, end = box ? box->right : buffer->desc.ByteWidth;
        if (begin >= end || end > buffer->desc.ByteWidth)
            return reportIgnored(op, "the box is empty or reaches past the buffer");
        glNamedBufferSubData(buffer->name, begin, end - begin, data);
        debugCheckGL("UpdateSubresource (buffer)");
        return;
    }
    GLTexture* texture = glTextureOf(destination);
    if (!texture) return reportIgnored(op, "the destination is no buffer or texture of this device");
    if (texture->shape.usage != D3D10_USAGE_DEFAULT)
        return reportIgnored(op, "only a default-usage resource is updated");
    if (texture->shape.samples > 1) return reportIgnored(op, "a multisampled texture is not updated");
    if (subresource >= texture->shape.subresourceCount()) return reportIgnored(op, "the subresource does not exist");
    // The limits are those of the addressed level, not of the whole texture. For a compressed
    // level 10 texels wide, a box from 4 to 10 passes because it ends at the edge, while 4 to 6 is
    // refused for cutting a block.
    if (box) {
        const UINT level = subresource % texture->shape.mipLevels;
        if (box->left >= box->right || box->top >= box->bottom || box->front >= box->back ||
            box->right > texture->shape.levelWidth(level) || box->bottom > texture->shape.levelHeight(level) ||
            box->back > texture->shape.levelDepth(level))
            return reportIgnored(op, "the box is empty or reaches past the subresource");
        // Whole blocks only; a partial block is allowed only at the level's edge.
        if (texture->storage->compressed &&
            (((box->left | box->top) & 3) || ((box->right & 3) && box->right != texture->shape.levelWidth(level)) ||
             ((box->bottom & 3) && box->bottom != texture->shape.levelHeight(level))))
            return reportIgnored(op, "the box of a compressed texture is not made of whole blocks");
    }
    texture->upload(subresource, box, data, rowPitch, depthPitch);
    debugCheckGL("UpdateSubresource");
}

void GLDevice::attachForBlit(GLuint framebuffer, GLTexture* texture, UINT subresource) {
    // With 3 levels, subresource 7 is level 7 % 3 = 1 of layer 7 / 3 = 2.
    const UINT level = subresource % texture->shape.mipLevels, layer = subresource / texture->shape.mipLevels;
    glNamedFramebufferTextureLayer(framebuffer, GL_COLOR_ATTACHMENT0, texture->name, GLint(level), GLint(layer));
}

void GLDevice::ResolveSubresource(ID3D10Resource* destination, UINT destinationSubresource, ID3D10Resource* source,
                                  UINT sourceSubresource, DXGI_FORMAT format) {
    const char* op = "ResolveSubresource";
    GLTexture* to = glTextureOf(destination);
    GLTexture* from = glTextureOf(source);
    if (!to || !from || !to->name || !from->name)
        return reportIgnored(op, "both resources must be textures in video memory");
    if (from->shape.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D || to->shape.dimension != from->shape.dimension ||
        from->shape.samples < 2 || to->shape.samples != 1)
        return reportIgnored(op, "a multisampled 2D texture resolves into a single-sampled one");
    if (sourceSubresource >= from->shape.subresourceCount() || destinationSubresource >= to->shape.subresourceCount())
        return reportIgnored(op, "a subresource does not exist");
    const FormatInfo* resolved = lookupFormat(format);
    // Only float-kind formats pass, so integer and depth formats are refused. The byte sizes of
    // the format and both storages must agree as well.
    if (!resolved || resolved->kind != FORMAT_KIND_FLOAT || resolved->bytes != from->storage->bytes ||
        to->storage->bytes != from->storage->bytes)
        return reportIgnored(op, "the format is not a resolvable format of both textures' size");
    const UINT level = destinationSubresource % to->shape.mipLevels;
    const GLint width = GLint(to->shape.levelWidth(level)), height = GLint(to->shape.levelHeight(level));
    // OpenGL resolves only between rectangles of equal size. The source's base size is used
    // because a multisampled texture has a single level.
    if (width != GLint(from->shape.width) || height != GLint(from->shape.height))
        return reportIgnored(op, "the destination level differs in size from the source");
    makeCurrent();
    attachForBlit(blitRead, from, sourceSubresource);
    attachForBlit(blitDraw, to, destinationSubresource);
    // A blit is clipped by the scissor test but ignores the colour mask, so only the rasterizer
    // group is disturbed.
    setScissorTest(false);
    dirty |= DIRTY_RASTERIZER;
    // Going from a multisampled to a single-sampled framebuffer, the blit itself combines the
    // samples of each pixel.
    glBlitNamedFramebuffer(blitRead, blitDraw, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    // Texture 0 detaches both sides. A texture left attached would keep its storage alive after
    // its deletion.
    glNamedFramebufferTextureLayer(blitRead, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    glNamedFramebufferTextureLayer(blitDraw, GL_COLOR_ATTACHMENT0, 0, 0, 0);
    debugCheckGL("ResolveSubresource");
}

void GLDevice::Flush() {
    // glFlush acts on the current context, so the device's own must be current. It submits the
    // queued commands without waiting for them to finish.
    makeCurrent();
    glFlush();
}
