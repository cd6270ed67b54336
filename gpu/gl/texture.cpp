/*
 * Creates, fills, reads and maps Direct3D textures, kept as an OpenGL texture or, for staging
 * usage, as plain system memory. createGLTexture validates a copy of the description, builds the
 * interface object of its dimension around a GLTexture, gives that the storage format and calls
 * create. From then on a subresource number, slice * mipLevels + level, selects the level and
 * slice in upload, download and map. A name of 0 marks staging memory, and upload branches on it.
 * Data passes between Direct3D's pitched rows and tightly packed ones for OpenGL, with packed
 * depth-stencil words rearranged on the way.
 */
#include "gpu/gl/texture.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/gl.h"
#include "gpu/gl/device.h"

#include <cstring>
#include <new>

namespace {

// Halves the largest side until it is 1, rounding down: 256 x 64 gives 9 levels, and 5 x 3 gives 3
// (5, 2, 1). The smaller sides do not matter, since they reach 1 earlier and stay there.
UINT fullMipCount(UINT width, UINT height, UINT depth) {
    UINT largest = width > height ? width : height;
    if (depth > largest) largest = depth;
    UINT levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Copies rows x slices of rowBytes each from a pitched source into dst,
// packed tightly.
void packRows(const void* src, UINT srcRowPitch, UINT srcDepthPitch, UINT rowBytes, UINT rows, UINT slices,
              unsigned char* dst) {
    // Only rowBytes are read from each source row, so padding is skipped and the last row need not
    // have any. With rowBytes 12 and 4 rows, row 1 of slice 2 lands at (2 * 4 + 1) * 12 = 108. The
    // offsets are computed in size_t because slices times pitch can pass 32 bits.
    const unsigned char* in = static_cast<const unsigned char*>(src);
    for (UINT z = 0; z < slices; ++z)
        for (UINT y = 0; y < rows; ++y)
            std::memcpy(dst + (size_t(z) * rows + y) * rowBytes,
                        in + size_t(z) * srcDepthPitch + size_t(y) * srcRowPitch, rowBytes);
}

// Direct3D keeps the depth of D24_UNORM_S8_UINT in the low 24 bits and the
// stencil in the high 8; OpenGL's transfer type has them the other way round.
void swapDepthStencilWords(void* data, size_t bytes, bool toOpenGL) {
    // Stencil 0x80 with depth 0xFFFFFF is 0x80FFFFFF for Direct3D and 0xFFFFFF80 for OpenGL. Each
    // direction is a rotation by 8 bits that undoes the other, so no bit is lost. The data must be
    // aligned for 32-bit words.
    uint32_t* words = static_cast<uint32_t*>(data);
    for (size_t i = 0; i < bytes / 4; ++i)
        words[i] = toOpenGL ? (words[i] << 8) | (words[i] >> 24) : (words[i] >> 8) | (words[i] << 24);
}

// Holds the GLTexture by value, so the interface object and the texture share one lifetime and end
// with the last Release. The methods with the same signature in all three dimensions are here;
// GetDesc and Map differ and are left to the derived classes.
template <class Interface>
class TextureObject : public Interface {
public:
    TextureObject(GLDevice* device, const TextureShape& shape) : texture(device, shape) {}
    void GetDevice(ID3D10Device** out) override { texture.getDevice(out); }
    void GetType(D3D10_RESOURCE_DIMENSION* dimension) override { *dimension = texture.shape.dimension; }
    void Unmap(UINT subresource) override { texture.unmap(subresource); }
    GLTexture texture;
};

class Texture1D final : public TextureObject<ID3D10Texture1D> {
public:
    using TextureObject::TextureObject;
    void GetDesc(D3D10_TEXTURE1D_DESC* desc) override {
        const TextureShape& s = texture.shape;
        *desc = {s.width, s.mipLevels, s.arraySize, s.format, s.usage, s.bindFlags, s.cpuAccessFlags, s.miscFlags};
    }
    // The unnamed argument, the map flags, is ignored. A 1D subresource is a single row, so a bare
    // pointer is enough and no pitch is returned.
    HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT, void** data) override {
        return texture.map(subresource, mapType, data);
    }
};

class Texture2D final : public TextureObject<ID3D10Texture2D> {
public:
    using TextureObject::TextureObject;
    void GetDesc(D3D10_TEXTURE2D_DESC* desc) override {
        const TextureShape& s = texture.shape;
        *desc = {s.width, s.height,    s.mipLevels,      s.arraySize, s.format, {s.samples, s.quality},
                 s.usage, s.bindFlags, s.cpuAccessFlags, s.miscFlags};
    }
    HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT, D3D10_MAPPED_TEXTURE2D* mapped) override {
        // Checked here because texture.map sees only the local pointer. The caller's structure is
        // written only after the map has succeeded.
        if (!mapped) return E_INVALIDARG;
        void* data = nullptr;
        HRESULT hr = texture.map(subresource, mapType, &data);
        if (FAILED(hr)) return hr;
        mapped->pData = data;
        // The pitch depends on the level alone: with 3 mip levels, subresource 7 is level 1 of
        // slice 2, and 7 % 3 gives the 1.
        mapped->RowPitch = texture.rowPitch(subresource % texture.shape.mipLevels);
        return S_OK;
    }
};

