#pragma once
// The user's special folders. The desktop is the XDG desktop directory
// (XDG_DESKTOP_DIR of user-dirs.dirs in the XDG configuration folder, else
// ~/Desktop) when that folder exists, else the home directory.

#include "host/win_types.h"

enum : int { CSIDL_DESKTOP = 0x0000, CSIDL_DESKTOPDIRECTORY = 0x0010 };

// Writes the folder (without a trailing '/') into path, which must hold
// MAX_PATH characters. FALSE for another folder, or when the folder is not
// known or its path is longer than MAX_PATH - 1. create is not needed: the
// folder returned always exists.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
