#pragma once
// The one guarded open for every file the program reads or writes (pictures,
// shader files, the font, screenshots, the benchmark log, the desktop
// folder's configuration): regular files only, refused without blocking.
// A named pipe in a file's place would otherwise hold the program for ever
// inside fopen (waiting for a writer or a reader, with the window frozen); a
// device or a folder is no file of ours either.
//
// Both return null with the reason in *failure ("cannot open the file",
// "not a regular file", "cannot create the file") when they refuse or fail.

#include <stdio.h>

// Opens an existing regular file for reading ("rb").
FILE* openRegularFile(const char* fileName, const char** failure);

// Opens a regular file for writing from its start, creating it when missing
// and emptying it otherwise; `mode` is "w" or "wb". Something else of that
// name is left as it is.
FILE* createRegularFile(const char* fileName, const char* mode, const char** failure);

// The path names a folder (a link to one included): the readers' message
// for it says so, rather than reading its name as a file's.
bool isFolder(const char* path);
