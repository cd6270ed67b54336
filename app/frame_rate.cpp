// The frame-rate counter in the window's top-left corner: the average over
// the last stretch of more than 0.1 s of frame time, rounded, changing at
// most once per 0.1 s. It starts at 0 and stands still while it is hidden.

#include "app/base_app.h"

#include <cstdio>

namespace {

const float UPDATE_INTERVAL = 0.1f;  // seconds of frame time
const float TEXT_X = 8, TEXT_Y = 8;
const float CHAR_WIDTH = 30, CHAR_HEIGHT = 38;

}  // namespace

void BaseApp::drawFrameRate() {
    // Tested before this frame is counted.
    if (fpsTime > UPDATE_INTERVAL) {
        fpsShown = int(float(fpsFrames) / fpsTime + 0.5f);
        fpsTime = 0;
        fpsFrames = 0;
    }
    fpsTime += frameTime;
    fpsFrames++;

    char text[16];
    std::snprintf(text, sizeof(text), "%d", fpsShown);
    renderer->drawText(defaultFont, text, TEXT_X, TEXT_Y, CHAR_WIDTH, CHAR_HEIGHT, linearClamp, blendSrcAlpha,
                       noDepthTest);
}
