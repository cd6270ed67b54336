#pragma once
// Queries. GetData returns S_OK with the query's data once the GPU has done
// every command issued before its End, S_FALSE while it has not, and
// DXGI_ERROR_INVALID_CALL for a query never ended (or begun again and not yet
// ended); it flushes the commands unless D3D10_ASYNC_GETDATA_DONOTFLUSH is
// given, so that polling always ends. A data size other than GetDataSize()
// is refused with E_INVALIDARG (a null data pointer only polls).
//
//   - D3D10_QUERY_EVENT: End only; the data is a BOOL, TRUE.
//   - D3D10_QUERY_TIMESTAMP: End only; the data is a UINT64, the GPU's clock
//     when the commands before End were done. Only differences of two
//     timestamps mean anything, and only inside one disjoint query that
//     reports Disjoint FALSE.
//   - D3D10_QUERY_TIMESTAMP_DISJOINT: Begin and End around the timestamps;
//     the data is a D3D10_QUERY_DATA_TIMESTAMP_DISJOINT.
// A device that cannot time its work refuses to create timestamp queries,
// rather than returning figures that mean nothing.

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
