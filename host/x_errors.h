#pragma once
// Errors the X server reports for a request of ours (a window of another
// program that is gone, as a drag source that quits before its drop is
// finished) are not the program's end: Xlib's own handler exits the process
// on any of them, settings unsaved. Once set, each such error is written to
// standard error and the program goes on. Connection losses still end it
// (Xlib's I/O error handling, untouched).
void reportDisplayServerErrors();
