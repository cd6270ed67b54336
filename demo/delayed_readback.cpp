/*
 * Runs a ring of render targets, each paired with an event query and a staging texture, so that
 * results can be fetched without a stall. beginSlot hands out the target behind the newest slot in
 * flight, endSlot marks the end of its commands, and takeFinished copies and maps the oldest slot
 * once its query has signalled. A second beginSlot without an endSlot hands out the same target
 * again.
 */
#include "demo/delayed_readback.h"

#include "gpu/device.h"
#include "gpu/ref.h"
#include "renderer/direct3d10_renderer.h"

#include <cstring>

DelayedReadback::~DelayedReadback() { release(); }

void DelayedReadback::release() {
    for (Slot& slot : slots) {
        ::release(slot.done);
        ::release(slot.staging);
        slot.target = ID_NONE;  // the renderer's, gone with it
    }
    renderer = nullptr;
    pending = 0;
    begun = false;
}

bool DelayedReadback::create(Direct3D10Renderer* owner, int width, int height, FORMAT format) {
    release();
    ID3D10Device1* device = owner->getDevice();
    rowBytes = width * getBytesPerPixel(format);
    rows = height;
    for (Slot& slot : slots) {
        slot.target = owner->addRenderTarget(width, height, 1, 1, format, 1, ID_NONE, 0);
        if (slot.target == ID_NONE) {
            release();
            return false;
        }
        D3D10_TEXTURE2D_DESC desc = {};
        // CopyResource needs matching size and format, so the staging texture starts from the
        // target's own description.
        static_cast<ID3D10Texture2D*>(owner->getResource(slot.target))->GetDesc(&desc);
        desc.Usage = D3D10_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        D3D10_QUERY_DESC event = {D3D10_QUERY_EVENT, 0};
        if (FAILED(device->CreateTexture2D(&desc, nullptr, &slot.staging)) ||
            FAILED(device->CreateQuery(&event, &slot.done))) {
            release();
            return false;
        }
    }
    // Set last, because beginSlot tests it: a create that failed half way hands out no slot.
    renderer = owner;
    oldest = 0;
    return true;
}

TextureID DelayedReadback::beginSlot() {
    if (renderer == nullptr || pending == SLOT_COUNT) return ID_NONE;
    begun = true;
    // With oldest 3 and pending 2 the next slot is 5 % 4 = 1.
    return slots[(oldest + pending) % SLOT_COUNT].target;
}

void DelayedReadback::endSlot() {
    if (!begun) return;
    begun = false;
    slots[(oldest + pending) % SLOT_COUNT].done->End();
    pending++;
}

ReadbackState DelayedReadback::takeFinished(std::vector<uint8_t>* texels) {
    if (pending == 0) return READBACK_PENDING;
    Slot& slot = slots[oldest];
    BOOL finished = FALSE;
    // Without DONOTFLUSH: the query's commands are sent, so every slot
    // finishes in the end even in a program that draws nothing more.
    if (slot.done->GetData(&finished, sizeof finished, 0) != S_OK || !finished) return READBACK_PENDING;
    // The slot leaves the ring before the copy, so a failed map frees it as well.
    oldest = (oldest + 1) % SLOT_COUNT;
    pending--;

    renderer->getDevice()->CopyResource(slot.staging, renderer->getResource(slot.target));
    D3D10_MAPPED_TEXTURE2D mapped = {};
    if (FAILED(slot.staging->Map(0, D3D10_MAP_READ, 0, &mapped)) || mapped.pData == nullptr) return READBACK_FAILED;
    texels->resize(size_t(rowBytes) * rows);
    // Copied row by row, since RowPitch may be larger than rowBytes.
    for (int y = 0; y < rows; y++)
        std::memcpy(texels->data() + size_t(y) * rowBytes,
                    static_cast<const uint8_t*>(mapped.pData) + size_t(y) * mapped.RowPitch, rowBytes);
    slot.staging->Unmap(0);
    return READBACK_DONE;
}
