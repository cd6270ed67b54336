// scripts/check-includes on one-file source trees: each include either
// passes or is reported with the rule it breaks.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Starts at -1, which matches neither 0 nor 1, so a case whose command could not be started or did
// not exit normally fails whether it expects a pass or a refusal.
struct Result {
    int status = -1;
    std::string output;
};

// Runs the check on a tree holding the one file `path` with `text`.
Result checkTree(const std::string& path, const std::string& text) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/varenna-includes-XXXXXX";
    Result result;
    if (!mkdtemp(pattern)) return result;
    const std::filesystem::path root = pattern;
    // ofstream creates no folders, so those in a path such as tools/bench/main.cpp must exist
    // first.
    std::filesystem::create_directories((root / path).parent_path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(root / path) << text;
    const std::string command =
        std::string("bash '") + std::getenv("VARENNA_SOURCE_DIR") + "/scripts/check-includes' '" + root.string() + "'";
    // Mode "r" captures standard output only; standard error still goes where the test's own does.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
        // pclose returns a wait status, not the exit code: an exit with 1 typically arrives as
        // 256, and WEXITSTATUS turns it back into 1.
        int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove_all(root);
    return result;
}

}  // namespace

TEST(CheckIncludes, LayerOrderAndLibraryRules) {
    struct Case {
        const char* file;
        const char* include;
        // Otherwise text that must appear somewhere in the output, not the whole message.
        const char* refusal;  // null: allowed
    } cases[] = {
        {"gpu/device.cpp", "#include \"host/system.h\"", nullptr},
        {"tools/bench/main.cpp", "#include \"demo/app.h\"", nullptr},
        {"tests/math/t.cpp", "#include \"demo/app.h\"", nullptr},
        {"renderer/r.cpp", "#include <math/vector.h>", nullptr},
        {"demo/app.cpp", "#include \"app.h\"", nullptr},  // beside it, no folder
        {"math/vector.h", "#include \"image/image.h\"", "math/ comes before image/ in the layer order"},
        {"host/window.cpp", "#include \"gpu/device.h\"", "host/ comes before gpu/ in the layer order"},
        {"gui/widget.h", "  #  include <app/config.h>", "gui/ comes before app/ in the layer order"},
        {"platform/pump.cpp", "#include \"tools/x/y.h\"", "platform/ comes before tools/ in the layer order"},
        {"tools/bench/main.cpp", "#include \"tests/demo/fixture.h\"", "only tests include tests/"},
        {"demo/app.cpp", "#include <tests/support/x.h>", "only tests include tests/"},
        {"tests/app/t.cpp", "#include \"tests/support/temp_config_home.h\"", nullptr},
        {"renderer/r.cpp", "#include \"gpu/gl/gl.h\"", "only gpu/ includes this"},
        {"app/a.cpp", "#include <SDL2/SDL.h>", "only host/ and gpu/ include SDL"},
        {"host/h.cpp", "#include <SDL.h>", "SDL headers are included as <SDL2/...>"},
        {"math/vector.h", "#include \"../gui/widget.h\"", "not through ../"},
        {"gui/widget.h", "#include \"sub/../../app/base_app.h\"", "not through ../"},
        {"gpu/device.h", "#include <GL/glcorearb.h>", "a public header of gpu/ includes its implementation"},
    };
    for (const Case& c : cases) {
        const Result result = checkTree(c.file, std::string(c.include) + "\n");
        if (!c.refusal) {
            EXPECT_EQ(result.status, 0) << c.file << ": " << c.include << "\n" << result.output;
            EXPECT_EQ(result.output, "") << c.file;
            continue;
        }
        // Exactly 1, since bash exits with 127 when it can't find the script, and that must not
        // pass for a refusal.
        EXPECT_EQ(result.status, 1) << c.file << ": " << c.include;
        EXPECT_NE(result.output.find(std::string(c.file) + ":1:"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.refusal), std::string::npos) << c.file << ": " << result.output;
    }
}