class Texture3D final : public TextureObject<ID3D10Texture3D> {
public:
    using TextureObject::TextureObject;
    void GetDesc(D3D10_TEXTURE3D_DESC* desc) override {
        const TextureShape& s = texture.shape;
        *desc = {s.width, s.height,    s.depth,          s.mipLevels, s.format,
                 s.usage, s.bindFlags, s.cpuAccessFlags, s.miscFlags};
    }
    HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT, D3D10_MAPPED_TEXTURE3D* mapped) override {
        if (!mapped) return E_INVALIDARG;
        void* data = nullptr;
        HRESULT hr = texture.map(subresource, mapType, &data);
        if (FAILED(hr)) return hr;
        UINT level = subresource % texture.shape.mipLevels;
        mapped->pData = data;
        mapped->RowPitch = texture.rowPitch(level);
        // The distance between depth slices, which a caller needs to step through a 3D level.
        mapped->DepthPitch = texture.depthPitch(level);
        return S_OK;
    }
};

const char* creationName(D3D10_RESOURCE_DIMENSION dimension) {
    switch (dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D: return "CreateTexture1D";
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D: return "CreateTexture3D";
    default: return "CreateTexture2D";
    }
}

// The largest texture Direct3D 10 makes: 8192 texels a side (2048 for 3D
// textures) and 512 slices.
const UINT MAX_TEXTURE_SIZE = D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION;
const UINT MAX_TEXTURE_3D_SIZE = 2048;
const UINT MAX_TEXTURE_ARRAY_SIZE = 512;
const UINT CUBE_FACES = 6;

