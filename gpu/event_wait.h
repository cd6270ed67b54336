#pragma once
// The one wait for the device: ends an event query (D3D10_QUERY_EVENT) of the
// device, flushes the device and polls the query until the device has done
// every command issued before, without sleeping (each poll flushes too, so
// the wait always ends on a working device).
//
// Returns S_OK once done; the query's own failure as soon as GetData fails
// (a device that is gone never finishes); S_FALSE when `limit` passed first.
// A zero limit waits without one.

#include "gpu/device.h"

#include <chrono>
#include <thread>

inline HRESULT waitForDevice(ID3D10Device* device, ID3D10Query* eventQuery,
                             std::chrono::steady_clock::duration limit = std::chrono::steady_clock::duration::zero()) {
    eventQuery->End();
    device->Flush();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        BOOL done = FALSE;
        const HRESULT hr = eventQuery->GetData(&done, sizeof done, 0);
        if (FAILED(hr)) return hr;
        if (hr == S_OK && done) return S_OK;
        if (limit != std::chrono::steady_clock::duration::zero() && std::chrono::steady_clock::now() > deadline)
            return S_FALSE;
        std::this_thread::yield();
    }
}
