#pragma once
// TestApp: a D3D10App that draws a fixed picture, records what the window
// layer delivers, and runs a script, one step per frame after the frame is
// presented. A step returns true when it is done (the next frame runs the
// next step) or false to be asked again next frame, so a step can wait for a
// condition. A run that has not finished its script by the deadline is ended
// (closeWindow(true)) and marked timed out.
//
// The picture: the client area cleared to BACKGROUND, its top-left quarter
// (width / 2 x height / 2 pixels) filled with CORNER.
//
// runProgram deletes the application object, so what a test checks after
// the run lives in a TestRecord the test owns.

#include "host/window.h"
#include "platform/d3d10_app.h"

#include <functional>
#include <string>
#include <vector>

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
const Rgb BACKGROUND = {0, 0, 255};
const Rgb CORNER = {255, 0, 0};

struct KeyCall {
    unsigned key;
    bool pressed;
    bool operator==(const KeyCall& o) const { return key == o.key && pressed == o.pressed; }
};
struct MoveCall {
    int x, y, dx, dy;
    bool operator==(const MoveCall& o) const { return x == o.x && y == o.y && dx == o.dx && dy == o.dy; }
};
struct WheelCall {
    int x, y, scroll;
    bool operator==(const WheelCall& o) const { return x == o.x && y == o.y && scroll == o.scroll; }
};
struct ButtonCall {
    int x, y;
    MouseButton button;
    bool pressed;
    bool operator==(const ButtonCall& o) const {
        return x == o.x && y == o.y && button == o.button && pressed == o.pressed;
    }
};

struct TestRecord {
    int lives = 0;  // successful initDevice calls
    int exitDevices = 0;
    int frames = 0;
    std::vector<float> frameTimes;  // frameTime of each frame
    bool timedOut = false;
    std::vector<HWND> windows;      // the window of each life
    std::vector<bool> fullscreens;  // the mode of each life
    std::vector<KeyCall> keys;
    std::vector<MoveCall> moves;
    std::vector<WheelCall> wheels;
    std::vector<ButtonCall> buttons;
    std::vector<std::pair<int, int>> sizes;  // onSize arguments
    std::vector<std::string> drops;          // onDropFile arguments
    int refusedSwapChains = 0;               // fullscreen swap chains refused (refuseFullscreen)
};

class TestApp : public D3D10App {
public:
    using Step = std::function<bool(TestApp&)>;

    TestApp(TestRecord& record, std::vector<Step> steps, float deadlineSeconds = 30);

    const char* getTitle() override { return "Tester"; }
    bool initDevice() override;
    void exitDevice() override;
    bool load() override { return loadSucceeds; }
    void drawFrame() override;
    void endFrame() override;

    bool onKey(unsigned int key, bool pressed) override;
    bool onMouseMove(int x, int y, int dx, int dy) override;
    bool onMouseButton(int x, int y, MouseButton button, bool pressed) override;
    bool onMouseWheel(int x, int y, int scroll) override;
    void onDropFile(const char* fileName) override { record.drops.push_back(fileName); }
    void onSize(int w, int h) override;
    // Refuses fullscreen swap chains when refuseFullscreen is set, as a
    // display refuses a mode it cannot give.
    HRESULT createSwapChain(IDXGIFactory* factory, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** chain) override;

    TestRecord& record;
    bool loadSucceeds = true;
    bool refuseFullscreen = false;
    int lifeFrames = 0;  // frames of the current device life

private:
    std::vector<Step> script;
    size_t nextStep = 0;
    float deadline;
};

// Runs the command through the shell; its exit status.
int shell(const std::string& command);
// The command's standard output, without the final line break.
std::string commandOutput(const std::string& command);
// The window's title as the window layer keeps it.
std::string windowTitle(HWND hwnd);