// The checks Direct3D makes of a texture description, one rule each.
HRESULT validate(GLDevice* device, TextureShape& s, const D3D10_SUBRESOURCE_DATA* initialData,
                 const FormatInfo*& storage) {
    // Besides its result this hands back two things: s.mipLevels with 0 replaced by the real
    // count, and storage, the format entry the texture will use. The order matters, since later
    // rules rely on what earlier ones have established.
    const char* op = creationName(s.dimension);
    const bool is1D = s.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D;
    const bool is3D = s.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D;
    const UINT maxSize = is3D ? MAX_TEXTURE_3D_SIZE : MAX_TEXTURE_SIZE;
    // A dimension the texture does not have must arrive as 1, not 0: a 1D texture comes with
    // height 1 and depth 1.
    if (s.width == 0 || s.height == 0 || s.depth == 0 || s.arraySize == 0)
        return refuse(op, "width, height, depth and array size must not be 0");
    if (s.width > maxSize || s.height > maxSize || s.depth > maxSize)
        return refuse(op, is3D ? "a side is longer than 2048" : "a side is longer than 8192");
    if (s.arraySize > MAX_TEXTURE_ARRAY_SIZE) return refuse(op, "more than 512 array slices");
    if (s.usage > D3D10_USAGE_STAGING) return refuse(op, "usage is not default, immutable, dynamic or staging");

    storage = lookupFormat(storageFormat(s.format, s.bindFlags));
    // A null entry has to stop here, because the rules below read the fields of storage.
    if (!storage || !storage->internalFormat) return refuse(op, "the format is unknown or has no texture storage");
    // A typeless depth-family format without the depth binding has no storage.
    if (s.format == DXGI_FORMAT_R24G8_TYPELESS && !(s.bindFlags & D3D10_BIND_DEPTH_STENCIL))
        return refuse(op, "R24G8_TYPELESS needs the depth-stencil binding");

    const UINT fullLevels = fullMipCount(s.width, s.height, s.depth);
    // Has to come before the initial-data loop, which uses mipLevels as its stride, and before
    // create, which allocates that many levels.
    if (s.mipLevels == 0) s.mipLevels = fullLevels;
    if (s.mipLevels > fullLevels) return refuse(op, "more mip levels than the size has");

    if (s.samples == 0) return refuse(op, "sample count 0");
    if (s.quality != 0) return refuse(op, "sample quality above 0 (only quality 0 exists)");
    if (s.samples > 1) {
        if (is1D || is3D) return refuse(op, "only 2D textures are multisampled");
        // A count of 0 has already become the full chain, so a multisampled texture larger than
        // one texel must ask for 1 level explicitly.
        if (s.mipLevels != 1) return refuse(op, "a multisampled texture has one mip level");
        if (initialData) return refuse(op, "a multisampled texture takes no initial data");
        if (s.usage != D3D10_USAGE_DEFAULT) return refuse(op, "a multisampled texture has default usage");
        if (storage->compressed) return refuse(op, "a compressed format is not multisampled");
        if (!device->supportsSampleCount(storage->internalFormat, s.samples))
            return refuse(op, "the sample count is not supported for the format");
    }
    if (s.miscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) {
        if (s.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE2D) return refuse(op, "only a 2D texture is a cube");
        // The array size counts faces, not cubes: 12 is two cubes, and 8 is refused.
        if (s.arraySize % CUBE_FACES != 0) return refuse(op, "a cube's array size is a multiple of 6");
        if (s.width != s.height) return refuse(op, "a cube's faces are square");
    }

    const UINT bind = s.bindFlags;
    if (bind &
        (D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER | D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_STREAM_OUTPUT))
        return refuse(op, "a texture is not bound as a vertex, index, constant or stream-output buffer");
    if ((bind & D3D10_BIND_RENDER_TARGET) && storage->compressed)
        return refuse(op, "a compressed format is not a render target");
    if ((bind & D3D10_BIND_RENDER_TARGET) && storage->kind == FORMAT_KIND_DEPTH)
        return refuse(op, "a depth format is not a render target");
    if ((bind & D3D10_BIND_DEPTH_STENCIL) && storage->kind != FORMAT_KIND_DEPTH)
        return refuse(op, "the depth-stencil binding needs a depth format");
    if ((bind & D3D10_BIND_DEPTH_STENCIL) && is3D) return refuse(op, "a 3D texture is not a depth-stencil target");
    // Staging is exempt because it may have no bind flags at all; without the exemption no depth
    // texture could be copied to memory the CPU reads.
    if (storage->kind == FORMAT_KIND_DEPTH && !(bind & D3D10_BIND_DEPTH_STENCIL) && s.usage != D3D10_USAGE_STAGING)
        return refuse(op, "a depth format needs the depth-stencil binding");

    switch (s.usage) {
    case D3D10_USAGE_DEFAULT:
        if (s.cpuAccessFlags) return refuse(op, "default usage allows no CPU access");
        break;
    case D3D10_USAGE_IMMUTABLE:
        if (!initialData) return refuse(op, "an immutable texture needs initial data");
        if (s.cpuAccessFlags) return refuse(op, "immutable usage allows no CPU access");
        if (bind & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_DEPTH_STENCIL))
            return refuse(op, "an immutable texture is not a render or depth target");
        break;
    case D3D10_USAGE_DYNAMIC:
        // Dynamic textures are not provided: nothing in the system writes one.
        return refuse(op, "dynamic textures are not provided");
    case D3D10_USAGE_STAGING:
        if (bind) return refuse(op, "a staging texture has no bind flags");
        if (!(s.cpuAccessFlags & (D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE)))
            return refuse(op, "a staging texture needs CPU read or write access");
        break;
    }

    if (initialData) {
        for (UINT slice = 0; slice < s.arraySize; ++slice)
            for (UINT level = 0; level < s.mipLevels; ++level) {
                // The entries run through the levels of one slice before the next slice: with 3
                // levels, level 1 of slice 2 is entry 7. The caller's array must have arraySize *
                // mipLevels entries.
                const D3D10_SUBRESOURCE_DATA& d = initialData[slice * s.mipLevels + level];
                if (!d.pSysMem) return refuse(op, "an initial-data entry has no pointer");
                // Pitches are checked only where upload uses them. It replaces the row pitch of a
                // 1D texture and the slice pitch of anything but a 3D one with tight values, so
                // callers may leave those at 0.
                UINT tightRow = formatRowPitch(*storage, s.levelWidth(level));
                if (!is1D && d.SysMemPitch < tightRow)
                    return refuse(op, "an initial-data row pitch is shorter than a row");
                if (is3D && d.SysMemSlicePitch < tightRow * formatRowCount(*storage, s.levelHeight(level)))
                    return refuse(op, "an initial-data slice pitch is shorter than a slice");
            }
    }
    return S_OK;
}

}  // namespace

