// varenna-bench frames with its output in a file, as a user redirects it:
// every configuration runs in a child process, and what the parent had
// written but not yet flushed must not come out again from each child.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string binaryDir() {
    const char* dir = std::getenv("VARENNA_BINARY_DIR");
    return dir ? dir : ".";
}

TEST(VarennaBenchFrames, RedirectedOutputHasOneHeaderAndARowPerConfiguration) {
    char folder[] = "/tmp/varenna-bench-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/out.txt";
    const std::string command = "timeout 240 " + binaryDir() + "/bin/varenna-bench frames --frames 1 --repeats 1 > " +
                                out + " 2> " + std::string(folder) + "/err.txt";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    int headers = 0, rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("window", 0) == 0)
            ++headers;
        else if (line.find("least-squares") != std::string::npos || line.find("plain") != std::string::npos)
            ++rows;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(rows, 6);  // two window sizes, three configurations
    std::remove(out.c_str());
    std::remove((std::string(folder) + "/err.txt").c_str());
    rmdir(folder);
}

}  // namespace
