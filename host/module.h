#pragma once
// The running program's path and the working directory.
//
// Paths are Linux paths: folders are separated by '/'.

#include "host/win_types.h"

// The full path of the program's executable (module must be null). Returns
// the length copied without the terminating NUL; when the buffer is too
// small the path is cut, still terminated, and size is returned; 0 on
// failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

BOOL SetCurrentDirectoryA(LPCSTR path);
