// Numbered files: the first free name, the file whole before it takes it, a
// name taken meanwhile passed over, nothing left behind by a failure.

#include "app/numbered_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Exercises saveNumberedFile in a fresh temporary folder for each test, with writers that succeed,
// lose a race for the name or fail. The checks compare the complete folder listing as well as the
// returned path and error, so a leftover working file shows up even when the save itself went
// well.
class NumberedFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/varenna-numbered-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // Lists hidden entries too and skips just the two directory links, which is how a forgotten
    // temporary file is noticed. A folder that cannot be opened gives an empty set.
    std::set<std::string> names() const {
        std::set<std::string> found;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    found.insert(entry->d_name);
            closedir(dir);
        }
        return found;
    }
    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file exists.
    std::string read(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    }
    // A writer that writes `text`.
    static WriteNumberedFile writing(const std::string& text) {
        // The text is captured by value because the writer runs after this function has returned.
        return [text](const char* path, std::string*) {
            std::ofstream out(path, std::ios::binary);
            out << text;
            return bool(out);
        };
    }

    std::string folder;
};

TEST_F(NumberedFile, TheFirstFreeNameIsTakenAndAnythingOfANameTakesIt) {
    put("Shot00.dds", "mine");
    // A pipe and a directory occupy numbers 01 and 02: whatever holds a name takes it, not just
    // regular files.
    ASSERT_EQ(mkfifo((folder + "/Shot01.dds").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder + "/Shot02.dds").c_str(), 0700), 0);
    put("Shot04.dds", "mine too");
    std::string saved, error;
    // Numbers 00 to 02 are taken, so this save gets 03. The next one finds 03 and 04 taken as well
    // and gets 05.
    ASSERT_TRUE(saveNumberedFile(folder, "Shot", ".dds", writing("picture"), &saved, &error)) << error;
    EXPECT_EQ(saved, folder + "/Shot03.dds");
    EXPECT_EQ(read("Shot03.dds"), "picture");
    EXPECT_EQ(read("Shot00.dds"), "mine");
    EXPECT_EQ(read("Shot04.dds"), "mine too");
    ASSERT_TRUE(saveNumberedFile(folder, "Shot", ".dds", writing("next"), &saved, &error)) << error;
    EXPECT_EQ(saved, folder + "/Shot05.dds");
    EXPECT_EQ(names(), (std::set<std::string>{"Shot00.dds", "Shot01.dds", "Shot02.dds", "Shot03.dds", "Shot04.dds",
                                              "Shot05.dds"}))
        << "a hidden file is left";
    // Created in place, the file would have the mode the umask gives.
    mode_t mask = umask(0);
    // The mask can be read only by setting another, so the old one is put back at once.
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat(saved.c_str(), &status), 0);
    // With a mask of 022 this expects 0644. A file made by mkstemp and merely renamed would show
    // 0600.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST_F(NumberedFile, ANameTakenWhileTheFileIsWrittenIsPassedOver) {
    // Another program saves under the same first free name meanwhile.
    WriteNumberedFile racing = [this](const char* path, std::string*) {
        // Both names are still free when the save begins and are taken while the writer runs, so
        // the save has to move on twice, to 02.
        put("Shot00.dds", "the other program's");
        put("Shot01.dds", "the other program's too");
        // Written after the rival files: if the path were Shot00.dds itself, this would replace
        // the other program's text and the check below would fail.
        std::ofstream(path, std::ios::binary) << "ours";
        return true;
    };
    std::string saved, error;
    ASSERT_TRUE(saveNumberedFile(folder, "Shot", ".dds", racing, &saved, &error)) << error;
    EXPECT_EQ(saved, folder + "/Shot02.dds");
    EXPECT_EQ(read("Shot00.dds"), "the other program's");
    EXPECT_EQ(read("Shot01.dds"), "the other program's too");
    EXPECT_EQ(read("Shot02.dds"), "ours");
    EXPECT_EQ(names().size(), 3u) << "a hidden file is left";
}

TEST_F(NumberedFile, FailuresSayWhyAndLeaveNothing) {
    std::string saved, error;
    // The writer's failure: its reason, and no file of any name.
    WriteNumberedFile failing = [](const char* path, std::string* why) {
        // Leaves a partly written file behind before reporting failure, so there is something for
        // the save to remove.
        std::ofstream(path, std::ios::binary) << "half";
        *why = "the picture could not be read";
        return false;
    };
    EXPECT_FALSE(saveNumberedFile(folder, "Shot", ".dds", failing, &saved, &error));
    EXPECT_EQ(error, "the picture could not be read");
    // The streamed part is evaluated only when the check fails, which means the set has an element
    // for begin() to point at.
    EXPECT_TRUE(names().empty()) << *names().begin();

    // Every name taken: said so, and the writer is not asked.
    for (int n = 0; n < NUMBERED_FILE_SLOTS; n++) {
        char name[32];
        // Two digits with a leading zero, so 7 becomes Shot07.dds, the form the save looks for.
        std::snprintf(name, sizeof name, "Shot%02d.dds", n);
        put(name, "taken");
    }
    bool asked = false;
    // The assignment is also the return value: the writer notes that it was called and reports
    // success.
    WriteNumberedFile noting = [&asked](const char*, std::string*) { return asked = true; };
    EXPECT_FALSE(saveNumberedFile(folder, "Shot", ".dds", noting, &saved, &error));
    EXPECT_FALSE(asked);
    EXPECT_EQ(error, "Shot00.dds to Shot99.dds all exist in " + folder);
    EXPECT_EQ(names().size(), size_t(NUMBERED_FILE_SLOTS));

    // A folder nothing can be made in.
    EXPECT_FALSE(saveNumberedFile(folder + "/missing", "Shot", ".dds", noting, &saved, &error));
    EXPECT_FALSE(asked);
    // Only the start of the message is compared, which leaves room for a reason after the folder
    // name.
    EXPECT_EQ(error.find("cannot create a file in " + folder + "/missing"), 0u) << error;
}

}  // namespace
