/*
 * Runs the registry calls against a real key file in a temporary config folder and checks both the
 * returned codes and the bytes on disk. The fixture wraps creating, opening, setting and
 * enumerating, so a test reads as a series of handle operations; values set through a write handle
 * reach the file at its flush or close, which is why tests close the writer before opening a
 * reader. Several tests write the key file directly first, to feed the parser lines that the calls
 * themselves would not produce. Tests that need another process fork one and learn its result from
 * the exit status. The write limit used to imitate a full disk outlasts a handle, so the fixture
 * lifts it after each test.
 */
#include "host/registry.h"
#include "host/registry_testing.h"
#include "tests/support/temp_config_home.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The helpers default to SOFTWARE\Tavik, the key whose file keyFile() names. They record failures
// with EXPECT, so a test continues after one; where a bad handle would spoil what follows, the
// test has to assert on it itself.
class Registry : public TempConfigHome {
protected:
    // Returns a write handle that the caller must close, since the close is also what writes
    // pending values. It works for a key that already exists as well, and several tests use it to
    // reopen one for writing.
    HKEY create(const char* path = "SOFTWARE\\Tavik") {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, "REG_SZ", REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                  &key, &disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // Opens for reading and does not create: a key without a file is recorded as a failure. The
    // caller closes the handle.
    HKEY open(const char* path = "SOFTWARE\\Tavik") {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
        return key;
    }

    // Success here means the value was accepted by the handle, not that it is on disk yet.
    void setDword(HKEY key, const char* name, DWORD value) {
        EXPECT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
    }

    // The terminating NUL is part of the stored data, so "abcdef" is stored as 7 bytes. Tests that
    // compare data or sizes count it too.
    void setString(HKEY key, const char* name, const char* text) {
        EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(strlen(text) + 1)),
                  ERROR_SUCCESS);
    }

    struct Value {
        std::string name;
        DWORD type;
        std::vector<BYTE> data;
    };

    // Walks the indexes from 0 until the call reports no more items, which keeps the order of the
    // file. Any other error is recorded and ends the walk, because repeating the loop with a
    // lasting error would not terminate. Data longer than 256 bytes would be such an error.
    std::vector<Value> enumerate(HKEY key) {
        std::vector<Value> values;
        for (DWORD i = 0;; i++) {
            char name[256];
            // Both lengths are read as buffer sizes and overwritten with the actual sizes, so they
            // are set anew each round. Carried over, a 5-byte name would leave the next call
            // believing the buffer has room for 5.
            DWORD nameLength = sizeof(name), type = 0;
            BYTE data[256];
            DWORD dataLength = sizeof(data);
            LONG status = RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength);
            if (status == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(status, ERROR_SUCCESS);
            if (status != ERROR_SUCCESS) break;
            // The length passed in counts the room for the NUL, the length handed back does not.
            EXPECT_EQ(nameLength, strlen(name));
            values.push_back(Value{name, type, std::vector<BYTE>(data, data + dataLength)});
        }
        return values;
    }

    void TearDown() override {
        // Done here rather than at the end of a test because a failed ASSERT leaves the test body
        // early, and a limit still in force would make later tests fail with a full disk.
        registrySetWriteLimitForTesting(-1);
        TempConfigHome::TearDown();
    }

    std::vector<std::string> folderEntries() {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return names;
        // Names starting with a dot are skipped, which covers the folder's own "." and ".."
        // entries. The order of readdir is unspecified, hence the sort below before lists are
        // compared.
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Sets `count` DWORD values named prefix0, prefix1 ... through one handle;
    // true when every call succeeded.
    static bool setMany(const std::string& prefix, int count) {
        // Reports through its return value instead of EXPECT because it also runs in a forked
        // child, where a recorded failure would stay in the child's copy of the test state.
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        bool all = true;
        for (int i = 0; i < count; i++) {
            DWORD value = DWORD(i);
            std::string name = prefix + std::to_string(i);
            // A failed set is remembered but does not end the loop, so the remaining values are
            // still attempted and the handle is still closed.
            if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) !=
                ERROR_SUCCESS)
                all = false;
        }
        RegCloseKey(key);
        return all;
    }

    // Names of every value of the key.
    std::vector<std::string> valueNames() {
        std::vector<std::string> names;
        HKEY reader = open();
        for (const Value& v : enumerate(reader)) names.push_back(v.name);
        RegCloseKey(reader);
        // Concurrent writers may leave their values in any interleaving, so callers compare sorted
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Waits for a child until a deadline; false (and the child killed) when it
// has not ended by then or did not exit with status 0.
bool childSucceeded(pid_t child, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // With WNOHANG, 0 means the child is still running. Polling lets a deadlocked child end in a
    // test failure instead of a hang.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // The killed child still has to be collected, or it would remain as a zombie of the
            // test program.
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal, such as one that exceeds its processor-time limit, does not count
    // as exited and so gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Registry, MissingKeyCannotBeOpenedForReading) {
    // Starts as a non-null value so that the check below proves the failed open sets the handle to
    // null, rather than leaving it untouched.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST_F(Registry, KeyPathMapsToOneFileUnderTheConfigFolder) {
    HKEY key = create();
    setDword(key, "ShowFPS", 1);
    RegCloseKey(key);
    EXPECT_NE(readFile(keyFile()).find("\"ShowFPS\"=dword:00000001"), std::string::npos);

    // The SOFTWARE part is dropped, the middle parts become folders and the last becomes the file
    // name: SOFTWARE\Studio\Tool gives Studio/Tool.reg. Creating the key is enough to make the
    // folder and the file, with no value set.
    HKEY nested = create("SOFTWARE\\Studio\\Tool");
    RegCloseKey(nested);
    struct stat info;
    EXPECT_EQ(stat((folder + "/Studio/Tool.reg").c_str(), &info), 0);
}

TEST_F(Registry, PathsThatLeaveTheConfigFolderAreRefused) {
    // The cases cover a parent step in the middle and alone, a slash inside one part, the root
    // with no key below it, an empty path and a "." part. Since parts become folder names, a slash
    // or a dot step could otherwise lead to a different file.
    const char* paths[] = {"SOFTWARE\\..\\x", "..", "SOFTWARE\\a/b", "SOFTWARE", "", "SOFTWARE\\.\\x"};
    for (const char* path : paths) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_INVALID_PARAMETER)
            << path;
        EXPECT_EQ(key, nullptr);
    }
}

