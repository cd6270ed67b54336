/*
 * Reads sizes out of the list's item texts and compares them by squared distance, skipping items
 * that do not parse.
 */
#include "app/resolutions.h"

#include "gui/drop_down_list.h"

#include <cstdlib>
#include <cstring>

bool readResolution(const char* text, int* width, int* height) {
    // atoi stops at the 'x', so "1280x720" needs no splitting.
    const char* separator = std::strchr(text, 'x');
    if (separator == nullptr) return false;
    *width = std::atoi(text);
    *height = std::atoi(separator + 1);
    return true;
}

int nearestResolution(const DropDownList* list, int width, int height) {
    int nearest = -1;
    long long nearestDistance = 0;
    for (unsigned i = 0; i < list->items.count; i++) {
        int itemWidth = 0, itemHeight = 0;
        if (!readResolution(list->items[i], &itemWidth, &itemHeight)) continue;
        long long dw = itemWidth - width, dh = itemHeight - height;
        // Computed in long long: a difference of 50000 squared would overflow int. For 1366x768,
        // 1280x720 scores 86² + 48² = 9700.
        long long distance = dw * dw + dh * dh;
        if (nearest < 0 || distance < nearestDistance) {
            nearest = int(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}
