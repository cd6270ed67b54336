#pragma once
// Queries: the event query, which tells when the GPU has finished every
// command issued before its End. GetData returns S_OK with TRUE once that has
// happened, S_FALSE while it has not, and flushes the commands unless
// D3D10_ASYNC_GETDATA_DONOTFLUSH is given, so that polling always ends.

#include "gpu/resource.h"

class ID3D10Asynchronous : public ID3D10DeviceChild {
public:
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual HRESULT GetData(void* data, UINT dataSize, UINT getDataFlags) = 0;
    virtual UINT GetDataSize() = 0;
};

class ID3D10Query : public ID3D10Asynchronous {
public:
    virtual void GetDesc(D3D10_QUERY_DESC* desc) = 0;
};
