/*
 * Moves the inspection settings to and from the configuration under fixed key names; load takes
 * its fallbacks from a default-constructed object, so the default values live in the header alone.
 */
#include "demo/inspect_settings.h"

#include "app/config.h"

#include <algorithm>

// Indexed by InspectView, so the order has to follow the enum.
const char* const INSPECT_VIEW_NAMES[VIEW_COUNT] = {"Compressed", "Source", "Difference", "Heat map", "A/B"};

void InspectSettings::load(const Config& config) {
    InspectSettings defaults;
    view = config.getInt("InspectView", defaults.view);
    if (view < 0 || view >= VIEW_COUNT) view = defaults.view;
    gain = std::max(MIN_GAIN, std::min(MAX_GAIN, config.getInt("InspectGain", defaults.gain)));
    metrics = config.getBool("InspectMetrics", defaults.metrics);
    grid = config.getBool("InspectGrid", defaults.grid);
    zoom = config.getBool("InspectZoom", defaults.zoom);
}

void InspectSettings::save(Config& config) const {
    config.setInt("InspectView", view);
    config.setInt("InspectGain", gain);
    config.setInt("InspectMetrics", metrics);
    config.setInt("InspectGrid", grid);
    config.setInt("InspectZoom", zoom);
}
