#pragma once
// The settings registry: named, typed values under keys such as
// HKEY_CURRENT_USER\SOFTWARE\Tavik, with the calls, value types and result
// codes the system uses.
//
// Storage: one human-readable text file per key under the XDG configuration
// folder ($XDG_CONFIG_HOME, else $HOME/.config). A leading "SOFTWARE"
// component is dropped and the rest become folders and a file name, so
// HKEY_CURRENT_USER\SOFTWARE\Tavik lives in ~/.config/Tavik.reg. Each line
// holds one value:
//     "ShowFPS"=dword:00000001
//     "Title"="text, with \" and \\ escaped"
//     "Data"=hex(3):01,02,ff
// Lines that cannot be read are ignored (a damaged or foreign file never
// stops the reader); of two values whose names differ only in case, the
// first one counts.
//
// Writing: RegSetValueExA changes the value in the handle (queries through
// it see the change at once); RegFlushKey, and RegCloseKey, write every
// value set through the handle since its last write in one rewrite of the
// file, so that setting many values costs one write and a crash leaves all
// or none of them. A write re-reads the file, changes the values, keeps
// every other value (of any type) and every line it does not understand
// (comments, damaged or foreign lines) as it was, and replaces the file
// atomically (a temporary file unique to the write, flush, rename), so a
// crash or a full disk leaves the previous file; the values then stay
// pending in the handle for a later flush. The file keeps its permission
// bits. A UTF-8 byte-order mark at the start of the file is skipped. Writers of one key, threads and processes alike,
// take turns through an advisory lock on "<key file>.lock", so values two programs set at once all survive. A write
// that would make the file larger than the reader accepts (64 MiB) is refused with ERROR_FILE_TOO_LARGE. Opening a key
// for writing removes the temporaries of writers that died before finishing.
//
// Names of values compare without regard to case, as on the system the
// program was designed for. Only HKEY_CURRENT_USER is provided.

#include "host/win_types.h"

struct HKEY__;
typedef HKEY__* HKEY;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(uintptr_t(0x80000001u)))

enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

enum : REGSAM {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
};

enum : DWORD {
    REG_OPTION_NON_VOLATILE = 0,
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,
};

// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM samDesired, HKEY* result);

// Opens a key, creating it (and the folders above it) when missing.
// keyClass and securityAttributes are accepted and not used.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* keyClass, DWORD options,
                     REGSAM samDesired, const void* securityAttributes, HKEY* result, DWORD* disposition);

// The value at index (in file order). valueNameLength: in, the buffer's size
// in characters including the NUL; out, the name's length without it.
// ERROR_MORE_DATA when the name or the data does not fit; ERROR_NO_MORE_ITEMS
// past the last value. type, data and dataLength may be null.
LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameLength, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* dataLength);

// The value of that name; ERROR_FILE_NOT_FOUND when there is none,
// ERROR_MORE_DATA (with the size needed in dataLength) when data is too small.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataLength);

// Creates or replaces a value, written by the next RegFlushKey or
// RegCloseKey. The key must have been opened for writing. A name longer than
// 255 bytes is refused (ERROR_INVALID_PARAMETER), as is a value the reader
// would not take back (ERROR_FILE_TOO_LARGE).
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataLength);

// Writes the values set through the handle since its last write; the
// write's error (ERROR_DISK_FULL, ERROR_WRITE_FAULT, ERROR_FILE_TOO_LARGE,
// ERROR_ACCESS_DENIED) when that fails, the values then still pending.
LONG RegFlushKey(HKEY key);

// Writes what is pending, as RegFlushKey does, and frees the handle (also
// when the write fails; its error is returned).
LONG RegCloseKey(HKEY key);
