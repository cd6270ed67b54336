/*
 * Turns display modes and sample counts into the text items of two drop-down lists, emptying each
 * list before refilling it. An item's text is its identity: a size already listed is found by
 * comparing strings, and the index found or returned by the list is what gets selected.
 */
#include "platform/display_modes.h"

#include "gui/drop_down_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const UINT MIN_LISTED_WIDTH = 640;
const UINT MIN_LISTED_HEIGHT = 480;
const int PREFERRED_REFRESH_HZ = 85;
const DXGI_RATIONAL DEFAULT_REFRESH = {60, 1};

int findItem(const DropDownList* list, const char* text) {
    for (unsigned i = 0; i < list->items.count; i++) {
        if (std::strcmp(list->items[i], text) == 0) return int(i);
    }
    return -1;
}

// Whole hertz; a denominator of 0 gives 0.
int wholeHertz(const DXGI_RATIONAL& rate) { return rate.Denominator == 0 ? 0 : int(rate.Numerator / rate.Denominator); }

}  // namespace

DXGI_RATIONAL fillResolutionList(DropDownList* list, const DXGI_MODE_DESC* modes, unsigned count, int fullscreenWidth,
                                 int fullscreenHeight) {
    list->clearItems();
    DXGI_RATIONAL bestRate = DEFAULT_REFRESH;
    int bestHertz = wholeHertz(DEFAULT_REFRESH);
    // With a count of 0 modes is never read, so it may be null; the result is then 60/1.
    for (unsigned i = 0; i < count; i++) {
        const DXGI_MODE_DESC& mode = modes[i];
        // A fullscreen size below the minimum is skipped too, so it neither selects an item nor
        // affects the rate.
        if (mode.Width < MIN_LISTED_WIDTH || mode.Height < MIN_LISTED_HEIGHT) continue;

        char text[32];
        std::snprintf(text, sizeof(text), "%ux%u", mode.Width, mode.Height);
        int index = findItem(list, text);
        if (index < 0) index = list->addItem(text);

        if (int(mode.Width) == fullscreenWidth && int(mode.Height) == fullscreenHeight) {
            int hertz = wholeHertz(mode.RefreshRate);
            // Starting from 60 (distance 25), 75 wins with 10 and a later 100 loses with 15.
            // 59940/1000 truncates to 59, distance 26, so 60/1 stays.
            if (std::abs(hertz - PREFERRED_REFRESH_HZ) < std::abs(bestHertz - PREFERRED_REFRESH_HZ)) {
                bestRate = mode.RefreshRate;
                bestHertz = hertz;
            }
            // Runs for every mode of the fullscreen size, whether or not its rate was better.
            list->selectItem(index);
        }
    }
    return bestRate;
}

void fillAntiAliasList(DropDownList* list, const int* supported, unsigned count, int samplesInUse) {
    list->clearItems();
    list->addItem("None");
    // The "None" item, kept when no supported count equals samplesInUse, such as 0.
    int selected = 0;
    for (unsigned i = 0; i < count; i++) {
        char text[16];
        std::snprintf(text, sizeof(text), "%dx", supported[i]);
        int index = list->addItem(text);
        if (supported[i] == samplesInUse) selected = index;
    }
    list->selectItem(selected);
}
