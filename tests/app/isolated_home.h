#pragma once
// IsolatedHome: for its lifetime, a fresh folder is the home (with an empty
// Desktop), the XDG configuration folder (so the settings registry starts
// empty) and the working directory; everything is restored and the folder
// removed afterwards. Declare it before any application object, whose
// constructor reads the registry and whose destructor writes it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class IsolatedHome {
public:
    IsolatedHome() {
        char pattern[] = "/tmp/varenna-app-XXXXXX";
        if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "no temporary folder";
        folder = pattern;
        desktop = folder + "/Desktop";
        mkdir(desktop.c_str(), 0700);
        save("HOME", oldHome, hadHome);
        save("XDG_CONFIG_HOME", oldConfigHome, hadConfigHome);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        if (getcwd(oldCwd, sizeof(oldCwd)) == nullptr) oldCwd[0] = 0;
        if (chdir(folder.c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder;
    }
    ~IsolatedHome() {
        if (oldCwd[0] != 0 && chdir(oldCwd) != 0) ADD_FAILURE() << "cannot go back to " << oldCwd;
        restore("HOME", oldHome, hadHome);
        restore("XDG_CONFIG_HOME", oldConfigHome, hadConfigHome);
        std::string command = "rm -rf '" + folder + "'";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << folder;
    }
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

    static void writeFile(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& path) {
        struct stat s;
        return stat(path.c_str(), &s) == 0;
    }

    std::string folder;
    std::string desktop;

private:
    static void save(const char* name, std::string& value, bool& had) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had) value = old;
    }
    static void restore(const char* name, const std::string& value, bool had) {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string oldHome, oldConfigHome;
    bool hadHome = false, hadConfigHome = false;
    char oldCwd[4096];
};
