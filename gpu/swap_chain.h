#pragma once
// The swap chain: a back-buffer texture of the device and the window it is
// shown in. Present copies the back buffer (resolved first when it is
// multisampled) into the window, flipped so that its row 0 is the window's
// top row, and swaps without waiting for vertical retrace when the sync
// interval is 0. The window belongs to the host layer and must outlive the
// swap chain.

#include "gpu/dxgi.h"
