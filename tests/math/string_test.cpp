/*
 * Checks the growth, appending, formatting and copying of a text buffer by comparing its text,
 * length and capacity with literal values after each call. Capacity includes the terminator's
 * byte, so 63 characters fill a capacity of 64.
 */
#include "math/string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(String, GrowsWhenTheTerminatorWouldReachTheLastByte) {
    // 31 characters and the terminator would fill the first 32 bytes exactly, yet 64 is expected.
    // 63 characters fill 64 just as exactly and stay there, so the spare byte is asked of the
    // starting buffer, not of the grown one.
    struct {
        unsigned length;
        unsigned capacity;
    } cases[] = {
        {0, 32}, {30, 32}, {31, 64}, {63, 64}, {64, 128}, {200, 256},
    };
    for (auto& c : cases) {
        String appended;
        std::string text(c.length, 'a');
        appended.append(text.c_str());
        EXPECT_EQ(appended.getCapacity(), c.capacity) << "append of " << c.length;
        EXPECT_EQ(appended.getLength(), c.length);
        EXPECT_EQ(std::string(appended.str()), text);

        String assigned;
        assigned.assign(text.c_str(), c.length);
        EXPECT_EQ(assigned.getCapacity(), c.capacity) << "assign of " << c.length;
        EXPECT_EQ(std::string(assigned.str()), text);
    }
}

TEST(String, AppendKeepsTextAcrossGrowth) {
    String s(1);
    EXPECT_EQ(s.getCapacity(), 1u);
    EXPECT_STREQ(s.str(), "");
    s.append("abc");
    s.append("defgh", 2);
    EXPECT_STREQ(s.str(), "abcde");
    EXPECT_EQ(s.getLength(), 5u);
    EXPECT_GT(s.getCapacity(), s.getLength());
    // Shorter text replaces longer: without a new terminator after the y, str() would give
    // "xycde".
    s.assign("xyz", 2);
    EXPECT_STREQ(s.str(), "xy");
}

TEST(String, AppendFormat) {
    struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"int and doubled percent", "3%"}, {"unknown conversion dropped", "a"}, {"hex", "ff FF"},
        {"floats", "1.500000 0.25"},       {"string", "name=compress.shd"},     {"line directive", "#line 12\n"},
        {"trailing percent", "end"},
    };
    // s[i] pairs with cases[i] by position, so a new case needs its own call and a higher count
    // here and in the loop.
    String s[7];
    s[0].appendFormat("%d%%", 3);
    s[1].appendFormat("%qa");
    s[2].appendFormat("%x %X", 255, 255);
    s[3].appendFormat("%f %g", 1.5, 0.25);
    s[4].appendFormat("name=%s", "compress.shd");
    s[5].appendFormat("#line %d\n", 12);
    s[6].appendFormat("end%");
    for (int i = 0; i < 7; i++) EXPECT_EQ(std::string(s[i].str()), cases[i].expected) << cases[i].name;

    // A conversion outside the table consumes no argument: the int reaches the %d after it.
    String t;
    t.appendFormat("%z%d", 42);
    EXPECT_STREQ(t.str(), "42");
    // Flags and widths are not understood.
    String u;
    // The "%5" is dropped, which leaves the d as plain text and the 7 unread.
    u.appendFormat("%5d|", 7);
    EXPECT_STREQ(u.str(), "d|");
}

TEST(String, Concatenation) {
    String base;
    base.append("Couldn't load \"");
    String message = base + "Image.jpg";
    EXPECT_STREQ(message.str(), "Couldn't load \"Image.jpg");
    EXPECT_STREQ(base.str(), "Couldn't load \"");
    // The copy needs characters of its own, or the quote appended to it would show in message too.
    String copy = message;
    copy.append("\"");
    EXPECT_STREQ(copy.str(), "Couldn't load \"Image.jpg\"");
    EXPECT_STREQ(message.str(), "Couldn't load \"Image.jpg");
}

}  // namespace
