// varenna-compress as a user runs it, headless: every run here has neither a
// display nor SDL_VIDEODRIVER in its environment, so the program picks SDL's
// offscreen driver itself.
//
// The pictures are odd and even, square and not (1 x 1 up to a 1024 x 1024
// photograph), of 8 and 16 bits a channel. Every output is read back by the project's DDS reader and by
// ImageMagick, an independent decoder, and each level's blocks decoded by
// both are compared texel by texel with the reference decoder's result. The
// report's PSNR is checked against varenna-bench compress for the same
// picture and encoder, and the user's files against every way a run can go
// wrong: an existing output, an unreadable picture, a bad output folder, a
// run stopped or killed half way.

#include "image/image.h"
#include "image/png.h"
#include "tools/bc1_reference/bc1_block.h"
#include "tools/bc1_reference/headless_pass.h"
#include "tools/bc1_reference/picture.h"
#include "tools/bc1_reference/reference_encoders.h"
#include "tools/varenna_compress/mip_chain.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string binaryDir() {
    const char* dir = std::getenv("VARENNA_BINARY_DIR");
    return dir ? dir : ".";
}

std::string sourceDir() {
    const char* dir = std::getenv("VARENNA_SOURCE_DIR");
    return dir ? dir : ".";
}

const std::string PHOTO = "tests/demo/compress/photos/Dune.jpg";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

void removeTree(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        for (const std::string& name : folderEntries(path)) removeTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

// The environment of a run: this one's, less what would name a display or
// choose SDL's driver.
std::vector<std::string> headlessEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("SDL_VIDEODRIVER=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    return env;
}

struct RunResult {
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;
    std::string out, err;
};

// Starts `program` with `arguments`, standard output and error into files;
// the caller waits with finish().
class Process {
public:
    Process(const std::string& program, const std::vector<std::string>& arguments, const std::string& scratch)
        : outPath(scratch + ".out"), errPath(scratch + ".err") {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(&a[0]);
        args.push_back(nullptr);
        std::vector<std::string> env = headlessEnvironment();
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    bool started() const { return pid > 0; }
    void kill(int signalNumber) const { ::kill(pid, signalNumber); }

    RunResult finish() {
        RunResult run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        }
        pid = -1;
        run.out = readFile(outPath);
        run.err = readFile(errPath);
        unlink(outPath.c_str());
        unlink(errPath.c_str());
        return run;
    }

private:
    pid_t pid = -1;
    std::string outPath, errPath;
};

std::string compressor() { return binaryDir() + "/bin/varenna-compress"; }

// ImageMagick's decoding of the first level of a DDS file (alpha 255);
// empty when it fails.
Picture magickDecode(const std::string& dds, int width, int height) {
    const std::string raw = dds + ".rgb";
    const std::string command = "convert '" + dds + "' -depth 8 'rgb:" + raw + "' 2>&1";
    Picture picture(width, height);
    if (std::system(command.c_str()) != 0) return Picture(0, 0);
    const std::string bytes = readFile(raw);
    unlink(raw.c_str());
    if (bytes.size() != size_t(width) * height * 3) return Picture(0, 0);
    for (size_t t = 0; t < size_t(width) * height; ++t) {
        std::memcpy(&picture.rgba[t * 4], &bytes[t * 3], 3);
        picture.rgba[t * 4 + 3] = 255;
    }
    return picture;
}

// The first texel whose red, green or blue differ, and its block, for the
// failure message; "" when there is none.
std::string firstDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + " x " + std::to_string(a.height) + " against " + std::to_string(b.width) +
               " x " + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (a.at(x, y)[c] != b.at(x, y)[c])
                    return "block " + std::to_string(x / 4) + ", " + std::to_string(y / 4) + " texel " +
                           std::to_string(x) + ", " + std::to_string(y) + " channel " + std::to_string(c) + ": " +
                           std::to_string(a.at(x, y)[c]) + " against " + std::to_string(b.at(x, y)[c]);
    return "";
}

