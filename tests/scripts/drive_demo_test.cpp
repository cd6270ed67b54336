// scripts/drive-demo, the headless run of scripts/run, on the real program in
// a private X server: it keeps the run's files in the folder it is given,
// and it ends within a bounded time, saying why, when the program shows an
// error box (which blocks the program's message loop, so that neither Escape
// nor SIGTERM ends it).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string output;
};

Result runCommand(const std::string& command) {
    Result result;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
        int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

// A fresh folder holding a copy of the program's layout (app/bin with the
// program and its data, app/Textures), the run's folder (run/) and a stand-in
// for the user's own home (home/).
class DriveDemo : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs an X display (run under scripts/with-xvfb)";
        char pattern[] = "/tmp/varenna-drive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const fs::path build = std::getenv("VARENNA_BINARY_DIR");
        fs::create_directories(root / "app/bin");
        fs::create_directories(root / "home");
        // The program and every data file beside it (the other programs of
        // bin/ are left out).
        for (const fs::directory_entry& entry : fs::directory_iterator(build / "bin")) {
            bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
            if (entry.is_regular_file() && (!executable || entry.path().filename() == "varenna"))
                fs::copy_file(entry.path(), root / "app/bin" / entry.path().filename());
        }
        fs::copy(build / "Textures", root / "app/Textures", fs::copy_options::recursive);
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    // drive-demo with a deadline far beyond its own bounded waits. At the
    // deadline its whole process group is killed, the program too, which
    // would otherwise keep the output pipe open.
    Result drive() {
        const std::string source = std::getenv("VARENNA_SOURCE_DIR");
        const std::string build = std::getenv("VARENNA_BINARY_DIR");
        return runCommand("HOME='" + (root / "home").string() + "' XDG_CONFIG_HOME= timeout -s KILL 150 bash '" +
                          source + "/scripts/drive-demo' '" + (root / "app/bin/varenna").string() + "' '" + build +
                          "/bin/to_png' '" + run().string() + "'");
    }
    fs::path run() const { return root / "run"; }
    bool homeIsUntouched() const { return fs::is_empty(root / "home"); }

    fs::path root;
};

TEST_F(DriveDemo, ARunKeepsItsFilesInItsOwnFolderAndSaysWhere) {
    Result result = drive();
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(run().string()), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("screenshot: " + (run() / "Screenshot00.dds").string()), std::string::npos)
        << result.output;
    EXPECT_TRUE(fs::exists(run() / "Screenshot00.png"));
    // A run that changes no setting writes no settings file; one that did
    // would write it here, and the home stays untouched either way.
    EXPECT_FALSE(fs::exists(run() / "Tavik.reg"));
    EXPECT_TRUE(fs::exists(run() / "stderr.txt"));
    EXPECT_TRUE(homeIsUntouched());
}

// Before, each of these waited for ever on the blocked program.
TEST_F(DriveDemo, AnErrorBoxEndsTheRunWithItsText) {
    struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"every screenshot name taken", "error box: Error: Couldn't save screenshot"},
        {"an empty Image.jpg", "error box: Error: Couldn't open"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(run());
        fs::create_directories(run());
        if (std::string(c.what) == "an empty Image.jpg") {
            std::ofstream(root / "app/bin/Image.jpg", std::ios::trunc);
        } else {
            for (int n = 0; n < 100; n++) {
                char name[32];
                std::snprintf(name, sizeof name, "Screenshot%02d.dds", n);
                std::ofstream(run() / name) << "taken";
            }
        }
        Result result = drive();
        EXPECT_NE(result.status, 128 + 9) << "timed out:\n" << result.output;
        EXPECT_NE(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(c.text), std::string::npos) << result.output;
        EXPECT_TRUE(homeIsUntouched());
    }
}

}  // namespace
