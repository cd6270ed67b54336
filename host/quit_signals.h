#pragma once
// Requests from outside to end the program: SIGTERM (kill), SIGINT (Ctrl+C)
// and SIGHUP (the terminal closed). Each is only noted when it arrives; the
// message pump takes the note and ends the program through its normal quit,
// so that the settings are saved and a requested quit exits with status 0.
//
// catchQuitSignals must run before any SDL subsystem starts: it also keeps
// SDL's own handlers out (they turn SIGINT and SIGTERM into a quit event the
// window layer does not deliver).

void catchQuitSignals();

// True once for each time a quit signal arrived since the last call.
bool takeQuitSignal();
