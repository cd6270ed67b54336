// Shader files: the sections, header and line numbers handed to addShader,
// and the compiler's messages at the file's own lines. Texture files: what
// reaches addTexture.

#include "tests/renderer/core/core_fixture.h"

#include "tests/image/fixtures.h"

#include "host/message_box.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps the arguments of the last addShader and addTexture, and compiles
// or uploads only when asked to.
class RecordingRenderer : public OpenRenderer {
public:
    using OpenRenderer::OpenRenderer;

    // Holds copies of the strings, so a test can read them after addShader has returned. present
    // and hasHeader keep a null argument apart from an empty one: a marker at the very end of a
    // file gives present true with the text "". The lines start at -1 because 0 is a value that
    // does get passed, for an absent stage.
    struct ShaderCall {
        bool made = false;
        std::string texts[3];
        bool present[3] = {};
        int lines[3] = {-1, -1, -1};
        bool hasHeader = false;
        std::string header, extra, fileName;
    } lastShader;
    // While false, addShader records and returns ID_NONE, so the section tests can use text such
    // as "VS1" that is no shader at all.
    bool compile = false;

    struct TextureCall {
        bool made = false;
        FORMAT format = FORMAT_NONE;
        int mipCount = 0;
    } lastTexture;

    // Stands in for the renderer's own addShader when addShaderFromFile hands over its sections.
    // Index 0 is the vertex stage, 1 the geometry stage and 2 the pixel stage, in all three
    // arrays.
    ShaderID addShader(const char* vs, const char* gs, const char* fs, int vsLine, int gsLine, int fsLine,
                       const char* header, const char* extra, const char* fileName, int r0, int r1, int r2) override {
        // Null arguments are not stored below, so without this fresh record the text of an earlier
        // call would still be there.
        lastShader = ShaderCall();
        lastShader.made = true;
        const char* texts[3] = {vs, gs, fs};
        const int lines[3] = {vsLine, gsLine, fsLine};
        for (int i = 0; i < 3; i++) {
            lastShader.present[i] = texts[i] != nullptr;
            if (texts[i]) lastShader.texts[i] = texts[i];
            lastShader.lines[i] = lines[i];
        }
        lastShader.hasHeader = header != nullptr;
        if (header) lastShader.header = header;
        if (extra) lastShader.extra = extra;
        if (fileName) lastShader.fileName = fileName;
        if (!compile) return ID_NONE;
        // The qualified name runs the real compile; a plain addShader would call this override
        // again without end.
        return Direct3D10Renderer::addShader(vs, gs, fs, vsLine, gsLine, fsLine, header, extra, fileName, r0, r1, r2);
    }

    TextureID addTexture(Image& image, SamplerStateID samplerState, unsigned flags) override {
        // The format and level count are noted before forwarding, because the image is passed by
        // non-const reference and could be changed on the way.
        lastTexture.made = true;
        lastTexture.format = image.format;
        lastTexture.mipCount = image.mipCount;
        return Direct3D10Renderer::addTexture(image, samplerState, flags);
    }
};

// Adds a second renderer on top of the fixture's recorder, and a list of the files to delete
// afterwards.
class ShaderFileTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        files = new RecordingRenderer(recorder);
    }
    void TearDown() override {
        // Goes before the base tear-down, which releases the recorder this renderer was built on.
        delete files;
        for (const std::string& path : written) std::remove(path.c_str());
        RendererTest::TearDown();
    }

    // Returns the full path and puts it on the list that TearDown deletes. Binary mode lets CR LF
    // and NUL bytes through unchanged, and the temporary stream closes at the end of its
    // statement, so the file is complete on return. Using a name again replaces the content; the
    // second removal then finds nothing, which does no harm.
    std::string write(const std::string& name, const std::string& content) {
        std::string path = ::testing::TempDir() + "renderer_core_" + name;
        std::ofstream(path, std::ios::binary) << content;
        written.push_back(path);
        return path;
    }

    RecordingRenderer* files = nullptr;
    std::vector<std::string> written;
};

const char* const NONE = nullptr;  // a stage or header that is absent

}  // namespace

