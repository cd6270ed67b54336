#pragma once
// The OpenGL side of textures: the normalised description, the storage and
// the staging memory.
//
// The OpenGL storage is immutable: 1D textures are held as 1D arrays, 2D
// textures as 2D arrays (multisampled ones as multisample arrays), 3D
// textures as 3D textures; every view is an OpenGL texture view onto that
// storage. Staging textures have no OpenGL storage.

#include "gpu/texture.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"
#include "gpu/gl/formats.h"

#include <vector>

// The common description of the three kinds, normalised (MipLevels 0 made
// the full count, Height and Depth 1 where the kind has none).
struct TextureShape {
    D3D10_RESOURCE_DIMENSION dimension = D3D10_RESOURCE_DIMENSION_TEXTURE2D;
    UINT width = 1, height = 1, depth = 1;
    UINT mipLevels = 1, arraySize = 1;
    UINT format = 0;  // as described (may be typeless)
    UINT samples = 1, quality = 0;
    UINT usage = 0, bindFlags = 0, cpuAccessFlags = 0, miscFlags = 0;

    UINT levelWidth(UINT level) const { return width >> level ? width >> level : 1; }
    UINT levelHeight(UINT level) const { return height >> level ? height >> level : 1; }
    UINT levelDepth(UINT level) const { return depth >> level ? depth >> level : 1; }
    UINT subresourceCount() const { return mipLevels * arraySize; }
};

// The OpenGL side of a texture, shared by the three kinds.
class GLTexture : public GLDeviceChild {
public:
    GLTexture(GLDevice* device, const TextureShape& shape);
    ~GLTexture() override;

    // Creates the storage and uploads the initial data (one entry per
    // subresource, level-major within each slice); false, with nothing left
    // behind, when OpenGL refuses.
    bool create(const D3D10_SUBRESOURCE_DATA* initialData);

    const TextureShape shape;
    const FormatInfo* storage = nullptr;  // format of the OpenGL storage
    GLuint name = 0;                      // 0 for staging textures
    GLenum target = 0;

    // Staging memory: subresource i at stagingOffset[i], rows tightly packed.
    std::vector<unsigned char> staging;
    std::vector<size_t> stagingOffset;
    UINT rowPitch(UINT level) const { return formatRowPitch(*storage, shape.levelWidth(level)); }
    UINT depthPitch(UINT level) const { return rowPitch(level) * formatRowCount(*storage, shape.levelHeight(level)); }

    // Writes one subresource (or the box of it) from memory with the given
    // pitches; used for initial data and UpdateSubresource.
    void upload(UINT subresource, const D3D10_BOX* box, const void* data, UINT rowPitch, UINT depthPitch);
    // Reads one whole subresource of a device texture into staging memory
    // at the tight pitches.
    void download(UINT subresource, void* out) const;

    HRESULT map(UINT subresource, D3D10_MAP mapType, void** data);
    void unmap(UINT subresource);

private:
    void readLevel(UINT subresource, void* out) const;
    int mappedSubresource = -1;
};

// Checks a description and creates the texture; the HRESULT says why it
// could not (E_INVALIDARG for a description Direct3D would refuse).
HRESULT createGLTexture(GLDevice* device, const TextureShape& shape, const D3D10_SUBRESOURCE_DATA* initialData,
                        ID3D10Resource** texture);

// The OpenGL texture behind a resource, or null for buffers and null.
GLTexture* glTextureOf(ID3D10Resource* resource);
