#pragma once
// The timer queries: a timestamp on an OpenGL timestamp query
// (glQueryCounter), and the disjoint query that brackets timestamps, on a
// fence. OpenGL's timestamps count nanoseconds, so the disjoint query's
// frequency is always 1e9.

#include "gpu/query.h"
#include "gpu/gl/device_child.h"
#include "gpu/gl/gl_names.h"

class GLTimestampQuery final : public ID3D10Query, public GLDeviceChild {
public:
    GLTimestampQuery(GLDevice* device, const D3D10_QUERY_DESC& desc);
    ~GLTimestampQuery() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void Begin() override;
    void End() override;
    HRESULT GetData(void* data, UINT dataSize, UINT getDataFlags) override;
    UINT GetDataSize() override { return sizeof(UINT64); }
    void GetDesc(D3D10_QUERY_DESC* out) override { *out = desc; }

private:
    const D3D10_QUERY_DESC desc;
    GLuint query = 0;  // made at the first End
};

class GLTimestampDisjointQuery final : public ID3D10Query, public GLDeviceChild {
public:
    // Without timer queries every result is Disjoint.
    GLTimestampDisjointQuery(GLDevice* device, const D3D10_QUERY_DESC& desc, bool timerQueries);
    ~GLTimestampDisjointQuery() override;
    void GetDevice(ID3D10Device** out) override { getDevice(out); }
    void Begin() override;
    void End() override;
    HRESULT GetData(void* data, UINT dataSize, UINT getDataFlags) override;
    UINT GetDataSize() override { return sizeof(D3D10_QUERY_DATA_TIMESTAMP_DISJOINT); }
    void GetDesc(D3D10_QUERY_DESC* out) override { *out = desc; }

private:
    const D3D10_QUERY_DESC desc;
    const bool timerQueries;
    bool begun = false;
    GLsync fence = nullptr;  // set by End, dropped by Begin
    // Decided at the first GetData that finds the fence passed, and kept:
    // OpenGL's disjoint flag is cleared by reading it.
    bool decided = false;
    BOOL disjoint = FALSE;
};
