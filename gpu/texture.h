#pragma once
// Textures: 1D, 2D (arrays, cube maps, multisampled) and 3D resources.
//
// Created by the device from a description (CreateTexture1D/2D/3D), which is
// checked once at creation. Row 0 of every subresource is the top row.
//
// Staging textures are system memory, filled by CopyResource from a device texture and read (or written) through Map,
// with rows packed at the pitch Map reports. Map of a staging texture never waits: the copy that filled it already did.

#include "gpu/resource.h"

#include <vector>

// The largest 1D and 2D texture every Direct3D 10 device makes, and no
// device makes larger, in texels a side.
enum : UINT { D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION = 8192 };

class ID3D10Texture1D : public ID3D10Resource {
public:
    virtual void GetDesc(D3D10_TEXTURE1D_DESC* desc) = 0;
    virtual HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, void** data) = 0;
    virtual void Unmap(UINT subresource) = 0;
};

class ID3D10Texture2D : public ID3D10Resource {
public:
    virtual void GetDesc(D3D10_TEXTURE2D_DESC* desc) = 0;
    virtual HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, D3D10_MAPPED_TEXTURE2D* mapped) = 0;
    virtual void Unmap(UINT subresource) = 0;
};

class ID3D10Texture3D : public ID3D10Resource {
public:
    virtual void GetDesc(D3D10_TEXTURE3D_DESC* desc) = 0;
    virtual HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, D3D10_MAPPED_TEXTURE3D* mapped) = 0;
    virtual void Unmap(UINT subresource) = 0;
};
