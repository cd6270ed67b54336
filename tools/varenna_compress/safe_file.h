#pragma once
// Writing the user's files so that none is ever left half written or
// replaced unasked: each file is written under a temporary name beside its
// final one (".<name>-XXXXXX", hidden, never ending in the final extension),
// flushed to the disk, and only then renamed to its name. Without `replace`
// the rename refuses an existing file, even one that appeared while the file
// was being written.
//
// A run stopped by SIGINT, SIGTERM or SIGHUP removes the temporary file it
// was writing (installStopCleanup); a run killed outright can leave one
// hidden temporary file, never a partial file under the final name.

#include <functional>
#include <string>

// Checks, before any work, that `folder` exists, is a folder and that a file
// can be made in it (by making and removing one). False with the reason.
bool checkOutputFolder(const std::string& folder, std::string* reason);

// True when something (even a dangling symbolic link) has this name.
bool pathExists(const std::string& path);

// Writes `path` through `write`, which is given the temporary name to write
// the whole file to and returns false with the reason when it cannot (a
// reason naming the temporary file is reported with the final name instead).
// False with the reason when anything fails; the temporary file is gone then.
bool writeFileSafely(const std::string& path, bool replace,
                     const std::function<bool(const char* temporaryPath, std::string* error)>& write,
                     std::string* error);

// Installs the handlers that remove the temporary file being written when the
// run is stopped by a signal, and then end it as the signal would have.
void installStopCleanup();
