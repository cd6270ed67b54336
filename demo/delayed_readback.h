#pragma once
// DelayedReadback: small results of a pass read back a few frames after the
// pass drew them, without waiting on the device.
//
// A ring of slots, each a small colour target, an event query and a staging
// texture of the target's shape. Use, once per measurement:
//   TextureID target = readback.beginSlot();   // ID_NONE while every slot is in flight
//   ... bind `target`, draw the pass into it ...
//   readback.endSlot();                        // ends the slot's event query
// and once a frame:
//   while (readback.takeFinished(&bytes) != READBACK_PENDING) ...  // the oldest slot's texels, rows packed
// A slot is copied to its staging texture only once its event query says the
// device is done with it, so the copy never waits for the frame in flight.
//
// Errors: create returns false (after the renderer's message, or none for
// a query or staging texture the device refused) and the readback stays
// unusable: beginSlot then always returns ID_NONE.

#include "renderer/renderer.h"

#include <cstdint>
#include <vector>

class Direct3D10Renderer;
class ID3D10Query;
class ID3D10Texture2D;

enum ReadbackState {
    READBACK_PENDING,  // the oldest slot's pass has not finished (or none is in flight)
    READBACK_DONE,     // its texels are in the vector
    READBACK_FAILED,   // it finished but could not be read; the slot is free again
};

class DelayedReadback {
public:
    static constexpr int SLOT_COUNT = 4;

    DelayedReadback() = default;
    ~DelayedReadback();
    DelayedReadback(const DelayedReadback&) = delete;
    DelayedReadback& operator=(const DelayedReadback&) = delete;

    // Every slot a width x height target of `format` (a plain format of 4-byte
    // channels). The renderer owns the targets; this object the rest.
    bool create(Direct3D10Renderer* renderer, int width, int height, FORMAT format);
    // Releases the queries and staging textures (before the device goes).
    void release();

    TextureID beginSlot();
    void endSlot();
    // The texels of the oldest slot in flight once its pass has finished,
    // width x height texels in rows packed without padding. Slots are taken
    // in the order they were begun.
    ReadbackState takeFinished(std::vector<uint8_t>* texels);

    int inFlight() const { return pending; }

private:
    struct Slot {
        TextureID target = ID_NONE;
        ID3D10Query* done = nullptr;
        ID3D10Texture2D* staging = nullptr;
    };

    Direct3D10Renderer* renderer = nullptr;
    Slot slots[SLOT_COUNT];
    int oldest = 0;   // the slot begun first among those in flight
    int pending = 0;  // slots in flight
    int rowBytes = 0, rows = 0;
    bool begun = false;
};