// The largest difference of one channel of one texel between a level's
// blocks, their thirds exact, and its picture: in sixths of the 8-bit scale.
int largestErrorInSixths(const std::vector<uint8_t>& blocks, const Picture& picture) {
    int largest = 0;
    const int blocksWide = (picture.width + 3) / 4;
    for (size_t b = 0; b * BC1_BLOCK_BYTES < blocks.size(); ++b) {
        int sixths[16][3];
        decodeBC1BlockInSixths(&blocks[b * BC1_BLOCK_BYTES], BC1_EXACT, sixths);
        for (int k = 0; k < 16; ++k) {
            const int x = int(b % blocksWide) * 4 + (k & 3), y = int(b / blocksWide) * 4 + (k >> 2);
            if (x >= picture.width || y >= picture.height) continue;
            for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(6 * picture.at(x, y)[c] - sixths[k][c]));
        }
    }
    return largest;
}

uint32_t le32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[offset + i]);
    return v;
}

// CSV rows by their first field (the picture), each split at commas (the
// names here hold none).
std::map<std::string, std::vector<std::string>> csvRows(const std::string& csv) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // heading
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        if (!line.empty() && line.back() == ',') fields.push_back("");
        if (!fields.empty()) rows[fields[0]] = fields;
    }
    return rows;
}

// A picture of size w x h: smooth colour ramps with a little noise, so that
// the blocks differ and a good encoder stays close.
void makePicture(const std::string& path, int width, int height, unsigned seed) {
    Image image;
    unsigned char* rgb = image.create(FORMAT_RGB8, width, height);
    ASSERT_NE(rgb, nullptr);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* t = rgb + (size_t(y) * width + x) * 3;
            const int noise = int(random() % 9) - 4;
            t[0] = uint8_t(std::clamp(40 + 170 * x / std::max(1, width - 1) + noise, 0, 255));
            t[1] = uint8_t(std::clamp(200 - 150 * y / std::max(1, height - 1) + noise, 0, 255));
            t[2] = uint8_t(std::clamp(int(seed * 37 % 256) + noise, 0, 255));
        }
    ASSERT_TRUE(savePNG(image, path.c_str())) << imageLastError();
}

class VarennaCompressProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/varenna-compress-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "";
        pictures = root + "/pictures";
        mkdir(pictures.c_str(), 0755);
        const struct {
            const char* name;
            int width, height;
        } sizes[] = {{"one.png", 1, 1}, {"three-by-five.png", 3, 5}, {"wide.png", 37, 12}, {"even.png", 64, 32}};
        unsigned seed = 1;
        for (const auto& s : sizes) {
            makePicture(pictures + "/" + s.name, s.width, s.height, seed++);
            names.push_back(s.name);
        }
        // 16-bit channels, which come down to 8 bits as they are read.
        Image deep;
        ASSERT_TRUE(deep.loadImage((pictures + "/wide.png").c_str())) << imageLastError();
        ASSERT_TRUE(deep.convert(FORMAT_RGBA16));
        ASSERT_TRUE(deep.saveDDS((pictures + "/deep.dds").c_str())) << imageLastError();
        names.push_back("deep.dds");
        writeFile(pictures + "/Dune.jpg", readFile(sourceDir() + "/" + PHOTO));
        names.push_back("Dune.jpg");
        pass = new HeadlessPass;
        if (!pass->open((sourceDir() + "/demo/compress.shd").c_str(), &passError)) passError += " ";
    }
    static void TearDownTestSuite() {
        delete pass;
        pass = nullptr;
        removeTree(root);
    }

    void SetUp() override {
        ASSERT_FALSE(root.empty());
        output = root + "/out-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        removeTree(output);
        mkdir(output.c_str(), 0755);
    }

    RunResult run(const std::vector<std::string>& arguments, const std::string& program = compressor()) {
        Process process(program, arguments, output + "-run");
        EXPECT_TRUE(process.started()) << program;
        return process.finish();
    }

    static std::vector<std::string> picturePaths(const std::vector<std::string>& which) {
        std::vector<std::string> paths;
        for (const std::string& name : which) paths.push_back(pictures + "/" + name);
        return paths;
    }

    static std::string stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

    static std::string root, pictures;
    static std::vector<std::string> names;
    // The pass in this process, for the blocks each level must have.
    static HeadlessPass* pass;
    static std::string passError;
    std::string output;
};

