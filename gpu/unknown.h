#pragma once
// Reference counting shared by every object of the graphics layer.
// An object starts with one reference, owned by whoever created it;
// AddRef takes another, Release drops one and deletes the object at zero.

#include "host/win_types.h"

// Result codes of the graphics layer (HRESULT values as the system expects them).
enum : HRESULT {
    S_OK = 0,
    S_FALSE = 1,
    E_FAIL = (HRESULT)0x80004005u,
    E_INVALIDARG = (HRESULT)0x80070057u,
    E_OUTOFMEMORY = (HRESULT)0x8007000Eu,
    E_NOTIMPL = (HRESULT)0x80004001u,
};

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

class IUnknown {
public:
    virtual UINT AddRef() { return ++refCount; }
    virtual UINT Release() {
        UINT left = --refCount;
        if (left == 0) delete this;
        return left;
    }

protected:
    IUnknown() = default;
    virtual ~IUnknown() = default;
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;

private:
    UINT refCount = 1;
};
