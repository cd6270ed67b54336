#pragma once
// The event query on an OpenGL fence.

#include "gpu/query.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"

class GLEventQuery final : public ID3D10Query, public GLDeviceChild {
public:
    GLEventQuery(GLDevice* device, const D3D10_QUERY_DESC& desc);
    ~GLEventQuery() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void Begin() override {}
    void End() override;
    HRESULT GetData(void* data, UINT dataSize, UINT getDataFlags) override;
    UINT GetDataSize() override { return sizeof(BOOL); }
    void GetDesc(D3D10_QUERY_DESC* out) override { *out = desc; }

private:
    const D3D10_QUERY_DESC desc;
    GLsync fence = nullptr;
};

HRESULT createGLQuery(GLDevice* device, const D3D10_QUERY_DESC* desc, ID3D10Query** query);
