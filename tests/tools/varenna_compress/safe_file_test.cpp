// Writing the user's files: the output folder's checks, no file replaced
// unasked (also one that appears during the write), nothing left behind by a
// failed write or by a run stopped by a signal.

#include "tools/varenna_compress/safe_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/varenna-compress-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        for (const std::string& name : names()) std::remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }

    // Every entry of the folder, hidden ones too.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        DIR* dir = opendir(folder.c_str());
        while (dir) {
            dirent* entry = readdir(dir);
            if (!entry) break;
            const std::string name = entry->d_name;
            if (name != "." && name != "..") found.push_back(name);
        }
        if (dir) closedir(dir);
        return found;
    }

    static void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string readText(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A writer that puts `text` into the temporary file.
    static auto writer(const std::string& text) {
        return [text](const char* temporary, std::string*) {
            writeText(temporary, text);
            return true;
        };
    }

    std::string folder;
};

TEST_F(SafeFileTest, OutputFolderChecks) {
    std::string reason;
    EXPECT_TRUE(checkOutputFolder(folder, &reason)) << reason;
    EXPECT_EQ(names(), std::vector<std::string>{}) << "the probe file stays behind";

    EXPECT_FALSE(checkOutputFolder(folder + "/missing", &reason));
    EXPECT_EQ(reason, "does not exist");

    writeText(folder + "/plain", "x");
    EXPECT_FALSE(checkOutputFolder(folder + "/plain", &reason));
    EXPECT_EQ(reason, "is not a folder");

    // sysfs makes no files, for root neither (permission bits would not
    // stop root).
    EXPECT_FALSE(checkOutputFolder("/sys", &reason));
    EXPECT_EQ(reason.rfind("cannot be written: ", 0), 0u) << reason;
}

TEST_F(SafeFileTest, WritesUnderATemporaryNameAndRenames) {
    const std::string path = folder + "/a.dds";
    std::string seenTemporary, error;
    ASSERT_TRUE(writeFileSafely(
        path, false,
        [&](const char* temporary, std::string*) {
            seenTemporary = temporary;
            EXPECT_FALSE(pathExists(path)) << "the final name exists before the write ends";
            writeText(temporary, "blocks");
            return true;
        },
        &error))
        << error;
    EXPECT_EQ(readText(path), "blocks");
    EXPECT_EQ(seenTemporary.rfind(folder + "/.a.dds-", 0), 0u) << seenTemporary;
    EXPECT_EQ(names(), std::vector<std::string>{"a.dds"});
}

// A final name of the longest length a folder takes is written too, though
// the temporary name cannot be the final one with its suffix then.
TEST_F(SafeFileTest, TheLongestFinalNameIsWritten) {
    const std::string path = folder + "/" + std::string(NAME_MAX - 4, 'n') + ".dds";
    std::string error;
    ASSERT_TRUE(writeFileSafely(path, false, writer("blocks"), &error)) << error;
    EXPECT_EQ(readText(path), "blocks");
    EXPECT_EQ(names().size(), 1u) << "a temporary file stays behind";
}

TEST_F(SafeFileTest, ExistingFilesAreReplacedOnlyWhenAsked) {
    const std::string path = folder + "/a.dds";
    writeText(path, "mine");
    std::string error;
    EXPECT_FALSE(writeFileSafely(path, false, writer("new"), &error));
    EXPECT_EQ(error, path + " exists (--force replaces it)");
    EXPECT_EQ(readText(path), "mine");

    // A file that appears while the output is being written is kept too.
    const std::string late = folder + "/late.dds";
    EXPECT_FALSE(writeFileSafely(
        late, false,
        [&](const char* temporary, std::string*) {
            writeText(late, "theirs");
            writeText(temporary, "new");
            return true;
        },
        &error));
    EXPECT_EQ(readText(late), "theirs");
    EXPECT_NE(error.find("exists"), std::string::npos) << error;

    ASSERT_TRUE(writeFileSafely(path, true, writer("new"), &error)) << error;
    EXPECT_EQ(readText(path), "new");
    EXPECT_EQ(names().size(), 2u) << "a temporary file stays behind";
}

TEST_F(SafeFileTest, AFailedWriteLeavesNothing) {
    std::string error;
    EXPECT_FALSE(writeFileSafely(
        folder + "/a.dds", false,
        [](const char* temporary, std::string* why) {
            writeText(temporary, "half");
            *why = "the device was lost";
            return false;
        },
        &error));
    EXPECT_EQ(error, "the device was lost");
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// A run stopped by SIGTERM in the middle of a write: the process ends by the
// signal, and neither the file nor its temporary is left.
TEST_F(SafeFileTest, AStoppedRunRemovesItsTemporaryFile) {
    const std::string path = folder + "/a.dds";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installStopCleanup();
        std::string error;
        writeFileSafely(
            path, false,
            [](const char* temporary, std::string*) {
                writeText(temporary, "half");
                raise(SIGTERM);
                return true;
            },
            &error);
        _exit(0);  // not reached when the signal ends the run
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run went on after SIGTERM";
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

}  // namespace
