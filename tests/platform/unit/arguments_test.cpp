// The program's arguments and paths given relative to the folder the program
// was started in, which stay valid after the move to the executable's folder.

#include "platform/entry.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <unistd.h>

TEST(ProgramArguments, KeepTheArgumentsAndTheStartingFolder) {
    char started[PATH_MAX];
    ASSERT_NE(getcwd(started, sizeof started), nullptr);
    char name[] = "varenna", picture[] = "pictures/a b.png", absolute[] = "/tmp/x.jpg";
    char* argv[] = {name, picture, absolute, nullptr};
    setProgramArguments(3, argv);
    EXPECT_EQ(programArguments(), (std::vector<std::string>{"pictures/a b.png", "/tmp/x.jpg"}));

    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(pathFromStartingFolder("pictures/a b.png"), std::string(started) + "/pictures/a b.png");
    EXPECT_EQ(pathFromStartingFolder("/tmp/x.jpg"), "/tmp/x.jpg");
    ASSERT_EQ(chdir(started), 0);

    char* none[] = {name, nullptr};
    setProgramArguments(1, none);
    EXPECT_TRUE(programArguments().empty());
    setProgramArguments(0, none + 1);
    EXPECT_TRUE(programArguments().empty());
}
