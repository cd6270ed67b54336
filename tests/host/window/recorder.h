#pragma once
// A window procedure that behaves like the program's and records what it
// receives, and a fixture that makes one such window on the offscreen driver.

#include "host/message_queue.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    RECT paint{};       // WM_PAINT: the paint rectangle
    RECT client{};      // WM_WINDOWPOSCHANGED: the client rectangle at that moment
    UINT posFlags = 0;  // WM_WINDOWPOSCHANGED: the WINDOWPOS flags
};

extern std::vector<Received> received;

// Shows the window on WM_CREATE, records paint rectangles, leaves
// WM_WINDOWPOSCHANGED and WM_CLOSE alone, posts the quit message on
// WM_DESTROY, and passes the rest to DefWindowProcA after recording it.
LRESULT recordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Messages taken by pumping until the queue is empty; WM_QUIT is recorded too.
void pumpAll();

std::vector<Received> only(UINT message);

// Registers the class "Tavik" with recordingWindowProc, once per process.
void registerTestClass();

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Pushes an SDL event addressed to the test window.
    void push(SDL_Event e);
    Uint32 sdlId() const;

    HWND hwnd = nullptr;
    static const int clientWidth = 320;
    static const int clientHeight = 200;
};