HeadlessPass* VarennaCompressProgram::pass = nullptr;
std::string VarennaCompressProgram::passError;

std::string VarennaCompressProgram::root;
std::string VarennaCompressProgram::pictures;
std::vector<std::string> VarennaCompressProgram::names;

TEST_F(VarennaCompressProgram, EveryPictureWithAndWithoutMipmapsDecodesAlikeEverywhere) {
    for (const bool mipmaps : {false, true}) {
        SCOPED_TRACE(mipmaps ? "with --mipmaps" : "without --mipmaps");
        const std::string folder = output + (mipmaps ? "/mipmaps" : "/single");
        mkdir(folder.c_str(), 0755);
        std::vector<std::string> arguments = picturePaths(names);
        arguments.insert(arguments.end(), {"-o", folder, "--csv", folder + "/report.csv"});
        if (mipmaps) arguments.push_back("--mipmaps");
        const RunResult r = run(arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        // Not a terminal: one plain progress line per file.
        EXPECT_NE(r.err.find(std::to_string(names.size()) + "/" + std::to_string(names.size()) + " files"),
                  std::string::npos)
            << r.err;
        const auto rows = csvRows(readFile(folder + "/report.csv"));

        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            Picture source;
            std::string error;
            ASSERT_TRUE(loadWholePicture((pictures + "/" + name).c_str(), &source, &error)) << error;
            const int width = source.width, height = source.height;
            const std::string dds = folder + "/" + stem(name) + ".dds";
            const std::string file = readFile(dds);
            ASSERT_GE(file.size(), 128u) << dds;
            const int levels = mipmaps ? mipLevelCount(width, height) : 1;

            // The header as other readers want it.
            EXPECT_EQ(file.substr(84, 4), "DXT1");
            EXPECT_EQ(le32(file, 8), 0x81007u | (mipmaps && levels > 1 ? 0x20000u : 0));  // linear size flag
            EXPECT_EQ(le32(file, 20), uint32_t((width + 3) / 4 * ((height + 3) / 4) * 8));
            EXPECT_EQ(le32(file, 28), levels > 1 ? uint32_t(levels) : 0u);
            EXPECT_EQ(le32(file, 108), levels > 1 ? 0x401008u : 0x1000u);

            // The project's reader: every level, in the right format and size.
            Image image;
            ASSERT_TRUE(image.loadImage(dds.c_str())) << imageLastError();
            ASSERT_EQ(image.format, FORMAT_DXT1);
            ASSERT_EQ(image.width, width);
            ASSERT_EQ(image.height, height);
            ASSERT_EQ(image.mipCount, levels);
            EXPECT_EQ(file.size(), 128 + image.getMipChainSize(0, levels));

            // Each level: its blocks are the pass's for its picture (level 0
            // the picture itself, each level below the linear-light box
            // filter of the one above), decoded by ImageMagick as by the
            // reference decoder, and as close to the picture as a CPU
            // encoder's blocks (stb_dxt's high-quality mode) come.
            ASSERT_EQ(passError, "");
            Picture expected = source;
            for (int level = 0; level < levels; ++level) {
                SCOPED_TRACE("level " + std::to_string(level));
                const int w = expected.width, h = expected.height;
                const uint8_t* levelStart = image.getPixels(level);
                const std::vector<uint8_t> levelBlocks(levelStart, levelStart + image.getMipChainSize(level, 1));
                std::vector<uint8_t> passBlocks, cpuBlocks;
                std::string passFailure;
                ASSERT_TRUE(pass->setPicture(expected, &passFailure)) << passFailure;
                ASSERT_TRUE(pass->encode(ENCODER_LEAST_SQUARES, &passBlocks, &passFailure)) << passFailure;
                EXPECT_TRUE(levelBlocks == passBlocks) << "the blocks are not the pass's for the level's picture";
                encodeWithReference(REFERENCE_STB_HIGH_QUALITY, expected, 1, &cpuBlocks);
                const Picture reference = decodeBC1Level(levelBlocks, w, h);
                std::string levelFile = dds;
                if (level > 0) {
                    // ImageMagick reads a file's first level only: each
                    // level below goes to it as a one-level file.
                    Image one;
                    ASSERT_TRUE(one.loadFromMemory(image.getPixels(level), FORMAT_DXT1, w, h));
                    levelFile = output + "/level.dds";
                    ASSERT_TRUE(one.saveDDS(levelFile.c_str()));
                }
                EXPECT_EQ(firstDifference(reference, magickDecode(levelFile, w, h)), "");
                const double psnr = bc1Psnr(expected, levelBlocks, BC1_EXACT);
                // Within 3 dB: on the smallest levels, of one block, the
                // search encoder is up to 2 dB behind; a wrong level is 30
                // behind.
                EXPECT_GE(psnr, bc1Psnr(expected, cpuBlocks, BC1_EXACT) - 3.0);
                if (level == 0) {
                    ASSERT_EQ(rows.count(pictures + "/" + name), 1u);
                    const std::vector<std::string>& row = rows.at(pictures + "/" + name);
                    ASSERT_EQ(row.size(), 9u);
                    EXPECT_EQ(row[1], dds);
                    EXPECT_EQ(row[2] + " x " + row[3], std::to_string(width) + " x " + std::to_string(height));
                    EXPECT_EQ(row[4], std::to_string(levels));
                    char psnrText[32];
                    std::snprintf(psnrText, sizeof psnrText, "%.4f", psnr);
                    EXPECT_EQ(row[5], std::isinf(psnr) ? "inf" : psnrText);
                    char largest[32];
                    std::snprintf(largest, sizeof largest, "%.4f", largestErrorInSixths(levelBlocks, expected) / 6.0);
                    EXPECT_EQ(row[6], largest);
                    EXPECT_EQ(row[8], "");
                }
                if (level + 1 < levels) {
                    Picture below(std::max(1, w / 2), std::max(1, h / 2));
                    halveInLinearLight(expected.rgba.data(), w, h, &below.rgba);
                    expected = std::move(below);
                }
            }
        }
        // Nothing but the outputs and the report.
        for (const std::string& entry : folderEntries(folder))
            EXPECT_TRUE(entry.size() > 4 && (entry.substr(entry.size() - 4) == ".dds" || entry == "report.csv"))
                << entry;
    }
}