TEST_F(Registry, ValuesOfEveryTypeRoundTripAndSurviveOtherWrites) {
    HKEY key = create();
    // Quotes, backslashes and line breaks have a meaning in the line-based file, so this text
    // comes back intact just when writing escapes them and reading undoes it.
    setString(key, "Title", "quote \" backslash \\ newline \n tab \t end");
    const BYTE binary[] = {0, 1, 0xfe, 0xff};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, binary, sizeof(binary)), ERROR_SUCCESS);
    setDword(key, "Width", 1024);
    setDword(key, "width", 800);  // same value, other case: replaced, name kept
    RegCloseKey(key);

    HKEY reader = open();
    std::vector<Value> values = enumerate(reader);
    // Four sets give three values, because "width" replaced "Width".
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "Title");
    EXPECT_EQ(values[0].type, DWORD(REG_SZ));
    const char* title = "quote \" backslash \\ newline \n tab \t end";
    EXPECT_EQ(values[0].data, std::vector<BYTE>(title, title + strlen(title) + 1));
    EXPECT_EQ(values[1].type, DWORD(REG_BINARY));
    EXPECT_EQ(values[1].data, std::vector<BYTE>(binary, binary + 4));
    EXPECT_EQ(values[2].name, "Width");
    DWORD width = 0, size = 4, type = 0;
    // Lookup ignores case as well: "WIDTH" finds the value stored as "Width" and yields the 800 of
    // the second set.
    EXPECT_EQ(RegQueryValueExA(reader, "WIDTH", nullptr, &type, reinterpret_cast<BYTE*>(&width), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(width, 800u);
    RegCloseKey(reader);
}

TEST_F(Registry, QueryAndEnumerateReportSizes) {
    HKEY key = create();
    setString(key, "Name", "abcdef");
    RegCloseKey(key);
    // A name longer than a value name may be (another program's) is still
    // enumerated, with its size.
    writeFile(keyFile(), readFile(keyFile()) + "\"" + std::string(300, 'n') + "\"=dword:00000005\n");

    HKEY reader = open();
    BYTE small[2];
    DWORD size = sizeof(small);
    // With 2 bytes of room for 7, the call fails but still stores the needed size, so a caller can
    // allocate and ask again.
    EXPECT_EQ(RegQueryValueExA(reader, "Name", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    size = 0;
    // A null buffer asks for the size alone, which is a success even though the size passed in is
    // 0.
    EXPECT_EQ(RegQueryValueExA(reader, "Name", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(RegQueryValueExA(reader, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    char name[256];
    DWORD nameLength = sizeof(name);
    // The 300-character name does not fit the 256-byte buffer, yet it keeps its index. The end of
    // the list is therefore at 2, and a caller can tell a long name from the end.
    EXPECT_EQ(RegEnumValueA(reader, 1, name, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    nameLength = sizeof(name);
    EXPECT_EQ(RegEnumValueA(reader, 2, name, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(reader);
}

TEST_F(Registry, DamagedFileKeepsItsReadableLines) {
    // Apart from the comment and "Good", each line breaks in its own way: an unclosed name, digits
    // that are not hexadecimal, nine digits instead of eight, an incomplete byte, an unknown
    // escape and no value at all. None of them may stop the lines after it from being read.
    std::string garbage =
        "; comment\n"
        "\"Good\"=dword:0000002a\n"
        "\"NoEnd=dword:00000001\n"
        "\"Bad\"=dword:zz\n"
        "\"TooLong\"=dword:123456789\n"
        "\"Hex\"=hex(3):01,0\n"
        "\"Escape\"=\"\\q\"\n"
        "random words\n";
    const char binaryLine[] = "\0\xff\x01\"Bin\"=dword:1\n";
    // The length is given explicitly because the line begins with a NUL, at which a plain
    // conversion would stop with an empty string. The -1 leaves out the literal's own terminator.
    garbage += std::string(binaryLine, sizeof(binaryLine) - 1);
    garbage +=
        "\"good\"=dword:00000007\n"  // a second name differing in case: the first one counts
        "\"Text\"=\"ok\"\r\n"
        "\"Last\"=dword:00000003";  // no final newline
    writeFile(keyFile(), garbage);

    HKEY reader = open();
    std::vector<Value> values = enumerate(reader);
    RegCloseKey(reader);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "Good");
    DWORD good;
    memcpy(&good, values[0].data.data(), 4);
    // 0x2a is 42, so the first "Good" counts and not the later "good" with 7.
    EXPECT_EQ(good, 42u);
    EXPECT_EQ(values[1].name, "Text");
    EXPECT_EQ(values[2].name, "Last");
}

TEST_F(Registry, WriteKeepsValuesWrittenMeanwhileByAnotherHandle) {
    HKEY first = create();
    // Both handles exist before either one writes, so the second cannot have seen "A" when it was
    // opened. Its write has to merge with the file's present content; writing back its own view
    // would lose "A".
    HKEY second = create();
    setDword(first, "A", 1);
    setDword(second, "B", 2);
    RegCloseKey(first);
    RegCloseKey(second);
    HKEY reader = open();
    std::vector<Value> values = enumerate(reader);
    RegCloseKey(reader);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "A");
    EXPECT_EQ(values[1].name, "B");
}

TEST_F(Registry, FailedWriteLeavesThePreviousFileAndNoTemporary) {
    HKEY key = create();
    setDword(key, "Kept", 7);
    // The flush puts the value on disk while the handle stays open, which gives a known content to
    // compare with after each failed write.
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    std::string before = readFile(keyFile());

    // The limits stop the write before the first byte, after one byte, part way and one byte short
    // of the end. The value 99 is written as dword:00000063, as long as dword:00000007, so a limit
    // of the old size less one is too small by exactly one byte.
    for (long long limit : {0LL, 1LL, 20LL, (long long)before.size() - 1}) {
        registrySetWriteLimitForTesting(limit);
        setDword(key, "Kept", 99);
        EXPECT_EQ(RegFlushKey(key), ERROR_DISK_FULL) << "limit " << limit;
        // Lifted in each round before the file is examined, and so that the close after the loop
        // can write.
        registrySetWriteLimitForTesting(-1);
        EXPECT_EQ(readFile(keyFile()), before) << "limit " << limit;
    }
    setDword(key, "Kept", 7);  // as in the file: what stays pending is written back unchanged
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The lock file is expected to remain beside the key file; a leftover temporary would appear
    // here as a third name.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"Tavik.reg", "Tavik.reg.lock"}));
}

TEST_F(Registry, ConcurrentWritersLoseNoValue) {
    const int count = 150;
    std::vector<std::string> expected;
    for (const char* prefix : {"First", "Second"})
        for (int i = 0; i < count; i++) expected.push_back(prefix + std::to_string(i));
    std::sort(expected.begin(), expected.end());

    // Two programs.
    pid_t children[2];
    const char* prefixes[2] = {"First", "Second"};
    for (int c = 0; c < 2; c++) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        // _exit ends the child at once, without running exit handlers or flushing output buffers
        // copied from the parent, so the rest of the test runs in the parent alone.
        if (children[c] == 0) _exit(setMany(prefixes[c], count) ? 0 : 1);
    }
    for (int c = 0; c < 2; c++)
        EXPECT_TRUE(childSucceeded(children[c], 120)) << "every set of writer " << c << " succeeds";
    EXPECT_EQ(valueNames(), expected) << "two processes";
    // The threads set the same names as the processes did, so with the old file in place a value
    // they lost would still be found.
    ASSERT_EQ(remove(keyFile().c_str()), 0);

    // Two threads of one program.
    bool succeeded[2] = {false, false};
    // Each thread writes its own element of the array, and the array is read after both joins, so
    // the flags need no lock.
    std::thread first([&] { succeeded[0] = setMany("First", count); });
    std::thread second([&] { succeeded[1] = setMany("Second", count); });
    first.join();
    second.join();
    EXPECT_TRUE(succeeded[0] && succeeded[1]) << "every set of both threads succeeds";
    EXPECT_EQ(valueNames(), expected) << "two threads";
}

TEST_F(Registry, WriteKeepsLinesItDoesNotUnderstandAndTheFilesMode) {
    std::string before =
        "; my own notes\n"
        "\"Width\"=dword:00000010\n"
        "# a foreign line\n"
        "\"width\"=dword:00000020\n"  // a later duplicate: not a value, kept as it is
        "\"Future\"=qword:0000000000000001\n"
        "\"Text\"=\"ok\"\r\n";
    writeFile(keyFile(), before);
    // A mode narrower than the one new files usually get, so a rewrite that replaces the file
    // without carrying the mode over would be noticed.
    ASSERT_EQ(chmod(keyFile().c_str(), 0600), 0);
    HKEY key = create();
    setDword(key, "Width", 0x30);
    setDword(key, "Added", 1);
    RegCloseKey(key);
    // The changed value stays on its line, with 0x30 in place of 0x10, and the new one goes to the
    // end. The one difference in an untouched line is that the CR LF after "Text" becomes LF.
    EXPECT_EQ(readFile(keyFile()),
              "; my own notes\n"
              "\"Width\"=dword:00000030\n"
              "# a foreign line\n"
              "\"width\"=dword:00000020\n"
              "\"Future\"=qword:0000000000000001\n"
              "\"Text\"=\"ok\"\n"
              "\"Added\"=dword:00000001\n");
    struct stat info;
    ASSERT_EQ(stat(keyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(Registry, ValueTheReaderCouldNotTakeIsRefusedAndTheKeyKept) {
    HKEY key = create();
    setDword(key, "Kept", 7);
    // Written as hex, 3 characters a byte: past the reader's 64 MiB.
    std::vector<BYTE> huge(23u << 20, 0xab);
    // 23 MiB at 3 characters a byte is 69 MiB of text. The refusal comes at the set, so the value
    // does not become pending and the close can still write "Kept".
    EXPECT_EQ(RegSetValueExA(key, "Huge", 0, REG_BINARY, huge.data(), DWORD(huge.size())), ERROR_FILE_TOO_LARGE);
    RegCloseKey(key);
    HKEY reader = open();
    // open() merely records a failure, so the handle is asserted before it is used: a file too
    // large to read would show up here.
    ASSERT_NE(reader, nullptr);
    DWORD kept = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(reader, "Kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&kept), &size), ERROR_SUCCESS);
    EXPECT_EQ(kept, 7u);
    EXPECT_EQ(RegQueryValueExA(reader, "Huge", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(reader);
}

TEST_F(Registry, OpeningForWritingRemovesTemporariesOfDeadWriters) {
    // A child that has ended and been collected provides a process id that belonged to a real
    // process which is now gone.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // The parent of the test program stands for a live writer, since its id stays in use while the
    // test waits for nothing from it.
    std::string deadId = std::to_string(dead), liveId = std::to_string(getppid());
    // Makes the key file and its lock file first, so the later listings differ by the temporaries
    // alone.
    RegCloseKey(create());
    const char* kept[] = {"Tavik.reg", "Tavik.reg.lock"};
    struct {
        std::string name;
        bool stale;
    } temporaries[] = {
        {"Tavik.reg.tmp." + deadId + ".3", true},  {"Tavik.reg.tmp." + deadId, true},  // as older versions named them
        {"Tavik.reg.tmp." + liveId + ".0", false}, {"Other.reg.tmp." + deadId + ".0", false},  // another key's
        {"Tavik.reg.tmp.x" + deadId, false},
    };
    for (auto& t : temporaries) writeFile(folder + "/" + t.name, "\"Half\"=dw");
    RegCloseKey(open());  // reading leaves them
    EXPECT_EQ(folderEntries().size(), 2 + sizeof(temporaries) / sizeof(temporaries[0]));

    // Of the five temporaries the two stale ones go. A live process's file, another key's file and
    // a name whose id part is not a number stay, which with the key file and the lock leaves five
    // entries.
    RegCloseKey(create());
    std::vector<std::string> expected(kept, kept + 2);
    for (auto& t : temporaries)
        if (!t.stale) expected.push_back(t.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(), expected);
}

// Reading enumerates the values and queries each by name, as the settings
// store does. In a child with a processor-time limit: a lookup that walks
// every value makes 200,000 of them take minutes.
TEST_F(Registry, ReadingManyValuesTakesTimeInProportion) {
    std::string content;
    const int count = 200000;
    for (int i = 0; i < count; i++) content += "\"Value" + std::to_string(i) + "\"=dword:00000001\n";
    writeFile(keyFile(), content);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // At 20 seconds of processor time the system sends SIGXCPU, which ends the child by
        // default, and childSucceeded() then returns false. Setting it in the child leaves the
        // test program itself unlimited.
        rlimit limit{20, 21};
        setrlimit(RLIMIT_CPU, &limit);
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, KEY_READ, &key) != ERROR_SUCCESS) _exit(1);
        int found = 0;
        for (DWORD index = 0;; index++) {
            char name[256];
            DWORD nameLength = sizeof(name), type = 0;
            // The value's data is not requested here; the query by name below fetches it, so each
            // round exercises one lookup.
            if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
            DWORD value, size = 4;
            if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
                found++;
        }
        RegCloseKey(key);
        _exit(found == count ? 0 : 1);
    }
    // The 120 seconds are elapsed time, wider than the processor limit so that a busy machine does
    // not fail the test.
    EXPECT_TRUE(childSucceeded(child, 120));
}

TEST_F(Registry, SomethingElseInTheKeyFilesPlaceIsRefusedAndKept) {
    // A folder and a named pipe where the key file belongs: opening must
    // neither wait on the pipe nor replace what is there.
    struct {
        const char* what;
        int (*make)(const char*);
    } cases[] = {
        {"folder", [](const char* p) { return mkdir(p, 0755); }},
        {"named pipe", [](const char* p) { return mkfifo(p, 0644); }},
    };
    for (auto& c : cases) {
        ASSERT_EQ(c.make(keyFile().c_str()), 0) << c.what;
        HKEY key = nullptr;
        // Opening a pipe for reading normally blocks until a writer appears, so an open without a
        // check for a regular file would hang here.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, KEY_READ, &key), ERROR_ACCESS_DENIED)
            << c.what;
        EXPECT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Tavik", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED)
            << c.what;
        EXPECT_EQ(key, nullptr);
        struct stat info;
        // lstat examines the entry itself without following a link, so a replacement of any kind
        // at this path is seen.
        ASSERT_EQ(lstat(keyFile().c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << c.what << " was replaced";
        // remove() deletes an empty folder as well as a pipe, which clears the path for the next
        // case.
        ASSERT_EQ(remove(keyFile().c_str()), 0);
    }
}

TEST_F(Registry, ALinkedKeyFileStaysALink) {
    std::string target = folder + "/kept-elsewhere.reg";
    writeFile(target, "\"Old\"=dword:00000001\n");
    ASSERT_EQ(symlink(target.c_str(), keyFile().c_str()), 0);
    HKEY key = create();
    setDword(key, "New", 2);
    RegCloseKey(key);
    struct stat info;
    // lstat describes the link, where stat would describe its target. Renaming a new file over the
    // link's path would leave a regular file here and the target without "New".
    ASSERT_EQ(lstat(keyFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    std::string content = readFile(target);
    EXPECT_NE(content.find("\"Old\"=dword:00000001"), std::string::npos);
    EXPECT_NE(content.find("\"New\"=dword:00000002"), std::string::npos);
}

// Values set through one handle are written in one rewrite of the file, at
// the flush or the close: with room on the disk for just the final file the
// writes all go through (one write per value would have run out of room long
// before), and the handle sees its values before they are written.
TEST_F(Registry, ManyValuesSetThroughOneHandleCostOneWrite) {
    HKEY key = create();
    for (int i = 0; i < 30; i++) setDword(key, ("Value" + std::to_string(i)).c_str(), DWORD(i));
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Value29", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 29u);
    // Creating the key has already written the file without values, so its content at this point
    // is the header used below.
    EXPECT_EQ(readFile(keyFile()).find("Value"), std::string::npos) << "written before the flush";
    std::string header = readFile(keyFile());
    std::string lines;
    for (int i = 0; i < 30; i++) {
        char line[64];
        // The format has to match the file's own, eight lowercase hexadecimal digits: 29 becomes
        // 0000001d.
        std::snprintf(line, sizeof line, "\"Value%d\"=dword:%08x\n", i, unsigned(i));
        lines += line;
    }
    // The limit is exactly the size of the final file, so one more byte written while it is in
    // force would exceed it.
    registrySetWriteLimitForTesting((long long)(header.size() + lines.size()));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    registrySetWriteLimitForTesting(-1);
    EXPECT_EQ(readFile(keyFile()), header + lines);
}

// A value name is at most 255 bytes, the longest a reader takes back; a
// longer one is refused when set rather than written and never read.
TEST_F(Registry, ANameLongerThan255BytesIsRefusedWhenSet) {
    HKEY key = create();
    std::string longest(255, 'n'), tooLong(256, 'n');
    DWORD value = 5;
    // Called directly, because setDword() would record the expected refusal as a failure.
    EXPECT_EQ(RegSetValueExA(key, tooLong.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_INVALID_PARAMETER);
    setDword(key, longest.c_str(), 5);
    RegCloseKey(key);
    HKEY reader = open();
    std::vector<Value> values = enumerate(reader);  // 256-byte name buffers
    RegCloseKey(reader);
    // One value shows that the refused name left nothing behind. The accepted one fits the buffer
    // of enumerate() exactly: 255 bytes and the NUL.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, longest);
}

// An editor's UTF-8 byte-order mark does not void the first line.
TEST_F(Registry, AByteOrderMarkAtTheStartIsSkipped) {
    writeFile(keyFile(), "\xEF\xBB\xBF\"First\"=dword:00000001\n\"Second\"=dword:00000002\n");
    HKEY reader = open();
    std::vector<Value> values = enumerate(reader);
    RegCloseKey(reader);
    // With the mark counted as text, the first line would not begin with a quote and one value
    // would be left.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "First");
}

TEST_F(Registry, ReadOnlyHandleRefusesWrites) {
    // Opening for reading does not create the key, so it has to exist beforehand.
    RegCloseKey(create());
    HKEY reader = open();
    DWORD value = 1;
    EXPECT_EQ(RegSetValueExA(reader, "X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
}

}  // namespace
