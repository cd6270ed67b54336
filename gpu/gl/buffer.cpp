/*
 * Creates, maps and destroys buffers, which come in two kinds. A staging buffer is plain memory in
 * a vector and has no OpenGL name; the other usages own an OpenGL buffer with immutable storage.
 * createGLBuffer checks the description, constructs the object and then calls create to allocate,
 * so later code can rely on the usage and access flags agreeing. Map and Unmap are paired through
 * the mapped flag, and on the OpenGL path they make the device's context current first.
 */
#include "gpu/gl/buffer.h"

#include "gpu/gl/checking.h"
#include "gpu/gl/device.h"
#include "gpu/gl/gl.h"

#include <cstring>
#include <new>

namespace {

// Constant buffers are read in 16-byte registers, at most 4096 of them.
const UINT CONSTANT_REGISTER_BYTES = 16;
const UINT MAX_CONSTANT_BUFFER_BYTES = 4096 * CONSTANT_REGISTER_BYTES;

}  // namespace

GLBuffer::GLBuffer(GLDevice* device, const D3D10_BUFFER_DESC& description) : GLDeviceChild(device), desc(description) {}

GLBuffer::~GLBuffer() {
    // The device is told before the name is deleted. OpenGL may hand a deleted name out again, and
    // a cache that still held it could take a new buffer for this one.
    device()->forgetResource(this);
    // A staging buffer can be mapped as well, but its name is 0 and there is nothing to unmap.
    if (mapped && name) glUnmapNamedBuffer(name);
    if (name) glDeleteBuffers(1, &name);
}

