#pragma once
// How each DXGI format is held in OpenGL: the sized internal format, the
// pixel transfer format and type for uploads and readbacks, the size of a
// texel (or of a 4 x 4 block), and what kind of data a shader reads from it.
//
// Typeless formats are stored as a typed member of their family and read
// through texture views of another member; a typeless format in a resource
// bound as depth-stencil is stored as the matching depth format.
//
// lookupFormat returns null for a format the layer does not provide.

#include "gpu/d3d10_types.h"
#include "gpu/gl/gl_names.h"

enum FormatKind : uint8_t {
    FORMAT_KIND_FLOAT,  // unorm, snorm, float: read as float
    FORMAT_KIND_UINT,
    FORMAT_KIND_SINT,
    FORMAT_KIND_DEPTH,  // depth, or depth and stencil
};

struct FormatInfo {
    DXGI_FORMAT format;
    GLenum internalFormat;  // 0 for a format without a storage of its own
    GLenum uploadFormat;    // pixel transfer format (0 for compressed)
    GLenum uploadType;
    uint8_t bytes;  // per texel, or per 4 x 4 block when compressed
    bool compressed;
    FormatKind kind;
    bool hasStencil;
};

const FormatInfo* lookupFormat(UINT format);

// The format a typeless or depth format is stored with, given the resource's
// bind flags: R24G8_TYPELESS with BIND_DEPTH_STENCIL is D24_UNORM_S8_UINT, and
// so on. Other formats are returned unchanged.
UINT storageFormat(UINT format, UINT bindFlags);

// Row pitch, row count and size of one level of w x h texels, packed tightly
// (rows of blocks for compressed formats).
UINT formatRowPitch(const FormatInfo& info, UINT width);
UINT formatRowCount(const FormatInfo& info, UINT height);
