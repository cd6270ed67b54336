/*
 * Declares a buffer that lives either in an OpenGL object or, for staging usage, in ordinary
 * memory; createGLBuffer is the way to get a usable one.
 */
#pragma once
// The OpenGL side of buffers.

#include "gpu/buffer.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"

#include <vector>

class GLBuffer final : public ID3D10Buffer, public GLDeviceChild {
public:
    GLBuffer(GLDevice* device, const D3D10_BUFFER_DESC& desc);
    ~GLBuffer() override;

    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void GetType(D3D10_RESOURCE_DIMENSION* dimension) override { *dimension = D3D10_RESOURCE_DIMENSION_BUFFER; }
    void GetDesc(D3D10_BUFFER_DESC* out) override { *out = desc; }
    HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void** data) override;
    void Unmap() override;

    // Fixed for the buffer's lifetime: create and Map choose their path by its Usage.
    const D3D10_BUFFER_DESC desc;
    GLuint name = 0;                     // 0 for staging buffers
    std::vector<unsigned char> staging;  // staging buffers only

private:
    // The constructor allocates nothing, so the factory needs access to create to finish the
    // object.
    friend HRESULT createGLBuffer(GLDevice*, const D3D10_BUFFER_DESC*, const D3D10_SUBRESOURCE_DATA*, ID3D10Buffer**);
    bool create(const void* initialData);
    bool mapped = false;
};

HRESULT createGLBuffer(GLDevice* device, const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                       ID3D10Buffer** buffer);

// The OpenGL buffer behind a resource, or null for textures and null.
GLBuffer* glBufferOf(ID3D10Resource* resource);
