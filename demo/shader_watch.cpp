/*
 * Finds the shader file's includes by walking them from the file itself, and compares file stamps
 * to detect changes. markSeen rebuilds the list of names and stamps; changed only calls stat on
 * that list and reads no text, so new includes are picked up by the next markSeen. The list is
 * never empty, and its first entry is the shader file.
 */
#include "demo/shader_watch.h"

#include "gpu/shader_compiler.h"
#include "image/image_io.h"

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace {

// The text of a regular file, at most the compiler's source limit; "" for
// anything else.
std::string readText(const std::string& name) {
    const char* failure = nullptr;
    FILE* file = openRegularFile(name.c_str(), &failure);
    if (file == nullptr) return "";
    // The buffer starts at the full limit and is then cut to the bytes fread delivered, so a
    // longer file is read only in part.
    std::string text(SHADER_SOURCE_LIMIT, '\0');
    text.resize(std::fread(&text[0], 1, text.size(), file));
    std::fclose(file);
    return text;
}

// The names of the #include lines of a text, in order.
std::vector<std::string> includedNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = text.find("#", at)) != std::string::npos) {
        size_t word = text.find_first_not_of(" \t", at + 1);
        // Step past this '#' before any continue, or the same one would be found again without
        // end.
        at++;
        // Only the characters after '#' are checked, so an #include inside a comment is counted as
        // well and its file is watched too.
        if (word == std::string::npos || text.compare(word, 7, "include") != 0) continue;
        size_t open = text.find_first_not_of(" \t", word + 7);
        if (open == std::string::npos || (text[open] != '"' && text[open] != '<')) continue;
        size_t close = text.find_first_of(text[open] == '"' ? "\"\n" : ">\n", open + 1);
        // The closing delimiter has to come before the end of the line; otherwise the line names
        // no file.
        if (close == std::string::npos || text[close] == '\n') continue;
        names.push_back(text.substr(open + 1, close - open - 1));
    }
    return names;
}

}  // namespace

// The default stamp means "absent", so before the first markSeen changed() is true if the file
// exists.
ShaderFileWatch::ShaderFileWatch(std::string fileName) { files.push_back({std::move(fileName), Stamp()}); }

ShaderFileWatch::Stamp ShaderFileWatch::stampOf(const std::string& name) {
    Stamp stamp;
    struct stat info;
    // All failed lookups give the same default stamp, so a file that stays missing is no change,
    // while one that appears is.
    if (stat(name.c_str(), &info) != 0) return stamp;
    stamp.present = true;
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = info.st_mtim.tv_nsec;
    stamp.size = info.st_size;
    stamp.inode = (long long)info.st_ino;
    return stamp;
}

void ShaderFileWatch::markSeen() {
    std::vector<File> seen;
    std::vector<std::string> toRead = {files.front().name};
    while (!toRead.empty()) {
        std::string name = toRead.back();
        toRead.pop_back();
        bool known = false;
        for (const File& file : seen) known = known || file.name == name;
        if (known) continue;
        // The stamp before the text: a change while reading shows next time.
        seen.push_back({name, stampOf(name)});
        std::vector<std::string> included = includedNames(readText(name));
        // Names are taken from the back, so adding them in reverse visits the includes in the
        // order of the text, each followed by its own includes.
        toRead.insert(toRead.end(), included.rbegin(), included.rend());
    }
    files = std::move(seen);
}

bool ShaderFileWatch::changed() const {
    for (const File& file : files) {
        if (stampOf(file.name) != file.stamp) return true;
    }
    return false;
}

std::vector<std::string> ShaderFileWatch::watchedFiles() const {
    std::vector<std::string> names;
    for (const File& file : files) names.push_back(file.name);
    return names;
}
