/*
 * Times passes on the device with a ring of slots, each a disjoint query around two timestamps.
 * begin and end issue the queries; poll drains finished slots, oldest first, into sums per tag and
 * turns these into averages when a stretch is over. A begin refused for a full ring or a bad tag
 * leaves timing false, so its matching end does nothing.
 */
#include "demo/encoder_timer.h"

#include "gpu/ref.h"

bool EncoderTimer::create(ID3D10Device* device) {
    release();
    D3D10_QUERY_DESC disjoint = {D3D10_QUERY_TIMESTAMP_DISJOINT, 0}, stamp = {D3D10_QUERY_TIMESTAMP, 0};
    for (Slot& slot : slots) {
        if (FAILED(device->CreateQuery(&disjoint, &slot.disjoint)) ||
            FAILED(device->CreateQuery(&stamp, &slot.start)) || FAILED(device->CreateQuery(&stamp, &slot.finish))) {
            release();
            return false;
        }
    }
    ready = true;
    return true;
}

void EncoderTimer::release() {
    for (Slot& slot : slots) {
        ::release(slot.disjoint);
        ::release(slot.start);
        ::release(slot.finish);
    }
    ready = timing = false;
    oldest = pending = 0;
    for (int t = 0; t < TAG_COUNT; t++) {
        sums[t] = 0;
        counts[t] = 0;
        // Negative marks a tag that has no mean yet.
        averages[t] = -1;
    }
    stretchStart = -1;
}

void EncoderTimer::begin(int tag) {
    if (!ready || timing || pending == SLOT_COUNT || tag < 0 || tag >= TAG_COUNT) return;
    Slot& slot = slots[(oldest + pending) % SLOT_COUNT];
    slot.tag = tag;
    slot.disjoint->Begin();
    // A timestamp query takes End alone; it has no Begin.
    slot.start->End();
    timing = true;
}

void EncoderTimer::end() {
    if (!timing) return;
    Slot& slot = slots[(oldest + pending) % SLOT_COUNT];
    slot.finish->End();
    slot.disjoint->End();
    timing = false;
    pending++;
}

void EncoderTimer::poll(double now) {
    while (pending > 0) {
        Slot& slot = slots[oldest];
        D3D10_QUERY_DATA_TIMESTAMP_DISJOINT clock = {};
        UINT64 start = 0, finish = 0;
        // The disjoint query ends last, so once it has its data the two
        // timestamps have theirs.
        if (slot.disjoint->GetData(&clock, sizeof clock, 0) != S_OK) break;
        bool valid = slot.start->GetData(&start, sizeof start, 0) == S_OK &&
                     slot.finish->GetData(&finish, sizeof finish, 0) == S_OK && !clock.Disjoint &&
                     clock.Frequency > 0 && finish >= start;
        // An invalid slot adds nothing but is still retired below, so the ring moves on.
        if (valid) {
            // Ticks over ticks per second: 50000 ticks at 25 MHz are 0.002 s.
            sums[slot.tag] += double(finish - start) / double(clock.Frequency);
            counts[slot.tag]++;
        }
        oldest = (oldest + 1) % SLOT_COUNT;
        pending--;
    }
    // A clock that has gone backwards starts the stretch again.
    if (stretchStart < 0 || now < stretchStart) stretchStart = now;
    if (now - stretchStart < AVERAGE_SECONDS) return;
    for (int t = 0; t < TAG_COUNT; t++) {
        // A tag with no finished pass in this stretch keeps its earlier mean.
        if (counts[t] > 0) averages[t] = sums[t] / counts[t];
        sums[t] = 0;
        counts[t] = 0;
    }
    stretchStart = now;
}
