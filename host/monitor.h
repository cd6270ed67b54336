#pragma once
// Monitors: one per SDL display, with its bounds and work area (the part not
// taken by panels) in screen coordinates.

#include "host/win_types.h"

typedef struct tagMONITORINFO {
    DWORD cbSize;  // must be at least sizeof(MONITORINFO), 40
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO;

enum : DWORD { MONITORINFOF_PRIMARY = 0x00000001 };
enum : DWORD { MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2 };

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

// The monitor of SDL display displayIndex (0 is the primary), or null when
// there is no such display. For the graphics layer's outputs.
HMONITOR hostMonitorFromDisplay(int displayIndex);