// Allocates the storage and copies the initial data, if there is any. The OpenGL path needs a
// current context, which GLDevice::CreateBuffer provides. On false the object holds no storage and
// can simply be released.
bool GLBuffer::create(const void* initialData) {
    if (desc.Usage == D3D10_USAGE_STAGING) {
        try {
            staging.assign(desc.ByteWidth, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (initialData) std::memcpy(staging.data(), initialData, desc.ByteWidth);
        return true;
    }
    // Clears any older error, so that the check after the allocation speaks only for the calls in
    // between.
    takeGLError();
    glCreateBuffers(1, &name);
    // Immutable usage keeps flags at 0, which bars later updates and maps from the CPU. Default
    // usage may be updated through OpenGL but not mapped; dynamic usage allows both.
    GLbitfield flags = 0;
    if (desc.Usage == D3D10_USAGE_DEFAULT) flags = GL_DYNAMIC_STORAGE_BIT;
    if (desc.Usage == D3D10_USAGE_DYNAMIC) flags = GL_MAP_WRITE_BIT | GL_DYNAMIC_STORAGE_BIT;
    glNamedBufferStorage(name, desc.ByteWidth, initialData, flags);
    if (takeGLError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &name);
        name = 0;
        return false;
    }
    return true;
}

HRESULT GLBuffer::Map(D3D10_MAP mapType, UINT /*mapFlags*/, void** data) {
    if (!data) return E_INVALIDARG;
    *data = nullptr;
    // A second Map without an Unmap is refused; *data is already null by then, so the caller is
    // not left with an old pointer.
    if (mapped) return E_INVALIDARG;
    if (desc.Usage == D3D10_USAGE_STAGING) {
        if (!stagingMapAllowed(mapType, desc.CPUAccessFlags)) return E_INVALIDARG;
        mapped = true;
        *data = staging.data();
        return S_OK;
    }
    if (desc.Usage != D3D10_USAGE_DYNAMIC) return E_INVALIDARG;
    device()->makeCurrent();
    GLbitfield access = GL_MAP_WRITE_BIT;
    // Discard lets the driver supply fresh memory while pending draws go on reading the old
    // contents. No-overwrite skips synchronisation altogether, so the caller must leave alone the
    // bytes that earlier draws still use. Other map types are refused for dynamic buffers.
    if (mapType == D3D10_MAP_WRITE_DISCARD)
        access |= GL_MAP_INVALIDATE_BUFFER_BIT;
    else if (mapType == D3D10_MAP_WRITE_NO_OVERWRITE)
        access |= GL_MAP_UNSYNCHRONIZED_BIT;
    else
        return E_INVALIDARG;
    void* pointer = glMapNamedBufferRange(name, 0, desc.ByteWidth, access);
    if (!pointer) {
        takeGLError();
        return E_OUTOFMEMORY;
    }
    // Set only once the pointer is known to be good, so a failed Map can be tried again.
    mapped = true;
    *data = pointer;
    return S_OK;
}

void GLBuffer::Unmap() {
    if (!mapped) return;
    mapped = false;
    // Staging memory needs no OpenGL call: the pointer given out was the vector's own data.
    if (!name) return;
    device()->makeCurrent();
    glUnmapNamedBuffer(name);
}

HRESULT createGLBuffer(GLDevice* device, const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                       ID3D10Buffer** out) {
    const char* op = "CreateBuffer";
    if (out) *out = nullptr;
    if (!desc) return refuse(op, "no description");
    if (desc->ByteWidth == 0) return refuse(op, "ByteWidth is 0");
    // Relies on staging having the highest value in the usage enumeration.
    if (desc->Usage > D3D10_USAGE_STAGING) return refuse(op, "usage is not default, immutable, dynamic or staging");
    const UINT bind = desc->BindFlags;
    if (bind & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_DEPTH_STENCIL))
        return refuse(op, "a buffer is not bound as a render or depth target");
    // A constant buffer is bound on its own, in whole 16-byte registers.
    if ((bind & D3D10_BIND_CONSTANT_BUFFER) && bind != D3D10_BIND_CONSTANT_BUFFER)
        return refuse(op, "a constant buffer has no other binding");
    // For example, 100 bytes leave a remainder of 4 and are refused, while 112 bytes make 7 whole
    // registers.
    if ((bind & D3D10_BIND_CONSTANT_BUFFER) && desc->ByteWidth % CONSTANT_REGISTER_BYTES != 0)
        return refuse(op, "a constant buffer's size is a multiple of 16");
    if ((bind & D3D10_BIND_CONSTANT_BUFFER) && desc->ByteWidth > MAX_CONSTANT_BUFFER_BYTES)
        return refuse(op, "a constant buffer holds at most 65536 bytes");
    if (initialData && !initialData->pSysMem) return refuse(op, "the initial data has no pointer");
    switch (desc->Usage) {
    case D3D10_USAGE_DEFAULT:
        if (desc->CPUAccessFlags) return refuse(op, "default usage allows no CPU access");
        break;
    case D3D10_USAGE_IMMUTABLE:
        if (!initialData) return refuse(op, "an immutable buffer needs initial data");
        if (desc->CPUAccessFlags) return refuse(op, "immutable usage allows no CPU access");
        break;
    case D3D10_USAGE_DYNAMIC:
        if (desc->CPUAccessFlags != D3D10_CPU_ACCESS_WRITE)
            return refuse(op, "a dynamic buffer has CPU write access only");
        break;
    case D3D10_USAGE_STAGING:
        if (bind) return refuse(op, "a staging buffer has no bind flags");
        if (!(desc->CPUAccessFlags & (D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE)))
            return refuse(op, "a staging buffer needs CPU read or write access");
        break;
    }
    // A null out pointer asks only whether the description is valid: S_FALSE means that it passed,
    // and nothing is created.
    if (!out) return S_FALSE;
    auto* buffer = new GLBuffer(device, *desc);
    if (!buffer->create(initialData ? initialData->pSysMem : nullptr)) {
        buffer->Release();
        return E_OUTOFMEMORY;
    }
    *out = buffer;
    return S_OK;
}

// GetType is asked first because the casts down are unchecked. They are valid only if each
// resource reporting the buffer dimension really is a GLBuffer.
GLBuffer* glBufferOf(ID3D10Resource* resource) {
    if (!resource) return nullptr;
    D3D10_RESOURCE_DIMENSION dimension;
    resource->GetType(&dimension);
    return dimension == D3D10_RESOURCE_DIMENSION_BUFFER ? static_cast<GLBuffer*>(static_cast<ID3D10Buffer*>(resource))
                                                        : nullptr;
}
