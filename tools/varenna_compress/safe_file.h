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

#include <sys/types.h>

#include <functional>
#include <set>
#include <string>
#include <utility>

// Checks, before any work, that `folder` exists, is a folder and that a file
// can be made in it (by making and removing one). False with the reason.
bool checkOutputFolder(const std::string& folder, std::string* reason);

// True when something (even a dangling symbolic link) has this name.
bool pathExists(const std::string& path);

// Files a run must not replace, even with --force: the pictures it reads
// (an output or the CSV file over one would destroy it) and the outputs it
// has written (the CSV file over one would lose it). Known by the file a name
// leads to, so that another spelling of the name or a hard link is caught.
class FilesOfTheRun {
public:
    // The file `path` leads to, links followed; nothing when there is none.
    void add(const std::string& path);
    // Whether the entry `path` itself is one of them. A link is not followed:
    // the rename over a link replaces the link, never the file it leads to.
    bool holds(const std::string& path) const;

private:
    std::set<std::pair<dev_t, ino_t>> files;
};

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