TEST_F(ShaderFileTest, SectionsHeaderAndLineNumbers) {
    struct Case {
        const char* what;
        std::string content;
        // Null when the file starts with a marker, and also when its first bracket is no marker:
        // the "[numthreads]" case expects its "float4 x;" line in no header.
        const char* header;
        const char* texts[3];  // vertex, geometry, pixel
        int lines[3];
    } cases[] = {
        {"header, vertex after an empty line, fragment",
         "float4 a;\nfloat4 b;\nfloat4 c;\n[Vertex shader]\n\nVS1\nVS2\n[Fragment shader]\nPS1\n",
         "float4 a;\nfloat4 b;\nfloat4 c;\n",
         {"VS1\nVS2\n", NONE, "PS1\n"},
         {5, 0, 8}},
        {"the same with CR LF",
         "float4 a;\r\nfloat4 b;\r\nfloat4 c;\r\n[Vertex shader]\r\n\r\nVS1\r\nVS2\r\n[Fragment shader]\r\nPS1\r\n",
         "float4 a;\r\nfloat4 b;\r\nfloat4 c;\r\n",
         {"VS1\r\nVS2\r\n", NONE, "PS1\r\n"},
         {5, 0, 8}},
        {"three empty lines after the marker", "[Vertex shader]\n\n\n\nVS\n", NONE, {"VS\n", NONE, NONE}, {4, 0, 0}},
        {"a comment on the marker's line",
         "H\n[Vertex shader]  // the vertex stage\nVS\n",
         "H\n",
         {"  // the vertex stage\nVS\n", NONE, NONE},
         {1, 0, 0}},
        {"fragment before vertex",
         "H\n[Fragment shader]\nPS\n[Vertex shader]\nVS\n",
         "H\n",
         {"VS\n", NONE, "PS\n"},
         {4, 0, 2}},
        {"all three stages",
         "[Vertex shader]\nV\n[Geometry shader]\nG\n[Fragment shader]\nP",
         NONE,
         {"V\n", "G\n", "P"},
         {1, 3, 5}},
        {"a first bracket that is no marker",
         "[numthreads]\nfloat4 x;\n[Fragment shader]\nPS\n",
         NONE,
         {NONE, NONE, "PS\n"},
         {0, 0, 3}},
        {"only a fragment marker", "[Fragment shader]\nPS", NONE, {NONE, NONE, "PS"}, {0, 0, 1}},
        {"a marker in the middle of a line",
         "float4 x; [Vertex shader]\nVS\n",
         "float4 x; ",
         {"VS\n", NONE, NONE},
         {1, 0, 0}},
        {"a marker at the very end", "H\n[Fragment shader]", "H\n", {NONE, NONE, ""}, {0, 0, 1}},
    };
    // A file name per case, so the fileName check can't pass on the path of an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        std::string path = write("sections" + std::to_string(n++) + ".shd", c.content);
        // Cleared so that a load which never reaches addShader fails on made instead of passing on
        // the previous case's record.
        files->lastShader = RecordingRenderer::ShaderCall();
        files->addShaderFromFile(path.c_str(), "#define X 1\n");
        const RecordingRenderer::ShaderCall& call = files->lastShader;
        ASSERT_TRUE(call.made) << c.what;
        EXPECT_EQ(call.hasHeader, c.header != nullptr) << c.what;
        if (c.header) {
            EXPECT_EQ(call.header, c.header) << c.what;
        }
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(call.present[i], c.texts[i] != nullptr) << c.what << ", stage " << i;
            if (c.texts[i]) {
                EXPECT_EQ(call.texts[i], c.texts[i]) << c.what << ", stage " << i;
            }
            EXPECT_EQ(call.lines[i], c.lines[i]) << c.what << ", stage " << i;
        }
        // The extra text arrives as its own argument, neither joined to the header nor counted in
        // the line numbers above.
        EXPECT_EQ(call.extra, "#define X 1\n") << c.what;
        EXPECT_EQ(call.fileName, path) << c.what;
    }
}

