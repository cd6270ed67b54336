#pragma once
// Tells when a shader file, or a file it includes, has changed on disk, so
// that the demo can compile it again while it runs.
//
// The files watched are the shader file and every file named by an
// #include "name" or #include <name> line in it or in a file it includes,
// each once (a cycle ends where a file comes again), resolved as the
// renderer's compiles resolve them: relative to the working folder. A file's
// stamp is its modification time, size and inode, or its absence, so a
// file saved in place, replaced by a rename, deleted or made again all
// count as changes. Only regular files are read for includes.

#include <string>
#include <vector>

class ShaderFileWatch {
public:
    explicit ShaderFileWatch(std::string fileName);

    // Takes the files and their stamps as they are now as the ones seen;
    // called after each compile, good or bad.
    void markSeen();
    // True when a seen file's stamp differs from what is on disk now.
    bool changed() const;

    const std::string& fileName() const { return files.front().name; }
    // The files of the last markSeen: the shader file first.
    std::vector<std::string> watchedFiles() const;

private:
    struct Stamp {
        bool present = false;
        long long seconds = 0, nanoseconds = 0, size = 0, inode = 0;
        bool operator!=(const Stamp& o) const {
            return present != o.present || seconds != o.seconds || nanoseconds != o.nanoseconds || size != o.size ||
                   inode != o.inode;
        }
    };
    struct File {
        std::string name;
        Stamp stamp;
    };
    static Stamp stampOf(const std::string& name);

    std::vector<File> files;
};