// The storage format is not set here; createGLTexture assigns it before it calls create, which
// depends on it.
GLTexture::GLTexture(GLDevice* device, const TextureShape& textureShape) : GLDeviceChild(device), shape(textureShape) {}

GLTexture::~GLTexture() {
    // The device drops its record of the texture while the object and its name are still valid;
    // OpenGL may hand a deleted name out again. The name is 0 for staging memory and after a
    // failed creation.
    device()->forgetResource(this);
    if (name) glDeleteTextures(1, &name);
}

bool GLTexture::create(const D3D10_SUBRESOURCE_DATA* initialData) {
    if (shape.usage == D3D10_USAGE_STAGING) {
        size_t total = 0;
        for (UINT slice = 0; slice < shape.arraySize; ++slice)
            for (UINT level = 0; level < shape.mipLevels; ++level) {
                // Subresources lie one after another in subresource order, so the index into
                // stagingOffset is the subresource number. If the levels take 64, 16 and 4 bytes,
                // they start at 0, 64 and 80, and the next slice at 84.
                stagingOffset.push_back(total);
                total += size_t(depthPitch(level)) * shape.levelDepth(level);
            }
        try {
            // Zero-filled, so a map before any write reads zeros. The pointers map gives out lead
            // into this vector, so it must not be resized afterwards.
            staging.assign(total, 0);
        } catch (const std::bad_alloc&) {
            return false;  // more system memory than there is: a failure result
        }
        if (initialData)
            for (UINT i = 0; i < shape.subresourceCount(); ++i)
                upload(i, nullptr, initialData[i].pSysMem, initialData[i].SysMemPitch, initialData[i].SysMemSlicePitch);
        return true;
    }

    // Drops an error left by earlier calls, so that the check at the end judges only this
    // creation.
    takeGLError();
    const GLenum format = storage->internalFormat;
    switch (shape.dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        // An array target even for a single slice, so that upload and readLevel can always pass
        // the slice as the second coordinate.
        target = GL_TEXTURE_1D_ARRAY;
        glCreateTextures(target, 1, &name);
        glTextureStorage2D(name, shape.mipLevels, format, shape.width, shape.arraySize);
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D:
        target = GL_TEXTURE_3D;
        glCreateTextures(target, 1, &name);
        glTextureStorage3D(name, shape.mipLevels, format, shape.width, shape.height, shape.depth);
        break;
    default:
        if (shape.samples > 1) {
            target = GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
            glCreateTextures(target, 1, &name);
            glTextureStorage3DMultisample(name, shape.samples, format, shape.width, shape.height, shape.arraySize,
                                          GL_TRUE);
        } else {
            // Cube textures get this storage as well, each face being one layer: face 2 of the
            // second cube is layer 8.
            target = GL_TEXTURE_2D_ARRAY;
            glCreateTextures(target, 1, &name);
            glTextureStorage3D(name, shape.mipLevels, format, shape.width, shape.height, shape.arraySize);
        }
        break;
    }
    // Levels count from 0, so 4 levels give a maximum of 3. A multisampled texture has only level
    // 0 and skips this.
    if (shape.samples == 1) glTextureParameteri(name, GL_TEXTURE_MAX_LEVEL, GLint(shape.mipLevels - 1));
    if (initialData)
        for (UINT i = 0; i < shape.subresourceCount(); ++i)
            upload(i, nullptr, initialData[i].pSysMem, initialData[i].SysMemPitch, initialData[i].SysMemSlicePitch);
    // Covers the allocation and the initial uploads together. The name is reset to 0 so that the
    // destructor does not delete it a second time.
    if (takeGLError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        name = 0;
        return false;
    }
    return true;
}

