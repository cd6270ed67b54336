#pragma once
// MinimalApp: a BaseApp whose device and content slots do nothing, for tests
// of what BaseApp does on its own (settings, input without a device).

#include "app/base_app.h"

class MinimalApp : public BaseApp {
public:
    const char* getTitle() override { return "Test"; }
    bool prepareDevice() override { return true; }
    bool initDevice() override { return true; }
    void exitDevice() override {}
    void beginFrame() override {}
    void drawFrame() override {}
    void endFrame() override {}
    bool captureBackBuffer(Image&) override { return false; }
};
