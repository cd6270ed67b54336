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
// Copies the working directory and returns its length without the NUL; when
// the buffer is too small, copies nothing and returns the size it needs
// (with the NUL); 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
