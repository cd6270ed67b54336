#pragma once
// What the inspection tools show, as the Inspect dialog (F8) and the keys
// F2, F3 and F4 set it, kept in the settings store between runs.

class Config;

enum InspectView {
    VIEW_COMPRESSED,  // the encoder's picture (the default)
    VIEW_SOURCE,
    VIEW_DIFFERENCE,  // |compressed - source| times the gain
    VIEW_HEAT_MAP,    // per-texel error on a colour ramp, with a legend
    VIEW_AB,          // |least-squares - plain| times the gain; both encoders run
    VIEW_COUNT
};

extern const char* const INSPECT_VIEW_NAMES[VIEW_COUNT];

constexpr int MIN_GAIN = 1, MAX_GAIN = 64;

struct InspectSettings {
    int view = VIEW_COMPRESSED;
    int gain = 8;
    bool metrics = false;
    bool grid = false;  // the block grid
    bool zoom = false;  // nearest-texel sampling

    // Out-of-range stored values fall back to the defaults (view) or are
    // clamped (gain).
    void load(const Config& config);
    void save(Config& config) const;
};
