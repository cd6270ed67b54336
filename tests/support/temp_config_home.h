/*
 * SetUp makes the folder and notes the variable's earlier state; TearDown puts that state back,
 * then deletes the folder with all its contents. A derived fixture that overrides either one must
 * call it too.
 */
#pragma once
// A fresh, empty XDG configuration folder for one test: XDG_CONFIG_HOME
// points at it for the test's length, and it is removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

class TempConfigHome : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/varenna-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Kept apart from the value, so that a variable set to nothing is not restored as unset.
        hadOld = old != nullptr;
        // Copied, since the setenv below may invalidate the pointer getenv gave.
        if (hadOld) oldValue = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }

    void TearDown() override {
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string keyFile() const { return folder + "/Tavik.reg"; }

    void writeFile(const std::string& path, const std::string& content) {
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    std::string readFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string folder;

private:
    bool hadOld = false;
    std::string oldValue;
};
