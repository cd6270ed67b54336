#include "platform/entry.h"

#include "app/base_app.h"
#include "host/app_services.h"
#include "host/message_queue.h"
#include "host/module.h"
#include "host/quit_signals.h"
#include "host/window.h"
#include "platform/window_proc.h"

#include <cstring>

BaseApp* app = nullptr;

const char* const WINDOW_CLASS_NAME = "Tavik";

namespace {

const int FAILURE_STATUS = 1;

std::vector<std::string> arguments;
std::string startingFolder;
const int PROGRAM_ICON = 101;

// Makes the executable's folder the working directory; left as it is when
// the program's path cannot be read.
void changeToExecutableFolder() {
    char path[MAX_PATH];
    if (GetModuleFileNameA(nullptr, path, MAX_PATH) == 0) return;
    char* lastSeparator = std::strrchr(path, '/');
    if (lastSeparator == nullptr) return;
    // The root folder keeps its own separator.
    lastSeparator[lastSeparator == path ? 1 : 0] = '\0';
    SetCurrentDirectoryA(path);
}

// Once per process: the class is never unregistered.
bool registerWindowClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA windowClass = {};
    windowClass.style = 0;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(PROGRAM_ICON));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WINDOW_CLASS_NAME;
    registered = RegisterClassA(&windowClass) != 0;
    return registered;
}

}  // namespace

void setProgramArguments(int argc, char** argv) {
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    startingFolder.assign(needed, '\0');
    DWORD length = needed ? GetCurrentDirectoryA(needed, &startingFolder[0]) : 0;
    startingFolder.resize(length < needed ? length : 0);
}

const std::vector<std::string>& programArguments() { return arguments; }

std::string pathFromStartingFolder(const std::string& path) {
    if (path.empty() || path[0] == '/' || startingFolder.empty()) return path;
    return startingFolder + "/" + path;
}

int runProgram(BaseApp* application) {
    if (application == nullptr) {
        errorMessage("Couldn't create the application");
        return FAILURE_STATUS;
    }
    app = application;
    catchQuitSignals();
    changeToExecutableFolder();

    HINSTANCE instance = GetModuleHandleA(nullptr);
    int status;
    if (!registerWindowClass(instance)) {
        errorMessage("Couldn't register the window class");
        status = FAILURE_STATUS;
    } else {
        app->hInstance = instance;
        WindowShell shell;
        shell.joystick.open();
        status = app->run(shell);
        // A start-up that failed after its window was made leaves that
        // window's quit message queued; nothing may take it for a later
        // window of this process.
        MSG leftOver;
        while (PeekMessageA(&leftOver, nullptr, 0, 0, PM_REMOVE)) {}
    }

    delete app;
    app = nullptr;
    return status;
}
