// Message boxes on SDL, echoed to standard error.

#include "host/message_box.h"

#include "host/sdl_window.h"

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

bool boxesAllowed = true;

// The watchdog of the box being shown; 0 when none is.
volatile sig_atomic_t watchdog = 0;
volatile sig_atomic_t boxEndRequested = 0;

void noteEndRequest(int) { boxEndRequested = 1; }

// Appends the decimal digits of n to text at *length (async-signal-safe).
void appendNumber(char* text, size_t* length, long n) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) text[(*length)++] = digits[--count];
}

// The watchdog's life, in the child of a fork of a threaded program: only
// async-signal-safe calls. Every 20 ms it notes the children of the
// program's thread that shows the box (the box's process, once SDL has
// made it); when the program is gone or asks (SIGUSR1), it ends them.
[[noreturn]] void watchBox(pid_t program, pid_t thread) {
    struct sigaction action = {};
    action.sa_handler = noteEndRequest;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    char path[64] = "/proc/";
    size_t length = 6;
    appendNumber(path, &length, program);
    std::memcpy(path + length, "/task/", 6);
    length += 6;
    appendNumber(path, &length, thread);
    std::memcpy(path + length, "/children", 10);

    const int maxChildren = 16;
    pid_t children[maxChildren];
    int childCount = 0;
    const struct timespec pause = {0, 20 * 1000 * 1000};
    while (getppid() == program && !boxEndRequested) {
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char list[512];
            ssize_t got = read(fd, list, sizeof(list) - 1);
            close(fd);
            int count = 0;
            long pid = 0;
            for (ssize_t i = 0; i <= got; i++) {
                if (i < got && list[i] >= '0' && list[i] <= '9') {
                    pid = pid * 10 + (list[i] - '0');
                } else {
                    if (pid > 0 && pid != long(getpid()) && count < maxChildren) children[count++] = pid_t(pid);
                    pid = 0;
                }
            }
            if (got > 0) childCount = count;
        }
        nanosleep(&pause, nullptr);
    }
    for (int i = 0; i < childCount; i++) kill(children[i], SIGKILL);
    _exit(0);
}

// Starts the watchdog of a box about to be shown by this thread.
void startWatchdog() {
    pid_t program = getpid();
    pid_t thread = pid_t(gettid());
    pid_t child = fork();
    if (child == 0) watchBox(program, thread);
    if (child > 0) watchdog = child;
}

void stopWatchdog() {
    pid_t child = pid_t(watchdog);
    watchdog = 0;
    if (child <= 0) return;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

bool headlessDriver(const char* driver) {
    return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 || strcmp(driver, "evdev") == 0);
}

bool displayCanShowBox() {
    if (!boxesAllowed) return false;
    if (headlessDriver(getenv("SDL_VIDEODRIVER"))) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) && headlessDriver(SDL_GetCurrentVideoDriver())) return false;
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

void hostShowMessageBoxes(bool show) { boxesAllowed = show; }

void endMessageBox() {
    pid_t child = pid_t(watchdog);
    if (child > 0) kill(child, SIGUSR1);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    if (!displayCanShowBox()) return IDOK;
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    UINT icon = type & 0xF0;
    if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    startWatchdog();
    int shown = SDL_ShowSimpleMessageBox(flags, caption, text, hostSDLWindow(owner));
    stopWatchdog();
    return shown == 0 ? IDOK : 0;
}
