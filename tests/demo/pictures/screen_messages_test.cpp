// The demo's text lines: a lasting text (a shader's compile error) replaces
// the note of its topic ("viewTex.shd reloaded" from the compile before),
// which would otherwise say under the error that the file was loaded.

#include "demo/screen_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(ScreenMessages, ALastingTextReplacesTheNoteOfItsTopic) {
    ScreenMessages messages;
    messages.note("picture", "grey.png: 300 x 200", 0, 5);
    messages.note("viewTex.shd", "viewTex.shd reloaded", 0, 3);
    EXPECT_EQ(messages.lines(1), (Lines{"grey.png: 300 x 200", "viewTex.shd reloaded"}));

    messages.setLasting("viewTex.shd", "viewTex.shd(33,16): error: 'Texx' : unknown variable");
    EXPECT_EQ(messages.lines(1),
              (Lines{"viewTex.shd(33,16): error: 'Texx' : unknown variable", "grey.png: 300 x 200"}));

    // Mended: the error goes and the new note shows.
    messages.setLasting("viewTex.shd", "");
    messages.note("viewTex.shd", "viewTex.shd reloaded", 2, 3);
    EXPECT_EQ(messages.lines(3), (Lines{"grey.png: 300 x 200", "viewTex.shd reloaded"}));
    EXPECT_EQ(messages.lines(6), (Lines{}));
}
