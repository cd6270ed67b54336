#pragma once
// Buffers: vertex, index and constant buffers with immutable, default,
// dynamic and staging usages.
//
// Immutable buffers need their initial data. Default buffers are written
// with UpdateSubresource, dynamic ones by Map with WRITE_DISCARD (the old
// contents are orphaned, so the GPU may still read them) or
// WRITE_NO_OVERWRITE (written in place, without waiting: the caller promises
// not to touch bytes a pending draw reads). Staging buffers are system
// memory, filled by CopyResource and read or written by Map.

#include "gpu/resource.h"

#include <vector>

class ID3D10Buffer : public ID3D10Resource {
public:
    virtual void GetDesc(D3D10_BUFFER_DESC* desc) = 0;
    virtual HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void** data) = 0;
    virtual void Unmap() = 0;
};
