// Counter, sleep, module path, working directory and desktop folder.

#include "host/app_services.h"
#include "host/clock.h"
#include "host/module.h"
#include "host/shell_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A fresh folder in /tmp, removed with its contents at the end.
class TempFolder {
public:
    TempFolder() {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/host-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

void writeFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "w");
    // ASSERT in a helper leaves the helper, not the test that called it, so the test goes on
    // without the file.
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        const char* old = getenv(name);
        // Copied before the variable is changed, because the memory getenv points to may be
        // altered by setenv.
        if (old) saved = old, hadValue = true;
        // A null value removes the variable for the life of the object.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // The flag tells a variable that was set to an empty string from one that was not set, so
        // each is restored as it was.
        if (hadValue)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Holds the caller's pointer without copying the text, so the name must outlive the object;
    // the tests pass string literals.
    const char* name;
    std::string saved;
    bool hadValue = false;
};

}  // namespace

TEST(HostClock, CounterIsMonotonicInNanoseconds) {
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // 20 ms at 1,000,000,000 ticks a second are 20,000,000 ticks. There is no upper bound, since
    // the system may wake the thread later.
    EXPECT_GE(after.QuadPart - before.QuadPart, 20 * frequency.QuadPart / 1000) << "Sleep sleeps at least that long";
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(HostModule, ModuleFileNameIsTheExecutable) {
    char expected[PATH_MAX];
    // Linux links /proc/self/exe to the running program, which gives a path found independently of
    // the call under test.
    ASSERT_NE(realpath("/proc/self/exe", expected), nullptr);
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, strlen(path));
    EXPECT_STREQ(path, expected);

    char small[5];
    // Five bytes hold four characters and the NUL. Returning the full buffer size marks the cut,
    // because a path that fits returns its length without the NUL.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small) << "cut to the buffer";
    EXPECT_EQ(strlen(small), 4u);
    EXPECT_EQ(strncmp(small, expected, 4), 0);
    EXPECT_EQ(GetModuleFileNameA(nullptr, nullptr, 10), 0u);
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(1), path, MAX_PATH), 0u) << "only the program itself";
}

TEST(HostModule, SetCurrentDirectoryChangesTheWorkingDirectory) {
    // The working directory belongs to the whole process, so it is kept and restored at the end,
    // before the temporary folder is removed.
    char original[PATH_MAX];
    ASSERT_NE(getcwd(original, sizeof original), nullptr);
    TempFolder folder;
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path.c_str()));
    char now[PATH_MAX];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), folder.path);
    // GetCurrentDirectoryA reads it back, or asks for the room it needs.
    char read[PATH_MAX];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof read, read), DWORD(folder.path.size()));
    EXPECT_EQ(std::string(read), folder.path);
    // On success the result is the length without the NUL, but when the buffer is too small it is
    // the room needed, NUL included. It is thus one more than above, and a caller can pass it
    // straight back as the size.
    EXPECT_EQ(GetCurrentDirectoryA(4, read), DWORD(folder.path.size() + 1)) << "too small: the size needed";
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), DWORD(folder.path.size() + 1));
    EXPECT_FALSE(SetCurrentDirectoryA((folder.path + "/missing").c_str()));
    EXPECT_FALSE(SetCurrentDirectoryA(nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(original));
}

