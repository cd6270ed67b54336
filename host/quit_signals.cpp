#include "host/quit_signals.h"

#include "host/message_box.h"

#include <SDL2/SDL.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile sig_atomic_t quitRequested = 0;

// A box being shown would hold the program until dismissed: it is ended,
// and the quit follows once the program is back in its message loop.
void noteQuitSignal(int) {
    quitRequested = 1;
    endMessageBox();
}

}  // namespace

void catchQuitSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted waits resume: nothing in the program waits for a signal.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

bool takeQuitSignal() {
    if (!quitRequested) return false;
    quitRequested = 0;
    return true;
}
