#pragma once
// Joystick 0 through the multimedia joystick calls, on SDL's first joystick
// (or game controller).
//
// Axes report raw unsigned positions from wXmin to wXmax (0 to 65535, centre
// 32768 as near as the device allows). A plain joystick gives its first six
// SDL axes as X, Y, Z, R, U, V and its first hat as the point of view. A
// game controller gives X, Y = left stick, Z = the triggers (the left one
// raises it from the centre, the right one lowers it), R = right stick vertical, U = right stick horizontal, and
// buttons 0 A, 1 B, 2 X, 3 Y, 4 left shoulder, 5 right shoulder, 6 back, 7 start, 8 left stick, 9 right stick, with the
// d-pad as the point of view. Up to 32 buttons. The capability flags name only axes the device has.
//
// Without a joystick both calls fail with JOYERR_UNPLUGGED; a joystick
// plugged in later is found by the next call.

#include "host/win_types.h"

typedef UINT MMRESULT;

enum : UINT { JOYSTICKID1 = 0, JOYSTICKID2 = 1 };

enum : MMRESULT {
    JOYERR_NOERROR = 0,
    MMSYSERR_NODRIVER = 6,
    MMSYSERR_INVALPARAM = 11,
    JOYERR_PARMS = 165,
    JOYERR_UNPLUGGED = 167,
};

enum : UINT {
    JOYCAPS_HASZ = 0x0001,
    JOYCAPS_HASR = 0x0002,
    JOYCAPS_HASU = 0x0004,
    JOYCAPS_HASV = 0x0008,
    JOYCAPS_HASPOV = 0x0010,
    JOYCAPS_POV4DIR = 0x0020,
    JOYCAPS_POVCTS = 0x0040,
};

enum : DWORD {
    JOY_RETURNX = 0x0001,
    JOY_RETURNY = 0x0002,
    JOY_RETURNZ = 0x0004,
    JOY_RETURNR = 0x0008,
    JOY_RETURNU = 0x0010,
    JOY_RETURNV = 0x0020,
    JOY_RETURNPOV = 0x0040,
    JOY_RETURNBUTTONS = 0x0080,
    JOY_RETURNRAWDATA = 0x0100,
    JOY_RETURNPOVCTS = 0x0200,
    JOY_RETURNCENTERED = 0x0400,
    JOY_RETURNALL = 0x00FF,
};

enum : DWORD {
    JOY_POVFORWARD = 0,
    JOY_POVRIGHT = 9000,
    JOY_POVBACKWARD = 18000,
    JOY_POVLEFT = 27000,
    JOY_POVCENTERED = 0xFFFF,
};

#define MAXPNAMELEN 32
#define MAX_JOYSTICKOEMVXDNAME 260

typedef struct tagJOYCAPSA {  // 404 bytes
    WORD wMid;
    WORD wPid;
    char szPname[MAXPNAMELEN];
    UINT wXmin;
    UINT wXmax;
    UINT wYmin;
    UINT wYmax;
    UINT wZmin;
    UINT wZmax;
    UINT wNumButtons;
    UINT wPeriodMin;
    UINT wPeriodMax;
    UINT wRmin;
    UINT wRmax;
    UINT wUmin;
    UINT wUmax;
    UINT wVmin;
    UINT wVmax;
    UINT wCaps;
    UINT wMaxAxes;
    UINT wNumAxes;
    UINT wMaxButtons;
    char szRegKey[MAXPNAMELEN];
    char szOEMVxD[MAX_JOYSTICKOEMVXDNAME];
} JOYCAPSA;

typedef struct joyinfoex_tag {  // 52 bytes
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
} JOYINFOEX;

// size must be sizeof(JOYCAPSA); info->dwSize must be sizeof(JOYINFOEX).
MMRESULT joyGetDevCapsA(UINT_PTR joystick, JOYCAPSA* caps, UINT size);
MMRESULT joyGetPosEx(UINT joystick, JOYINFOEX* info);