void GLTexture::upload(UINT subresource, const D3D10_BOX* box, const void* data, UINT srcRowPitch, UINT srcDepthPitch) {
    const UINT level = subresource % shape.mipLevels;
    const UINT slice = subresource / shape.mipLevels;
    UINT x = 0, y = 0, z = 0;
    UINT w = shape.levelWidth(level), h = shape.levelHeight(level), d = shape.levelDepth(level);
    // The right, bottom and back edges are exclusive: left 4 and right 12 make a width of 8. The
    // box is not checked here, so the caller must keep it inside the level and, for a compressed
    // format, on block boundaries.
    if (box) {
        x = box->left, y = box->top, z = box->front;
        w = box->right - box->left, h = box->bottom - box->top, d = box->back - box->front;
    }
    const UINT rowBytes = formatRowPitch(*storage, w);
    const UINT rows = formatRowCount(*storage, h);
    // One row needs no row pitch and one slice no slice pitch, so whatever the caller gave for
    // them is replaced by the tight size.
    if (shape.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D) srcRowPitch = rowBytes;
    if (shape.dimension != D3D10_RESOURCE_DIMENSION_TEXTURE3D) srcDepthPitch = rowBytes * rows;

    if (!name) {
        // Staging memory: write the rows in place at its own pitches.
        unsigned char* base = staging.data() + stagingOffset[subresource];
        const UINT dstRow = rowPitch(level), dstDepth = depthPitch(level);
        // The box origin is turned into bytes and rows with the same helpers as its size, so
        // compressed formats count in blocks. With 4-byte texels an x of 3 starts 12 bytes into
        // the row; with 4 x 4 blocks a y of 8 skips 2 stored rows.
        const UINT xBytes = formatRowPitch(*storage, x), yRows = formatRowCount(*storage, y);
        const unsigned char* in = static_cast<const unsigned char*>(data);
        for (UINT k = 0; k < d; ++k)
            for (UINT r = 0; r < rows; ++r)
                std::memcpy(base + size_t(z + k) * dstDepth + size_t(yRows + r) * dstRow + xBytes,
                            in + size_t(k) * srcDepthPitch + size_t(r) * srcRowPitch, rowBytes);
        return;
    }

    // A tight copy lets OpenGL read any source pitch. The calls below still follow the context's
    // unpack state: rows of 5 bytes, for example, need an unpack alignment of 1, and a bound
    // unpack buffer would turn the pointer into an offset.
    std::vector<unsigned char> packed(size_t(rowBytes) * rows * d);
    packRows(data, srcRowPitch, srcDepthPitch, rowBytes, rows, d, packed.data());
    // Done on the copy, since the caller's data is const. Staging memory returned earlier and
    // keeps Direct3D's order, which is what map must show.
    if (storage->uploadType == GL_UNSIGNED_INT_24_8) swapDepthStencilWords(packed.data(), packed.size(), true);
    const GLsizei size = GLsizei(packed.size());
    switch (shape.dimension) {
    // The slice takes the place of y, with a height of 1, because a 1D array stores its slices as
    // rows.
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D:
        if (storage->compressed)
            glCompressedTextureSubImage2D(name, level, x, slice, w, 1, storage->internalFormat, size, packed.data());
        else
            glTextureSubImage2D(name, level, x, slice, w, 1, storage->uploadFormat, storage->uploadType, packed.data());
        break;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D:
        if (storage->compressed)
            glCompressedTextureSubImage3D(name, level, x, y, z, w, h, d, storage->internalFormat, size, packed.data());
        else
            glTextureSubImage3D(name, level, x, y, z, w, h, d, storage->uploadFormat, storage->uploadType,
                                packed.data());
        break;
    // The slice is the z offset and one layer is written. A 2D level has depth 1, so packed holds
    // exactly that layer.
    default:
        if (storage->compressed)
            glCompressedTextureSubImage3D(name, level, x, y, slice, w, h, 1, storage->internalFormat, size,
                                          packed.data());
        else
            glTextureSubImage3D(name, level, x, y, slice, w, h, 1, storage->uploadFormat, storage->uploadType,
                                packed.data());
        break;
    }
}