// The desktop is the XDG desktop directory when it exists, else home.
TEST(HostShellFolders, DesktopFolderFollowsTheXdgUserDirectories) {
    // A configured folder that is missing, or given as a relative path, leads to home and not to
    // ~/Desktop: the "Bureau" case creates Desktop and still expects home. The default name counts
    // when there is no configuration file.
    struct Case {
        const char* what;
        const char* userDirs;  // content of user-dirs.dirs, or null for no file
        const char* folder;    // folder made under home, or null
        const char* expected;  // "~" stands for home
    } cases[] = {
        {"configured and present", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "Schreibtisch",
         "~/Schreibtisch"},
        {"configured but missing", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "Desktop", "~"},
        {"no configuration, default present", nullptr, "Desktop", "~/Desktop"},
        {"no configuration, nothing present", nullptr, nullptr, "~"},
        {"relative path is ignored", "XDG_DESKTOP_DIR=\"Desk\"\n", "Desk", "~"},
        {"absolute path", "XDG_DESKTOP_DIR=\"/tmp\"\n", nullptr, "/tmp"},
        {"trailing slash dropped", "XDG_DESKTOP_DIR=\"$HOME/D/\"\n", "D", "~/D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the two environment objects, so it is destroyed after them: the
        // variables are restored before the folder they point to disappears.
        TempFolder home;
        std::string config = home.path + "/config";
        mkdir(config.c_str(), 0700);
        if (c.userDirs) writeFile(config + "/user-dirs.dirs", c.userDirs);
        if (c.folder) mkdir((home.path + "/" + c.folder).c_str(), 0700);
        ScopedEnv homeEnv("HOME", home.path.c_str());
        ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());
        char path[MAX_PATH];
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
        // Replaces a leading "~" by the temporary home, so "~/D" becomes the home path followed by
        // "/D"; "/tmp" is used unchanged.
        std::string expected = c.expected[0] == '~' ? home.path + (c.expected + 1) : c.expected;
        EXPECT_EQ(std::string(path), expected);
    }
}

TEST(HostShellFolders, UnknownFoldersAndOverlongPathsFail) {
    char path[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x0005, FALSE)) << "not a folder we know";
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, nullptr, CSIDL_DESKTOPDIRECTORY, FALSE));

    TempFolder home;
    std::string deep = home.path;
    // Each round adds 24 characters and one real folder, until the path is at least 10 longer than
    // MAX_PATH. The folders must exist, so that length is the reason for the failure.
    while (deep.size() < MAX_PATH + 10) {
        deep += "/folder-with-a-long-name";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ScopedEnv homeEnv("HOME", deep.c_str());
    // Points at a folder without a user-dirs.dirs file, and the deep home has no Desktop, so the
    // answer would be the overlong home path itself.
    ScopedEnv configEnv("XDG_CONFIG_HOME", home.path.c_str());
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE))
        << "a path that does not fit MAX_PATH is not cut";
}

TEST(HostAppServices, GetTimeCountsSecondsFromTheFirstCall) {
    float first = getTime();
    EXPECT_LT(first, 1.0f) << "counted from the first call, not from boot";
    Sleep(30);
    float later = getTime();
    // 30 ms of sleep have to appear as at least 0.03 seconds. The loose upper bound catches a
    // wrong unit while allowing for a slow machine.
    EXPECT_GE(later - first, 0.03f);
    EXPECT_LT(later - first, 5.0f);
}

TEST(HostAppServices, ErrorMessageGoesToStandardError) {
    testing::internal::CaptureStderr();
    errorMessage("Couldn't load \"x.shd\"");
    std::string text = testing::internal::GetCapturedStderr();
    // Searches for the message instead of comparing the whole output, so other text around it does
    // not matter.
    EXPECT_NE(text.find("Error: Couldn't load \"x.shd\""), std::string::npos) << text;
}

// A capture takes the messages of its thread, innermost first, and nothing
// reaches standard error (or a box) meanwhile; without one, they do again.
TEST(HostAppServices, ACaptureCollectsErrorMessagesInsteadOfShowingThem) {
    testing::internal::CaptureStderr();
    {
        // The blocks set the lifetimes: a capture ends with its object, and the inner one must end
        // before the outer one receives messages again.
        ErrorMessageCapture outer;
        errorMessage("first");
        {
            ErrorMessageCapture inner;
            errorMessage("compress.shd:3: 'x' : unknown variable");
            errorMessage("second line\n");
            errorMessage("third");
            // Messages are joined by one line end. The one that already ends in a line end gets no
            // second, so no blank line appears, and nothing follows the last message.
            EXPECT_EQ(inner.text(), "compress.shd:3: 'x' : unknown variable\nsecond line\nthird");
        }
        errorMessage("after the inner one");
        // Messages taken by the inner capture are not passed on to the outer one when it ends.
        EXPECT_EQ(outer.text(), "first\nafter the inner one");
    }
    // Ends the first capture of standard error before the next begins, as googletest allows one at
    // a time.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    errorMessage("shown again");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("shown again"), std::string::npos);
}
