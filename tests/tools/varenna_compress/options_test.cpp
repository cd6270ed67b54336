// The command line: what each form of an option gives, and the usage errors.

#include "tools/varenna_compress/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    ParseResult result;
    Options options;
    std::string error;
};

// Runs parseOptions as main would: the program's name goes in front as argv[0], so an empty list
// still gives an argument count of 1. The vector is taken by value, which leaves the caller's
// table of cases unchanged by the insertion.
Parsed parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "varenna-compress");
    Parsed p;
    p.result = parseOptions(int(arguments.size()), arguments.data(), &p.options, &p.error);
    return p;
}

// Three command lines: the least that parses, every option at once, and values joined by an equals
// sign.
TEST(VarennaCompressOptions, DefaultsAndEveryOption) {
    const Parsed defaults = parse({"a.jpg", "-o", "out"});
    // Stops the test here, as the options of a failed parse would only add misleading failures
    // below.
    ASSERT_EQ(defaults.result, PARSE_OK) << defaults.error;
    EXPECT_EQ(defaults.options.pictures, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(defaults.options.outputFolder, "out");
    EXPECT_EQ(defaults.options.encoder, ENCODER_LEAST_SQUARES);
    EXPECT_FALSE(defaults.options.mipmaps);
    EXPECT_FALSE(defaults.options.force);
    EXPECT_EQ(defaults.options.shaderFile, "");
    EXPECT_EQ(defaults.options.csvFile, "");

    // Pictures stand before, between and after options and must keep their order; "r.csv" belongs
    // to --csv, so it must not turn up among them. Both ways to give a value are mixed: "--encoder
    // plain" and "--shader=my.shd".
    const Parsed all = parse({"-o", "out", "--encoder", "plain", "a.jpg", "--mipmaps", "--shader=my.shd", "--force",
                              "--csv", "r.csv", "b.tga"});
    ASSERT_EQ(all.result, PARSE_OK) << all.error;
    EXPECT_EQ(all.options.pictures, (std::vector<std::string>{"a.jpg", "b.tga"}));
    EXPECT_EQ(all.options.encoder, ENCODER_PLAIN);
    EXPECT_TRUE(all.options.mipmaps);
    EXPECT_TRUE(all.options.force);
    EXPECT_EQ(all.options.shaderFile, "my.shd");
    EXPECT_EQ(all.options.csvFile, "r.csv");

    // The short option takes the joined form too: "-o=out" must give "out", without the equals
    // sign.
    const Parsed inlineValues = parse({"--encoder=search", "-o=out", "a.jpg"});
    ASSERT_EQ(inlineValues.result, PARSE_OK) << inlineValues.error;
    EXPECT_EQ(inlineValues.options.outputFolder, "out");
}

// After "--" even a known option is a picture's name, so "--force" lands in pictures and the flag
// stays false.
TEST(VarennaCompressOptions, DoubleDashEndsTheOptions) {
    const Parsed p = parse({"-o", "out", "--", "-dash.jpg", "--force"});
    ASSERT_EQ(p.result, PARSE_OK) << p.error;
    EXPECT_EQ(p.options.pictures, (std::vector<std::string>{"-dash.jpg", "--force"}));
    EXPECT_FALSE(p.options.force);
}

// Without the help option both lines would be errors: the first has neither picture nor folder,
// the second no folder.
TEST(VarennaCompressOptions, HelpWinsOverMissingArguments) {
    EXPECT_EQ(parse({"--help"}).result, PARSE_HELP);
    EXPECT_EQ(parse({"a.jpg", "-h"}).result, PARSE_HELP);
    EXPECT_NE(std::string(usageText()).find("--mipmaps"), std::string::npos);
}

TEST(VarennaCompressOptions, UsageErrorsSayWhatIsWrong) {
    const struct {
        std::vector<const char*> arguments;
        const char* reason;
    } cases[] = {
        {{}, "no picture"},
        {{"a.jpg"}, "no output folder"},
        {{"-o", "out"}, "no picture"},
        {{"a.jpg", "-o"}, "-o needs a value"},
        {{"a.jpg", "-o="}, "-o needs a value"},
        {{"a.jpg", "-o", "x", "-o", "y"}, "twice"},
        {{"a.jpg", "-o", "out", "--encoder", "fast"}, "unknown encoder \"fast\""},
        {{"a.jpg", "-o", "out", "--mipmaps=yes"}, "--mipmaps takes no value"},
        {{"a.jpg", "-o", "out", "--quality"}, "unknown option --quality"},
        {{"a.jpg", "-o", "out", "--csv"}, "--csv needs a value"},
    };
    // The reason need only occur within the message, so its other wording may change freely.
    // EXPECT rather than ASSERT lets the remaining cases run after one fails.
    for (const auto& c : cases) {
        const Parsed p = parse(c.arguments);
        EXPECT_EQ(p.result, PARSE_ERROR) << c.reason;
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << "got \"" << p.error << "\", wanted " << c.reason;
    }
}

}  // namespace