void GLTexture::download(UINT subresource, void* out) const {
    // Needs an OpenGL texture, not staging memory. The buffer must have room for depthPitch *
    // levelDepth bytes of the level, the amount the word swap then rewrites in Direct3D's order.
    readLevel(subresource, out);
    if (storage->uploadType == GL_UNSIGNED_INT_24_8)
        swapDepthStencilWords(
            out, size_t(depthPitch(subresource % shape.mipLevels)) * shape.levelDepth(subresource % shape.mipLevels),
            false);
}

void GLTexture::readLevel(UINT subresource, void* out) const {
    // Reads the whole subresource and leaves depth-stencil words in OpenGL's order; download turns
    // them round. The texture must be single-sampled, since OpenGL does not read multisampled ones
    // this way.
    const UINT level = subresource % shape.mipLevels;
    const UINT slice = subresource / shape.mipLevels;
    const UINT w = shape.levelWidth(level), h = shape.levelHeight(level), d = shape.levelDepth(level);
    const GLsizei size = GLsizei(size_t(depthPitch(level)) * d);
    UINT firstLayer = slice, layers = 1;
    // A 3D texture has one subresource per level, so slice is 0 and all depth layers are read at
    // once: a depth of 16 gives 4 layers at level 2.
    if (shape.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE3D) firstLayer = 0, layers = d;
    if (shape.dimension == D3D10_RESOURCE_DIMENSION_TEXTURE1D) {
        // A 1D array holds its slices as rows.
        if (storage->compressed)
            glGetCompressedTextureSubImage(name, level, 0, slice, 0, w, 1, 1, size, out);
        else
            glGetTextureSubImage(name, level, 0, slice, 0, w, 1, 1, storage->uploadFormat, storage->uploadType, size,
                                 out);
        return;
    }
    if (storage->compressed) {
        // A whole level reaches the edges, so partial blocks are allowed.
        glGetCompressedTextureSubImage(name, level, 0, 0, firstLayer, w, h, layers, size, out);
    } else {
        glGetTextureSubImage(name, level, 0, 0, firstLayer, w, h, layers, storage->uploadFormat, storage->uploadType,
                             size, out);
    }
}

