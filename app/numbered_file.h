#pragma once
// Files the program saves under numbered names in a folder,
// "<stem>00<suffix>" ... "<stem>99<suffix>", the first free one (a gap is
// filled first). The file is written under a hidden name beside them and
// takes its numbered name only once whole, through link(), which refuses a
// name that exists: a reader watching the folder never finds half a file,
// and two programs saving at once never replace each other's. Anything of
// a numbered name takes it (a named pipe or a folder too).

#include <functional>
#include <string>

constexpr int NUMBERED_FILE_SLOTS = 100;

// Writes the file at `path` (the hidden name); false with the reason.
using WriteNumberedFile = std::function<bool(const char* path, std::string* error)>;

// Saves through `write` under the first free name: the path in `saved`, or
// false with the reason in `error` (every name taken, the hidden file not
// made, the writer's reason, the naming's); nothing is left behind on a
// failure. `write` is not called when every name is taken.
bool saveNumberedFile(const std::string& folder, const char* stem, const char* suffix, const WriteNumberedFile& write,
                      std::string* saved, std::string* error);
