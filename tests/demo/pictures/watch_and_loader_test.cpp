// The shader file watch (a change to the file or to a file it includes,
// however it is made, and nothing else, counts; cycles end) and the picture
// loader (readings come back in order on the caller's thread, the last of
// several waiting requests counts, a named pipe never blocks it).

#include "demo/picture_loader.h"
#include "demo/shader_watch.h"

#include "image/image.h"
#include "image/png.h"
#include "tests/image/fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Moves a file's modification time back by a second, so that a rewrite within
// the file system's clock step still shows as a change; a missing file stays
// missing.
void ageFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return;
    struct timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec -= 1;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Works in a scratch folder of its own, as the program works in its folder.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(original, sizeof original), nullptr);
        folder = scratchPath("watch");
        mkdir(folder.c_str(), 0700);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(original), 0); }

    char original[4096];
    std::string folder;
};

using ShaderWatch = InFolder;

template <class Condition>
bool waitFor(Condition done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

TEST_F(ShaderWatch, AChangeToTheFileOrAnIncludedFileCounts) {
    writeText("main.shd", "#include \"common.hlsli\"\n  #  include <more.hlsli>\n// #include \"\n[Vertex shader]\n");
    writeText("common.hlsli", "#include \"main.shd\"\n#include \"common.hlsli\"\n");  // cycles end
    writeText("more.hlsli", "float4 x;\n");
    for (const char* name : {"main.shd", "common.hlsli", "more.hlsli"}) ageFile(name);

    ShaderFileWatch watch("main.shd");
    EXPECT_TRUE(watch.changed()) << "nothing is seen before the first look";
    watch.markSeen();
    EXPECT_EQ(watch.watchedFiles(), (std::vector<std::string>{"main.shd", "common.hlsli", "more.hlsli"}));
    EXPECT_FALSE(watch.changed());

    struct Case {
        const char* what;
        void (*change)();
    } cases[] = {
        {"the file rewritten in place",
         [] { writeText("main.shd", "#include \"common.hlsli\"\n#include <more.hlsli>\n"); }},
        {"an included file's included file", [] { writeText("more.hlsli", "float4 y;\n"); }},
        {"an included file replaced by a rename",
         [] {
             writeText("new.hlsli", "#include \"main.shd\"\n");
             std::rename("new.hlsli", "common.hlsli");
         }},
        {"an included file deleted", [] { std::remove("more.hlsli"); }},
        {"an included file made again", [] { writeText("more.hlsli", "float4 z;\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(watch.changed());
        watch.markSeen();
        EXPECT_FALSE(watch.changed()) << "seen once looked at";
        for (const std::string& name : watch.watchedFiles()) ageFile(name);
        watch.markSeen();
    }
    writeText("unrelated.hlsli", "float4 w;\n");
    EXPECT_FALSE(watch.changed()) << "a file nobody includes";
}

using PictureLoading = InFolder;

TEST_F(PictureLoading, ReadingsComeBackInOrderAndAPipeDoesNotBlock) {
    Image image;
    ASSERT_NE(image.create(FORMAT_RGB8, 6, 2), nullptr);
    std::memset(image.pixels, 90, 36);
    ASSERT_TRUE(savePNG(image, "good.png"));
    ASSERT_EQ(mkfifo("pipe.png", 0600), 0);

    PictureLoader loader(8192);
    PictureLoader::Result result;
    EXPECT_FALSE(loader.take(&result));
    loader.request("pipe.png");
    ASSERT_TRUE(waitFor([&] { return loader.take(&result); }, 10)) << "the pipe held the loader up";
    EXPECT_FALSE(result.read);
    EXPECT_NE(result.error.find("not a regular file"), std::string::npos) << result.error;

    loader.request("good.png");
    ASSERT_TRUE(waitFor([&] { return loader.take(&result); }, 10));
    EXPECT_TRUE(result.read) << result.error;
    EXPECT_EQ(result.picture.width, 6);
    EXPECT_EQ(result.picture.height, 2);
    EXPECT_EQ(loader.pending(), "");

    // Of requests made in one go, a later one replaces one not yet started,
    // so how many of the first ones are tried depends on how fast the reader
    // is; the last request is always read, and comes last.
    loader.request("missing.png");
    loader.request("pipe.png");
    loader.request("good.png");
    std::vector<PictureLoader::Result> results;
    ASSERT_TRUE(waitFor(
        [&] {
            while (loader.take(&result)) results.push_back(result);
            return !results.empty() && results.back().read;
        },
        10));
    EXPECT_LE(results.size(), 3u);
    for (size_t i = 0; i + 1 < results.size(); ++i) EXPECT_FALSE(results[i].read) << "only the last file reads";
    EXPECT_EQ(results.back().picture.fileName, "good.png");
    unlink("pipe.png");

    // A file still being written when it is read gives a reading (of what
    // was there, or a reason), never a wait for its end.
    std::string whole;
    {
        std::ifstream in("good.png", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    writeText("growing.png", whole.substr(0, 40));
    std::thread writer([&] {
        std::ofstream out("growing.png", std::ios::binary | std::ios::app);
        for (size_t at = 40; at < whole.size(); at++) {
            out.put(whole[at]).flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));  // longer than the wait below
        }
    });
    loader.request("growing.png");
    EXPECT_TRUE(waitFor([&] { return loader.take(&result); }, 3)) << "the loader waited for the writer";
    writer.join();
}
