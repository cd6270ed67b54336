#pragma once
// The display modes of the output as the options dialog offers them, and the
// refresh rate a fullscreen swap chain asks for.

#include "gpu/dxgi.h"

class DropDownList;

// Rebuilds `list` from `modes` (in the order given): one item "<w>x<h>" per
// size of at least 640 x 480, in order of first appearance. The list's
// selection is left as it was, unless a mode has the fullscreen size: then
// that size's item is selected (and the list's listener told). Returns the
// refresh rate of the fullscreen size nearest to 85 Hz, compared as whole
// hertz; 60/1 when no listed rate is strictly nearer (ties keep the earlier).
DXGI_RATIONAL fillResolutionList(DropDownList* list, const DXGI_MODE_DESC* modes, unsigned count, int fullscreenWidth,
                                 int fullscreenHeight);

// The multisample counts a device can do above one, of those the options
// offer (2, 4, 6, 8).
const int ANTI_ALIAS_CHOICES[] = {2, 4, 6, 8};

// Rebuilds `list` as "None" and one "<n>x" item per count of `supported`
// (ascending), and selects the item of `samplesInUse` ("None" for 1 or a
// count not listed), telling the list's listener. A choice the device cannot
// do is thus never offered, so Apply never falls back silently.
void fillAntiAliasList(DropDownList* list, const int* supported, unsigned count, int samplesInUse);
