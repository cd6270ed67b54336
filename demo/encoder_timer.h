#pragma once
// EncoderTimer: the device time of the compression pass, from timestamp
// queries read back a few frames later (never waited on).
//
// Use, around each pass to be timed:
//   timer.begin(tag);  pass->encode(...);  timer.end();
// and once a frame timer.poll(now). `average(tag)` is the mean of the
// passes that finished in the last stretch of at least AVERAGE_SECONDS, in
// seconds; negative until one has. A device without timestamp queries (the
// device refuses to create them) makes the timer unavailable: begin and end
// do nothing and available() is false, so the figure is shown as "n/a", not
// as a time that means nothing. A pass whose timestamps the device reports
// disjoint is dropped.

#include "gpu/device.h"

class EncoderTimer {
public:
    static constexpr int SLOT_COUNT = 8;
    static constexpr int TAG_COUNT = 2;
    static constexpr double AVERAGE_SECONDS = 0.25;

    EncoderTimer() = default;
    ~EncoderTimer() { release(); }
    EncoderTimer(const EncoderTimer&) = delete;
    EncoderTimer& operator=(const EncoderTimer&) = delete;

    // False (and unavailable) when the device has no timestamp queries.
    bool create(ID3D10Device* device);
    void release();
    bool available() const { return ready; }

    // tag: 0 to TAG_COUNT - 1. Nothing is timed while every slot is in flight.
    void begin(int tag);
    void end();
    void poll(double now);
    double average(int tag) const { return averages[tag]; }

private:
    struct Slot {
        ID3D10Query* disjoint = nullptr;
        ID3D10Query* start = nullptr;
        ID3D10Query* finish = nullptr;
        int tag = 0;
    };
    Slot slots[SLOT_COUNT];
    int oldest = 0, pending = 0;
    bool timing = false;  // between begin and end of a slot
    bool ready = false;
    double sums[TAG_COUNT] = {}, averages[TAG_COUNT] = {-1, -1};
    int counts[TAG_COUNT] = {};
    double stretchStart = -1;
};