HRESULT GLTexture::map(UINT subresource, D3D10_MAP mapType, void** data) {
    if (!data || subresource >= shape.subresourceCount()) return E_INVALIDARG;
    *data = nullptr;
    // One subresource can be mapped at a time; a second map fails until unmap has set
    // mappedSubresource back to -1. Textures of other usages have no system memory to point at.
    if (shape.usage != D3D10_USAGE_STAGING || mappedSubresource >= 0) return E_INVALIDARG;
    if (!stagingMapAllowed(mapType, shape.cpuAccessFlags)) return E_INVALIDARG;
    mappedSubresource = int(subresource);
    *data = staging.data() + stagingOffset[subresource];
    return S_OK;
}

void GLTexture::unmap(UINT subresource) {
    // An unmap of a subresource that is not the mapped one is ignored, so it cannot end another
    // mapping.
    if (int(subresource) == mappedSubresource) mappedSubresource = -1;
}

HRESULT createGLTexture(GLDevice* device, const TextureShape& description, const D3D10_SUBRESOURCE_DATA* initialData,
                        ID3D10Resource** out) {
    // Cleared before any check, so each failure leaves the caller with a null pointer.
    if (out) *out = nullptr;
    // validate fills in the mip count on this copy, and the object keeps the copy, so GetDesc
    // reports the real number of levels even when 0 was asked for.
    TextureShape shape = description;
    const FormatInfo* storage = nullptr;
    HRESULT hr = validate(device, shape, initialData, storage);
    if (FAILED(hr)) return hr;
    if (!out) return S_FALSE;  // a check of the description only

    // Both pointers lead to the same allocation: object carries the reference given to the caller,
    // and texture is the GLTexture inside it.
    ID3D10Resource* object = nullptr;
    GLTexture* texture = nullptr;
    switch (shape.dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D: {
        auto* t = new Texture1D(device, shape);
        object = t, texture = &t->texture;
        break;
    }
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D: {
        auto* t = new Texture3D(device, shape);
        object = t, texture = &t->texture;
        break;
    }
    default: {
        auto* t = new Texture2D(device, shape);
        object = t, texture = &t->texture;
        break;
    }
    }
    // Has to precede create, which takes the internal format from it and, through upload, the row
    // sizes.
    texture->storage = storage;
    if (!texture->create(initialData)) {
        // Drops the only reference, which destroys the GLTexture as well. The texture pointer is
        // invalid from here on.
        object->Release();
        return E_FAIL;
    }
    *out = object;
    return S_OK;
}

// Finds the GLTexture inside a resource, or null for a null resource and for one that is not a
// texture, such as a buffer. The result belongs to the resource and lives no longer than it does.
GLTexture* glTextureOf(ID3D10Resource* resource) {
    if (!resource) return nullptr;
    D3D10_RESOURCE_DIMENSION dimension;
    // The reported dimension alone chooses the cast, so the resource must be one that
    // createGLTexture made.
    resource->GetType(&dimension);
    switch (dimension) {
    case D3D10_RESOURCE_DIMENSION_TEXTURE1D: return &static_cast<Texture1D*>(resource)->texture;
    case D3D10_RESOURCE_DIMENSION_TEXTURE2D: return &static_cast<Texture2D*>(resource)->texture;
    case D3D10_RESOURCE_DIMENSION_TEXTURE3D: return &static_cast<Texture3D*>(resource)->texture;
    default: return nullptr;
    }
}
