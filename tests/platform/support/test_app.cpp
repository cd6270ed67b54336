/*
 * Wraps D3D10App so that a test can watch a run from outside. Window and input callbacks are
 * logged in the caller's TestRecord and then passed to the base class, so its normal handling
 * still takes place. After each frame endFrame moves the script on, which makes it the point from
 * which steps drive the application. The free functions at the end let a test compare this with
 * what the shell and the window report.
 */
#include "tests/platform/support/test_app.h"

#include "host/app_services.h"

#include <cstdio>

// The deadline runs from construction, so time spent before the first frame counts too.
TestApp::TestApp(TestRecord& testRecord, std::vector<Step> steps, float deadlineSeconds)
    : record(testRecord), script(std::move(steps)), deadline(getTime() + deadlineSeconds) {}

bool TestApp::initDevice() {
    // The base call comes first: a failed start adds no entry, which keeps lives equal to the
    // sizes of windows and fullscreens.
    if (!D3D10App::initDevice()) return false;
    record.lives++;
    record.windows.push_back(hwnd);
    record.fullscreens.push_back(fullscreen);
    lifeFrames = 0;
    return true;
}

void TestApp::exitDevice() {
    record.exitDevices++;
    D3D10App::exitDevice();
}

void TestApp::drawFrame() {
    const float background[4] = {BACKGROUND.r / 255.0f, BACKGROUND.g / 255.0f, BACKGROUND.b / 255.0f, 1};
    renderer->clear(true, false, false, background, 1, 0);
    renderer->begin2D(0, float(width), 0, float(height));
    // Integer division keeps the edges on whole pixels: a width of 641 gives 320.
    const float right = float(width / 2), bottom = float(height / 2);
    const vec2 quarter[4] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
    const vec4 corner = {CORNER.r / 255.0f, CORNER.g / 255.0f, CORNER.b / 255.0f, 1};
    renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, quarter, 4, blendSrcAlpha, noDepthTest, &corner);
}

void TestApp::endFrame() {
    D3D10App::endFrame();
    record.frames++;
    record.frameTimes.push_back(frameTime);
    lifeFrames++;
    // Checked between frames only, so a step that blocks is not interrupted.
    if (getTime() > deadline) {
        record.timedOut = true;
        closeWindow(true);
        return;
    }
    // nextStep is not reset by initDevice, so a script carries on across device lives while
    // lifeFrames restarts.
    if (nextStep < script.size() && script[nextStep](*this)) nextStep++;
}

bool TestApp::onKey(unsigned int key, bool pressed) {
    record.keys.push_back({key, pressed});
    return D3D10App::onKey(key, pressed);
}

bool TestApp::onMouseMove(int x, int y, int dx, int dy) {
    record.moves.push_back({x, y, dx, dy});
    return D3D10App::onMouseMove(x, y, dx, dy);
}

bool TestApp::onMouseButton(int x, int y, MouseButton button, bool pressed) {
    record.buttons.push_back({x, y, button, pressed});
    return D3D10App::onMouseButton(x, y, button, pressed);
}

bool TestApp::onMouseWheel(int x, int y, int scroll) {
    record.wheels.push_back({x, y, scroll});
    return D3D10App::onMouseWheel(x, y, scroll);
}

void TestApp::onSize(int w, int h) {
    record.sizes.push_back({w, h});
    D3D10App::onSize(w, h);
}

HRESULT TestApp::createSwapChain(IDXGIFactory* factory, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** chain) {
    if (refuseFullscreen && desc && !desc->Windowed) {
        record.refusedSwapChains++;
        *chain = nullptr;
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    return D3D10App::createSwapChain(factory, desc, chain);
}

int shell(const std::string& command) { return std::system(command.c_str()); }

std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened gives the same empty string as a command that prints nothing.
    if (!pipe) return output;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

std::string windowTitle(HWND hwnd) {
    // Starts empty so that a failed call returns an empty title; longer titles are cut to 255
    // characters.
    char title[256] = "";
    GetWindowTextA(hwnd, title, sizeof(title));
    return title;
}
