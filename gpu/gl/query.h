#pragma once
// The event query on an OpenGL fence, and the creation of every query kind
// (the timer queries are in timestamp_query.h).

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

// Whether the GPU has passed `fence`: S_OK once it has, S_FALSE while it has
// not (flushing the commands first unless `getDataFlags` holds
// D3D10_ASYNC_GETDATA_DONOTFLUSH), E_FAIL when OpenGL cannot tell. The
// device's context must be current.
HRESULT pollGLFence(GLsync fence, UINT getDataFlags);

// The device's CreateQuery. `timerQueries` says whether the device can time
// its work (OpenGL gives its timestamp counter bits; none means no timer
// queries): without them a timestamp query is refused and a disjoint query
// always reports Disjoint.
HRESULT createGLQuery(GLDevice* device, const D3D10_QUERY_DESC* desc, ID3D10Query** query, bool timerQueries);