// A file the sections cannot be cut from, or one too large for the
// compiler, is reported with its name and the reason, and makes nothing.
TEST_F(ShaderFileTest, AFileWithoutASectionOrTooLargeIsReportedWithTheReason) {
    // With compile on, ID_NONE can't come from the recorder's early return.
    files->compile = true;
    struct Case {
        const char* what;
        // A std::string, because the binary case holds a NUL: built with an explicit length it
        // keeps the marker behind that byte, where a plain C string would end after two
        // characters. The large case is 1048561 spaces, a marker of 15 characters and a newline,
        // 1048577 bytes in all. Its marker is valid, so the size is the only ground for refusing
        // it.
        std::string content;
        const char* reason;
    } cases[] = {
        {"empty", "", "no [Vertex shader], [Geometry shader] or [Fragment shader] section"},
        {"plain text", "float4 x;\n", "no [Vertex shader]"},
        {"markers are case-sensitive", "[vertex shader]\nVS\n", "no [Vertex shader]"},
        {"binary, a marker past a NUL", std::string("\x7f\x45\0\x01[Vertex shader]\nVS\n", 22), "no [Vertex shader]"},
        {"one byte over the compiler's limit", std::string((1u << 20) - 15, ' ') + "[Vertex shader]\n",
         "the file is 1048577 bytes long; the limit is 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write("unusable.shd", c.content);
        files->lastShader = RecordingRenderer::ShaderCall();
        ShaderID id = 0;
        std::string messages = messagesOf([&] { id = files->addShaderFromFile(path.c_str()); });
        EXPECT_EQ(id, ID_NONE);
        // The reason is matched from its beginning, so a case may give just the first words of it.
        EXPECT_NE(messages.find("Couldn't load \"" + path + "\": " + c.reason), std::string::npos) << messages;
        EXPECT_FALSE(files->lastShader.made);
    }
}

// A huge file is refused by its size: nothing of it is read (a 2 GiB sparse
// file read whole would take 2 GiB). In a child process, which reports the
// memory its largest moment took.
TEST_F(ShaderFileTest, AHugeFileIsRefusedBeforeAnythingOfItIsRead) {
    std::string path = write("huge.shd", "");
    // Stretches the empty file to 2147483648 bytes without writing them. The cast comes before the
    // shift because 2 << 30 does not fit in a 32-bit int.
    ASSERT_EQ(truncate(path.c_str(), off_t(2) << 30), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        hostShowMessageBoxes(false);
        ShaderID id = files->addShaderFromFile(path.c_str());
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is a peak that does not fall, in KiB on Linux, so the difference shows only
        // growth beyond the earlier peak. The bound of 64 * 1024 KiB is 64 MiB, while holding the
        // whole file would add about 2097152 KiB.
        long grownKiB = after.ru_maxrss - before.ru_maxrss;
        // Leaves without running destructors or the test framework's exit code, which belong to
        // the parent. The exit status carries the verdict, since a failed EXPECT in the child
        // would not be counted by the parent.
        _exit(id == ID_NONE && grownKiB < 64 * 1024 ? 0 : 1);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child is still running, so a child that hangs is
    // noticed after 60 seconds and does not block the whole run. The second waitpid collects the
    // killed child; its status then shows a signal, WIFEXITED is false, and the test fails.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the file was read, or the child did not end";
}

TEST_F(ShaderFileTest, AMissingFileIsReportedByName) {
    // Not passed to write(), so this test neither creates the file nor has to delete it.
    std::string path = ::testing::TempDir() + "renderer_core_no_such_file.shd";
    ShaderID id = 0;
    std::string messages = messagesOf([&] { id = files->addShaderFromFile(path.c_str()); });
    EXPECT_EQ(id, ID_NONE);
    EXPECT_NE(messages.find("Couldn't load \"" + path + "\""), std::string::npos) << messages;
    EXPECT_FALSE(files->lastShader.made);
}

TEST_F(ShaderFileTest, CompileErrorsNameTheFilesOwnLine) {
    const std::string inSection =
        "float4 color;\n"                                   // 1
        "float4 scale;\n"                                   // 2
        "[Vertex shader]\n"                                 // 3
        "\n"                                                // 4
        "float4 main(float4 p: Position): SV_Position {\n"  // 5
        "    return p * color * undefinedName;\n"           // 6
        "}\n";
    const std::string inHeader =
        "float4 color;\n"                              // 1
        "float4 scale;\n"                              // 2
        "float4 broken() { return undefinedName; }\n"  // 3
        "[Vertex shader]\n"                            // 4
        "float4 main(float4 p: Position): SV_Position { return p * color * broken(); }\n";
    struct Case {
        const std::string* content;
        const char* extra;
        int line;
    } cases[] = {
        {&inSection, nullptr, 6},
        {&inSection, "#define USE_LEAST_SQUARES\n", 6},  // the directive keeps the section's numbers
        {&inHeader, nullptr, 3},
        {&inHeader, "#define USE_LEAST_SQUARES\n", 4},  // the header counts after the extra text
    };
    files->compile = true;
    for (const Case& c : cases) {
        std::string path = write("broken.shd", *c.content);
        // A failed compile must leave the shader table as long as it was.
        unsigned before = files->shaders.count;
        ShaderID id = 0;
        std::string messages = messagesOf([&] { id = files->addShaderFromFile(path.c_str(), c.extra); });
        EXPECT_EQ(id, ID_NONE);
        std::string at = path + "(" + std::to_string(c.line) + ",";
        EXPECT_NE(messages.find(at), std::string::npos) << "expected " << at << " in: " << messages;
        EXPECT_EQ(files->shaders.count, before);
    }
}

// Included files are read from the working folder; one that is missing, a
// named pipe (which must not block the compile) or a cycle is reported at
// the #include line.
TEST_F(ShaderFileTest, IncludedFilesAreReadAndTheirFaultsReported) {
    // The working folder belongs to the whole process and the includes are named relative to it,
    // so it is saved here and put back at the end.
    char original[4096];
    ASSERT_NE(getcwd(original, sizeof original), nullptr);
    ASSERT_EQ(chdir(::testing::TempDir().c_str()), 0);
    write("common.hlsli", "float4 tint() { return float4(1, 0, 0, 1); }\n");
    write("self.hlsli", "#include \"renderer_core_self.hlsli\"\n");
    std::string pipe = ::testing::TempDir() + "renderer_core_pipe.hlsli";
    // mkfifo fails on a path that exists, so a pipe left by an earlier run has to go first.
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    written.push_back(pipe);

    const std::string path = ::testing::TempDir() + "renderer_core_including.shd";
    struct Case {
        const char* include;
        const char* message;  // null: compiles
        std::string at;       // the file and line the message names
    } cases[] = {
        {"renderer_core_common.hlsli", nullptr, ""},
        {"renderer_core_missing.hlsli", "renderer_core_missing.hlsli", path + "(1)"},
        {"renderer_core_pipe.hlsli", "renderer_core_pipe.hlsli", path + "(1)"},
        {"renderer_core_self.hlsli", "is an include cycle", "renderer_core_self.hlsli(1)"},
    };
    files->compile = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        // The #include sits before the first marker and so is part of the header. The pixel stage
        // calls tint(), so the good case compiles only if the included text was really read.
        write("including.shd", std::string("#include \"") + c.include +
                                   "\"\n"
                                   "[Vertex shader]\n"
                                   "float4 main(float4 p: Position): SV_Position { return p; }\n"
                                   "[Fragment shader]\n"
                                   "float4 main(): SV_Target { return tint(); }\n");
        ShaderID id = 0;
        std::string messages = messagesOf([&] { id = files->addShaderFromFile(path.c_str()); });
        if (c.message == nullptr) {
            EXPECT_NE(id, ID_NONE) << messages;
        } else {
            EXPECT_EQ(id, ID_NONE);
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
            // Checked apart from the message, so the wording between the place and the name is
            // left open.
            EXPECT_NE(messages.find(c.at + ": error"), std::string::npos) << "at the #include line: " << messages;
        }
    }
    ASSERT_EQ(chdir(original), 0);
}

TEST_F(ShaderFileTest, AGoodFileCompilesIntoAShader) {
    std::string path = write("good.shd",
                             "float4 color;\r\n"
                             "[Vertex shader]\r\n"
                             "float4 main(float4 p: Position): SV_Position { return p; }\r\n"
                             "[Fragment shader]\r\n"
                             "float4 main(): SV_Target { return color; }\r\n");
    files->compile = true;
    ShaderID id = files->addShaderFromFile(path.c_str());
    ASSERT_NE(id, ID_NONE);
    EXPECT_NE(files->shaders[id].vertexShader, nullptr);
    EXPECT_NE(files->shaders[id].pixelShader, nullptr);
    // color is declared in the header and used by the pixel stage alone, so finding it by name
    // shows that the header reached that stage.
    EXPECT_NE(findSlot(files->shaders[id].nConstants, files->shaders[id].constants, "color"), nullptr);
}

TEST_F(ShaderFileTest, TextureFilesArriveAsTheirTopLevel) {
    // A DDS file with three levels contributes only the first.
    Image mipped;
    ASSERT_NE(mipped.create(FORMAT_RGBA8, 4, 4), nullptr);
    // The bytes of three levels at 4 bytes a pixel: 64 for 4 x 4, 16 for 2 x 2 and 4 for 1 x 1, 84
    // in all.
    size_t chain = 4 * 4 * 4 + 2 * 2 * 4 + 1 * 4;
    // realloc may move the block, so the pointer is replaced. This relies on Image getting its
    // pixels from malloc and giving them back with free.
    mipped.pixels = static_cast<unsigned char*>(std::realloc(mipped.pixels, chain));
    for (size_t i = 0; i < chain; i++) mipped.pixels[i] = (unsigned char)i;
    // Set only after the memory covers all three levels.
    mipped.mipCount = 3;
    // The empty write only picks the path and books it for deletion; saveDDS then fills the file.
    // The two pictures below are made the same way.
    std::string dds = write("mipped.dds", "");
    ASSERT_TRUE(mipped.saveDDS(dds.c_str()));

    // A Radiance picture reaches addTexture unpacked to 32-bit floats.
    Bytes hdr = hdrHeader("-Y 1 +X 2\n");
    // One row of two pixels at four bytes each, hence the length of 8.
    hdr.raw("\x80\x40\x20\x81\x10\x20\x40\x80", 8);
    std::string hdrPath = write("picture.hdr", "");
    ASSERT_TRUE(writeFile(hdrPath, hdr));

    // A JPEG picture keeps its format.
    std::vector<unsigned char> photo = photoPixels(16, 8, 3);
    std::string jpgPath = write("photo.jpg", "");
    ASSERT_TRUE(writeFile(jpgPath, encodeJPEG(photo.data(), 16, 8, 3, 90)));

    struct Case {
        const std::string* path;
        FORMAT format;
    } cases[] = {{&dds, FORMAT_RGBA8}, {&hdrPath, FORMAT_RGB32F}, {&jpgPath, FORMAT_RGB8}};
    for (const Case& c : cases) {
        // Without this, made would still be true from the case before.
        files->lastTexture = RecordingRenderer::TextureCall();
        TextureID id = files->addTextureFromFile(c.path->c_str(), linearClamp);
        EXPECT_NE(id, ID_NONE) << *c.path;
        ASSERT_TRUE(files->lastTexture.made) << *c.path;
        EXPECT_EQ(files->lastTexture.format, c.format) << *c.path;
        // Holds for the DDS file too, although three levels were saved in it.
        EXPECT_EQ(files->lastTexture.mipCount, 1) << *c.path;
    }
}

// The box names the file as the program gave it; standard error also says
// where it was looked for (a relative name made absolute) and why it failed.
TEST_F(ShaderFileTest, AnImageThatCannotBeLoadedIsReportedByNameWithItsPathAndReason) {
    std::string missing = ::testing::TempDir() + "renderer_core_missing.dds";
    std::string garbage = write("garbage.dds", "not a picture at all");
    std::string empty = write("renderer_core_empty.jpg", "");
    char folder[4096];
    ASSERT_NE(getcwd(folder, sizeof(folder)), nullptr);
    // Splits the path at its last slash. After the chdir the bare file name is enough to find the
    // file, which gives one case where the name passed in differs from the absolute path reported.
    std::string emptyFolder = empty.substr(0, empty.rfind('/'));
    ASSERT_EQ(chdir(emptyFolder.c_str()), 0);
    std::string emptyName = empty.substr(empty.rfind('/') + 1);
    struct {
        std::string given, path;
    } cases[] = {{missing, missing}, {garbage, garbage}, {emptyName, empty}};
    for (auto& c : cases) {
        TextureID id = 0;
        std::string messages = messagesOf([&] { id = files->addTextureFromFile(c.given.c_str(), linearClamp); });
        EXPECT_EQ(id, ID_NONE);
        // The newline right after the closing quote is part of the match: this line has to end
        // with the name, without path or reason.
        EXPECT_NE(messages.find("Error: Couldn't open \"" + c.given + "\"\n"), std::string::npos) << messages;
        std::string detail = "Couldn't open \"" + c.path + "\": ";
        size_t at = messages.find(detail);
        ASSERT_NE(at, std::string::npos) << messages;
        // Cuts out what stands between the detail and the end of its line. The length is the
        // newline's position less the start of the detail and its size: with at 10, a detail of 30
        // and the newline at 65, it is 25 characters from position 40.
        std::string reason = messages.substr(at + detail.size(), messages.find('\n', at) - at - detail.size());
        EXPECT_FALSE(reason.empty()) << messages;
        EXPECT_EQ(reason.find(c.given), std::string::npos) << "the name is not repeated: " << messages;
        // Needs no reset in the loop, as a picture that can't be loaded must not reach addTexture
        // in any of the cases.
        EXPECT_FALSE(files->lastTexture.made);
    }
    ASSERT_EQ(chdir(folder), 0);
}
