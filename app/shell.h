#pragma once
// Shell: what the window layer gives the frame loop of BaseApp::run. The
// platform implements it over its window procedure and message pump; tests
// implement it with scripted events.
//
// One iteration of the loop calls, in this order: requestRepaint,
// pumpMessages (input reaches the application's handlers from inside it),
// windowVisible, then hasJoystick / pollJoystick. While the window shows
// nothing the loop calls sleepMilliseconds(100) instead of polling and
// running a frame.

class Shell {
public:
    virtual ~Shell() {}

    // Marks the whole client area for repainting, without erasing.
    virtual void requestRepaint() = 0;
    // Removes and dispatches every pending window message; true when the
    // last message taken was the quit message.
    virtual bool pumpMessages() = 0;
    // True when the last paint found a non-empty area to update (true until
    // the first paint).
    virtual bool windowVisible() = 0;
    virtual void sleepMilliseconds(unsigned milliseconds) = 0;
    // True when a joystick was found at start-up.
    virtual bool hasJoystick() = 0;
    // Delivers changed joystick buttons and axes through the application's
    // onJoystickButton and onJoystickAxis.
    virtual void pollJoystick() = 0;
};
