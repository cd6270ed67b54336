/*
 * Injects failures and watches dynamic buffers on the way to the real device. The creation calls
 * either use up a pending failure, returning E_FAIL and a null object, or ask the real device and
 * in some cases wrap what it returns. A wrapped buffer notes its maps in the device's own list,
 * and is swapped for the real one when bound as a vertex buffer.
 */
#include "tests/renderer/drawing/faulty_device.h"

namespace {

// An event query that never completes and says the device is gone.
class LostQuery final : public ID3D10Query {
public:
    // Takes over the reference the real device handed out, and the destructor gives it back.
    explicit LostQuery(ID3D10Query* wrapped) : inner(wrapped) {}
    ~LostQuery() override { inner->Release(); }
    void GetDevice(ID3D10Device** device) override { inner->GetDevice(device); }
    void Begin() override { inner->Begin(); }
    void End() override { inner->End(); }
    // A failure and not S_FALSE, which would mean "not ready yet". A caller polling for completion
    // has to treat the two differently. The output buffer is left untouched.
    HRESULT GetData(void*, UINT, UINT) override {
        ++polls;
        return E_FAIL;
    }
    UINT GetDataSize() override { return inner->GetDataSize(); }
    void GetDesc(D3D10_QUERY_DESC* desc) override { inner->GetDesc(desc); }

    int polls = 0;

private:
    ID3D10Query* const inner;
};

// A dynamic buffer that notes the type of each of its maps.
class LoggedBuffer final : public ID3D10Buffer {
public:
    // The log belongs to the device and is held by reference, so the device must outlive its
    // buffers for as long as they are mapped.
    LoggedBuffer(ID3D10Buffer* wrapped, std::vector<UINT>& mapLog) : inner(wrapped), log(mapLog) {}
    ~LoggedBuffer() override { inner->Release(); }
    void GetDevice(ID3D10Device** device) override { inner->GetDevice(device); }
    void GetType(D3D10_RESOURCE_DIMENSION* dimension) override { inner->GetType(dimension); }
    void GetDesc(D3D10_BUFFER_DESC* desc) override { inner->GetDesc(desc); }
    HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void** data) override {
        // Noted before the call, so a map that fails is in the list too.
        log.push_back(mapType);
        return inner->Map(mapType, mapFlags, data);
    }
    void Unmap() override { inner->Unmap(); }

    ID3D10Buffer* const inner;

private:
    std::vector<UINT>& log;
};

// Uses up one failure per call: with pending at 2, two calls return true and the third returns
// false with the count at 0.
bool takeFailure(int& pending) {
    if (pending <= 0) return false;
    --pending;
    return true;
}

}  // namespace

HRESULT FaultyDevice::CreatePixelShader(const void* code, SIZE_T size, ID3D10PixelShader** shader) {
    if (takeFailure(failPixelShaders)) {
        if (shader) *shader = nullptr;
        return E_FAIL;
    }
    return inner->CreatePixelShader(code, size, shader);
}

HRESULT FaultyDevice::CreateInputLayout(const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const void* signature,
                                        SIZE_T signatureSize, ID3D10InputLayout** layout) {
    if (takeFailure(failInputLayouts)) {
        if (layout) *layout = nullptr;
        return E_FAIL;
    }
    return inner->CreateInputLayout(elements, count, signature, signatureSize, layout);
}

HRESULT FaultyDevice::CreateBuffer(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                                   ID3D10Buffer** buffer) {
    // The usage is tested first, so that creating another kind of buffer does not use up a failure
    // meant for a dynamic one.
    if (desc && desc->Usage == D3D10_USAGE_DYNAMIC && takeFailure(failDynamicBuffers)) {
        if (buffer) *buffer = nullptr;
        return E_FAIL;
    }
    HRESULT hr = inner->CreateBuffer(desc, initialData, buffer);
    if (SUCCEEDED(hr) && buffer && *buffer && desc->Usage == D3D10_USAGE_DYNAMIC)
        *buffer = new LoggedBuffer(*buffer, dynamicMaps);
    return hr;
}

void FaultyDevice::IASetVertexBuffers(UINT startSlot, UINT count, ID3D10Buffer* const* buffers, const UINT* strides,
                                      const UINT* offsets) {
    // Works on a copy because the caller's array is const. A null array gives an empty copy and is
    // passed on as null.
    std::vector<ID3D10Buffer*> unwrapped(buffers, buffers + (buffers ? count : 0));
    // Buffers that are not wrapped stay as they are, and so do null entries, for which
    // dynamic_cast yields null.
    for (ID3D10Buffer*& b : unwrapped)
        if (LoggedBuffer* logged = dynamic_cast<LoggedBuffer*>(b)) b = logged->inner;
    inner->IASetVertexBuffers(startSlot, count, buffers ? unwrapped.data() : nullptr, strides, offsets);
}

HRESULT FaultyDevice::CreateQuery(const D3D10_QUERY_DESC* desc, ID3D10Query** query) {
    HRESULT hr = inner->CreateQuery(desc, query);
    // The flag counts at creation, so queries made before it was set go on working.
    if (SUCCEEDED(hr) && query && *query && failingQueries) *query = new LostQuery(*query);
    return hr;
}