// The same picture and encoder give the same PSNR here as in varenna-bench
// compress (a 1024 x 1024 picture, which the benchmark takes as it is).
TEST_F(VarennaCompressProgram, PsnrAsTheBenchmarkGivesIt) {
    const std::string photos = output + "/photos";
    mkdir(photos.c_str(), 0755);
    writeFile(photos + "/Dune.jpg", readFile(pictures + "/Dune.jpg"));
    const RunResult bench = run({"compress", photos, "--gpu-only", "--passes", "1", "--csv", output + "/bench.csv"},
                                binaryDir() + "/bin/varenna-bench");
    ASSERT_EQ(bench.status, 0) << bench.err;
    // Its rows: image,encoder,psnr_db,mpix_per_s,threads.
    std::map<std::string, std::string> benchPsnr;  // by encoder
    std::istringstream lines(readFile(output + "/bench.csv"));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string image, encoder, psnr;
        std::getline(cells, image, ',');
        std::getline(cells, encoder, ',');
        std::getline(cells, psnr, ',');
        benchPsnr[encoder] = psnr;
    }
    const struct {
        const char* option;
        const char* benchEncoder;
    } encoders[] = {{"search", "gpu-least-squares"}, {"plain", "gpu-plain"}};
    for (const auto& e : encoders) {
        SCOPED_TRACE(e.option);
        const std::string folder = output + "/" + e.option;
        mkdir(folder.c_str(), 0755);
        const RunResult r =
            run({photos + "/Dune.jpg", "--encoder", e.option, "-o", folder, "--csv", folder + "/r.csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = csvRows(readFile(folder + "/r.csv"));
        ASSERT_EQ(rows.count(photos + "/Dune.jpg"), 1u);
        ASSERT_EQ(benchPsnr.count(e.benchEncoder), 1u);
        EXPECT_EQ(rows.at(photos + "/Dune.jpg")[5], benchPsnr[e.benchEncoder]);
        // The table on standard output shows it too, rounded to three
        // decimals (not cut: 38.6845 shows as 38.685).
        char rounded[32];
        std::snprintf(rounded, sizeof rounded, "%.3f", std::atof(benchPsnr[e.benchEncoder].c_str()));
        EXPECT_NE(r.out.find(rounded), std::string::npos) << r.out;
    }
}

TEST_F(VarennaCompressProgram, ExistingOutputIsKeptWithoutForce) {
    const std::string mine = output + "/one.dds";
    writeFile(mine, "my own file");
    const RunResult kept = run({pictures + "/one.png", pictures + "/even.png", "-o", output});
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find(mine + " exists (--force replaces it)"), std::string::npos) << kept.err;
    EXPECT_EQ(readFile(mine), "my own file");
    Image even;
    EXPECT_TRUE(even.loadImage((output + "/even.dds").c_str())) << "the other picture is not written";

    // A folder of that name is no file --force could replace.
    mkdir((output + "/three-by-five.dds").c_str(), 0755);
    for (const char* force : {"", "--force"}) {
        std::vector<std::string> arguments = {pictures + "/three-by-five.png", "-o", output};
        if (*force) arguments.push_back(force);
        const RunResult folder = run(arguments);
        EXPECT_EQ(folder.status, 1);
        EXPECT_NE(folder.err.find(output + "/three-by-five.dds is a folder"), std::string::npos) << folder.err;
    }

    const RunResult forced = run({pictures + "/one.png", "-o", output, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    Image one;
    EXPECT_TRUE(one.loadImage(mine.c_str())) << imageLastError();
    EXPECT_EQ(one.format, FORMAT_DXT1);
}

TEST_F(VarennaCompressProgram, UnreadablePicturesAmongGoodOnes) {
    writeFile(output + "/broken.jpg", "not a JPEG at all");
    Image tooWide;  // wider than any device's texture
    ASSERT_NE(tooWide.create(FORMAT_RGB8, 8193, 1), nullptr);
    std::memset(tooWide.pixels, 90, 8193 * 3);
    ASSERT_TRUE(savePNG(tooWide, (output + "/too-wide.png").c_str())) << imageLastError();
    const RunResult r = run({pictures + "/one.png", output + "/broken.jpg", output + "/missing.png",
                             output + "/too-wide.png", pictures + "/wide.png", "-o", output});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(output + "/broken.jpg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(output + "/missing.png: cannot open the file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(output + "/too-wide.png: 8193 x 1 is larger than the largest texture"), std::string::npos)
        << r.err;
    for (const char* written : {"one.dds", "wide.dds"}) {
        Image image;
        EXPECT_TRUE(image.loadImage((output + "/" + written).c_str())) << written << ": " << imageLastError();
    }
    for (const char* absent : {"broken.dds", "missing.dds", "too-wide.dds"})
        EXPECT_FALSE(std::ifstream(output + "/" + absent).good()) << absent;
}

TEST_F(VarennaCompressProgram, TwoPicturesOfOneNameDoNotOverwriteEachOther) {
    const std::string other = output + "/other";
    mkdir(other.c_str(), 0755);
    writeFile(other + "/one.jpg", readFile(pictures + "/Dune.jpg"));
    const std::string out = output + "/out";
    mkdir(out.c_str(), 0755);
    const RunResult r = run({pictures + "/one.png", other + "/one.jpg", "-o", out, "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(other + "/one.jpg"), std::string::npos) << r.err;
    Image image;
    ASSERT_TRUE(image.loadImage((out + "/one.dds").c_str())) << imageLastError();
    EXPECT_EQ(image.width, 1) << "the second picture replaced the first one's output";
}

// --force replaces what earlier runs left, never what this run reads or has
// written: an output or the CSV file named like one of the pictures, or the
// CSV file named like an output.
TEST_F(VarennaCompressProgram, ForceNeverReplacesThePicturesOrOutputsOfTheRun) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;  // in FOLDER, the case's own folder
        std::string message;
        std::string kept;        // a file of FOLDER that must read back as before
        std::string compressed;  // and one that must be the run's DDS file, when not ""
    } cases[] = {
        {"an output over its picture",
         {"FOLDER/deep.dds", "-o", "FOLDER"},
         "its output FOLDER/deep.dds is one of the pictures",
         "deep.dds",
         ""},
        {"an output over a later picture",
         {"FOLDER/one.png", "FOLDER/sub/one.dds", "-o", "FOLDER/sub"},
         "its output FOLDER/sub/one.dds is one of the pictures",
         "sub/one.dds",
         ""},
        {"the CSV file over a picture",
         {"FOLDER/one.png", "-o", "FOLDER", "--csv", "FOLDER/one.png"},
         "the CSV file FOLDER/one.png is one of the pictures",
         "one.png",
         ""},
        {"the CSV file over an output",
         {"FOLDER/one.png", "-o", "FOLDER", "--csv", "FOLDER/./one.dds"},
         "the CSV file FOLDER/./one.dds is an output of this run",
         "one.png",
         "one.dds"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = output + "/case" + std::to_string(index++);
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "/sub").c_str(), 0755);
        writeFile(folder + "/one.png", readFile(pictures + "/one.png"));
        writeFile(folder + "/deep.dds", readFile(pictures + "/deep.dds"));
        writeFile(folder + "/sub/one.dds", readFile(pictures + "/deep.dds"));
        auto inFolder = [&](std::string text) {
            for (size_t at; (at = text.find("FOLDER")) != std::string::npos;) text.replace(at, 6, folder);
            return text;
        };
        std::vector<std::string> arguments;
        for (const std::string& a : c.arguments) arguments.push_back(inFolder(a));
        arguments.push_back("--force");
        const std::string before = readFile(folder + "/" + c.kept);
        const RunResult r = run(arguments);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(inFolder(c.message)), std::string::npos) << r.err;
        EXPECT_TRUE(readFile(folder + "/" + c.kept) == before) << c.kept << " was replaced";
        if (!c.compressed.empty()) {
            Image written;
            EXPECT_TRUE(written.loadImage((folder + "/" + c.compressed).c_str())) << imageLastError();
            EXPECT_EQ(written.format, FORMAT_DXT1) << c.compressed << " was replaced";
        }
    }
}

