#pragma once
// The entry of a program built on the framework.
//
// Each program defines createApp, returning its application object (a class
// derived from D3D10App), and links the library platform_main, whose main()
// is
//     setProgramArguments(argc, argv);
//     return runProgram(createApp());
// runProgram owns the object from then on: it makes it the window
// procedure's `app`, changes to the executable's folder (data paths are
// relative to it), registers the window class "Tavik", reads the joystick,
// runs the application (BaseApp::run) and deletes the object, which writes
// the changed settings back.
//
// Exit status: 0 after a normal quit; 1 when the object could not be made
// (after the message "Couldn't create the application"), when the window
// class cannot be registered, or when a start-up or loading step failed (each
// shows its own message first).

#include <string>
#include <vector>

class BaseApp;

// Defined by each program: `new App`, or null when it cannot be made.
BaseApp* createApp();

// The application object of the run; null outside runProgram.
extern BaseApp* app;

int runProgram(BaseApp* application);

// The program's arguments after its own name, as main received them; main
// sets them, with the working folder it started in, before runProgram moves
// to the executable's folder. Empty for a program that sets none.
void setProgramArguments(int argc, char** argv);
const std::vector<std::string>& programArguments();
// A path given relative to the folder the program was started in, as a path
// that holds after the move; an absolute path is returned as it is.
std::string pathFromStartingFolder(const std::string& path);

// The window class of every window of the framework.
extern const char* const WINDOW_CLASS_NAME;