TEST_F(VarennaCompressProgram, BadOutputFoldersCsvFilesAndEncoderFilesAreRefusedBeforeAnyWork) {
    writeFile(output + "/a-file", "x");
    const struct {
        std::string folder, reason;
    } cases[] = {
        {output + "/missing", "does not exist"},
        {output + "/a-file", "is not a folder"},
        {"/sys", "cannot be written"},  // sysfs makes no files, for root neither
    };
    for (const auto& c : cases) {
        const RunResult r = run({pictures + "/one.png", "-o", c.folder});
        EXPECT_EQ(r.status, 1) << c.folder;
        EXPECT_NE(r.err.find(c.folder), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "work was done before the folder was checked";
    }
    const RunResult shader = run({pictures + "/one.png", "-o", output, "--shader", output + "/missing.shd"});
    EXPECT_EQ(shader.status, 1);
    EXPECT_NE(shader.err.find("the encoder file " + output + "/missing.shd cannot be read"), std::string::npos)
        << shader.err;
    // --shader is the encoder compiled: one that does not compile ends the run.
    writeFile(output + "/broken.shd", "this is not a shader file");
    const RunResult broken = run({pictures + "/one.png", "-o", output, "--shader", output + "/broken.shd"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find(output + "/broken.shd did not compile"), std::string::npos) << broken.err;
    // A folder is no file to read an encoder from or to write the report to.
    const RunResult folderShader = run({pictures + "/one.png", "-o", output, "--shader", output});
    EXPECT_EQ(folderShader.status, 1);
    EXPECT_NE(folderShader.err.find("the encoder file " + output + " is not a regular file"), std::string::npos)
        << folderShader.err;
    const RunResult folderCsv = run({pictures + "/one.png", "-o", output, "--csv", output, "--force"});
    EXPECT_EQ(folderCsv.status, 1);
    EXPECT_NE(folderCsv.err.find("the CSV file " + output + " is a folder"), std::string::npos) << folderCsv.err;
    writeFile(output + "/old.csv", "mine");
    const RunResult csv = run({pictures + "/one.png", "-o", output, "--csv", output + "/old.csv"});
    EXPECT_EQ(csv.status, 1);
    EXPECT_NE(csv.err.find("old.csv exists"), std::string::npos) << csv.err;
    EXPECT_EQ(readFile(output + "/old.csv"), "mine");
    EXPECT_FALSE(std::ifstream(output + "/one.dds").good());
}

TEST_F(VarennaCompressProgram, UsageErrorsAndHelp) {
    const std::vector<std::string> errors[] = {
        {},
        {pictures + "/one.png"},
        {pictures + "/one.png", "-o", output, "--encoder", "fast"},
        {pictures + "/one.png", "-o", output, "--frobnicate"},
    };
    for (const auto& arguments : errors) {
        const RunResult r = run(arguments);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("usage: varenna-compress"), std::string::npos) << r.err;
    }
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: varenna-compress [OPTIONS] PICTURE... -o FOLDER"), std::string::npos);
    EXPECT_NE(help.out.find("PNG"), std::string::npos) << "the formats read are not listed";
}

// A run ended half way, by SIGTERM (which it cleans up after) or by SIGKILL
// (which it cannot): every .dds left is complete. After SIGTERM not even a
// temporary file is left.
TEST_F(VarennaCompressProgram, AStoppedRunLeavesNoPartialFile) {
    std::vector<std::string> arguments;
    for (int i = 0; i < 24; ++i) {
        const std::string copy = output + "/photo" + std::to_string(i) + ".jpg";
        writeFile(copy, readFile(pictures + "/Dune.jpg"));
        arguments.push_back(copy);
    }
    for (const int signalNumber : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signalNumber == SIGTERM ? "SIGTERM" : "SIGKILL");
        const std::string folder = output + "/out" + std::to_string(signalNumber);
        mkdir(folder.c_str(), 0755);
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"--mipmaps", "-o", folder});
        Process process(compressor(), all, folder + "-run");
        ASSERT_TRUE(process.started());
        // Stopped once the first file is complete, while the next are made.
        auto completeFiles = [&] {
            int count = 0;
            for (const std::string& entry : folderEntries(folder)) count += entry[0] != '.';
            return count;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (completeFiles() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        process.kill(signalNumber);
        const RunResult r = process.finish();
        EXPECT_EQ(r.signal, signalNumber) << "the run ended before it was stopped: " << r.err;
        int complete = 0;
        for (const std::string& entry : folderEntries(folder)) {
            if (entry[0] == '.') {
                EXPECT_EQ(signalNumber, SIGKILL) << "a temporary file is left: " << entry;
                continue;
            }
            Image image;
            EXPECT_TRUE(image.loadImage((folder + "/" + entry).c_str())) << imageLastError();
            EXPECT_EQ(image.mipCount, 11) << entry;
            ++complete;
        }
        EXPECT_GT(complete, 0);
        EXPECT_LT(complete, 24) << "every file was written before the signal";
    }
}

}  // namespace
