/*
 * Sends mouse and key events straight to single widgets and checks the return value, which says
 * whether the event was consumed, then the widget's public state and what its listener recorded.
 * No widget list stands in between, so a test can send a move or release far outside the widget's
 * rectangle. Button tests share a fixture; the others build their widget in the test body. The
 * label test sends no events and looks only at construction.
 */
#include "gui/check_box.h"
#include "gui/label.h"
#include "gui/push_button.h"
#include "gui/slider.h"
#include "tests/gui/listeners.h"

#include <gtest/gtest.h>

namespace {

// ---- push button -------------------------------------------------------

struct PushButtonTest : ::testing::Test {
    // button is declared before counter, so counter is not yet constructed when its address would
    // be needed by the initialiser; the body runs after both exist.
    PushButtonTest() : button(100, 100, 100, 36, "OK") { button.listener = &counter; }
    PushButton button;
    ClickCounter counter;
};

TEST_F(PushButtonTest, ClickIsPressAndReleaseInside) {
    // The button covers x 100 to 200 and y 100 to 136, so (150, 110) is inside. The press only
    // arms it; the click is reported on release.
    EXPECT_TRUE(button.onMouseButton(150, 110, MOUSE_LEFT, true));
    EXPECT_TRUE(button.pushed);
    EXPECT_TRUE(button.capturing);
    EXPECT_EQ(counter.clicks, 0);
    EXPECT_TRUE(button.onMouseButton(150, 110, MOUSE_LEFT, false));
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(counter.last, &button);
    EXPECT_FALSE(button.pushed);
    EXPECT_FALSE(button.capturing);
}

TEST_F(PushButtonTest, ReleaseOutsideCancelsTheClick) {
    button.onMouseButton(150, 110, MOUSE_LEFT, true);
    // The move outside is not consumed, yet the capture must survive it: the release at (400, 400)
    // is still consumed and clears both flags.
    EXPECT_FALSE(button.onMouseMove(400, 400));
    EXPECT_TRUE(button.onMouseButton(400, 400, MOUSE_LEFT, false));
    EXPECT_EQ(counter.clicks, 0);
    EXPECT_FALSE(button.pushed);
    EXPECT_FALSE(button.capturing);
}

TEST_F(PushButtonTest, UnpairedEventsAreNotConsumed) {
    EXPECT_FALSE(button.onMouseButton(150, 110, MOUSE_LEFT, false));  // release without a press
    button.onMouseButton(150, 110, MOUSE_LEFT, true);
    EXPECT_FALSE(button.onMouseButton(150, 110, MOUSE_LEFT, true));  // second press
    // The refused second press leaves the first one in force.
    EXPECT_TRUE(button.pushed);
}

TEST_F(PushButtonTest, RightButtonIsConsumedWithoutEffect) {
    // The press is consumed but starts nothing, so the matching release finds no press to end and
    // is not consumed.
    EXPECT_TRUE(button.onMouseButton(150, 110, MOUSE_RIGHT, true));
    EXPECT_FALSE(button.pushed);
    EXPECT_FALSE(button.capturing);
    EXPECT_FALSE(button.onMouseButton(150, 110, MOUSE_RIGHT, false));
    EXPECT_EQ(counter.clicks, 0);
}

TEST_F(PushButtonTest, EnterAndSpaceClickOnRelease) {
    // 13 and 32 are the codes of VK_RETURN and VK_SPACE. The count is reset each round, so each
    // key has to produce its own click.
    for (unsigned key : {13u, 32u}) {
        counter.clicks = 0;
        EXPECT_TRUE(button.onKey(key, true));
        EXPECT_TRUE(button.pushed);
        EXPECT_EQ(counter.clicks, 0) << key;
        EXPECT_TRUE(button.onKey(key, false));
        EXPECT_FALSE(button.pushed);
        EXPECT_EQ(counter.clicks, 1) << key;
        EXPECT_FALSE(button.capturing);
    }
    EXPECT_TRUE(button.onKey(VK_SPACE, false));  // a release without a press: consumed, no click
    // Still the 1 from the loop's last round, so the lone release added nothing.
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_FALSE(button.onKey('A', true));
    EXPECT_FALSE(button.pushed);
}

TEST(PushButton, WithoutListenerClicksQuietly) {
    // No listener is set, so the mouse path and the key path must both complete a click with
    // nobody to tell.
    PushButton button(0, 0, 10, 10, "x");
    button.onMouseButton(5, 5, MOUSE_LEFT, true);
    EXPECT_TRUE(button.onMouseButton(5, 5, MOUSE_LEFT, false));
    button.onKey(VK_RETURN, true);
    EXPECT_TRUE(button.onKey(VK_RETURN, false));
}

// ---- check box -------------------------------------------------------

TEST(CheckBox, LeftPressTogglesEvenWhenReleasedOutside) {
    CheckBox box(0, 0, 200, 36, "Invert", false);
    CheckBoxLog listener;
    box.listener = &listener;
    EXPECT_TRUE(box.onMouseButton(10, 10, MOUSE_LEFT, true));
    EXPECT_TRUE(box.checked);
    EXPECT_FALSE(box.capturing);
    EXPECT_TRUE(box.onMouseButton(500, 500, MOUSE_LEFT, false));
    EXPECT_TRUE(box.checked);
    EXPECT_TRUE(box.onMouseButton(10, 10, MOUSE_RIGHT, true));
    EXPECT_TRUE(box.onMouseButton(10, 10, MOUSE_LEFT, true));
    // The two left presses give true, then false. The release and the right press were consumed
    // but add no entry.
    EXPECT_EQ(listener.states, (std::vector<bool>{true, false}));
}

TEST(CheckBox, EnterAndSpaceToggleOnPress) {
    CheckBox box(0, 0, 200, 36, "Fullscreen", true);
    CheckBoxLog listener;
    box.listener = &listener;
    // Starting from checked, the space press gives false and the return press gives true; the
    // releases are consumed without a third entry.
    EXPECT_TRUE(box.onKey(VK_SPACE, true));
    EXPECT_TRUE(box.onKey(VK_SPACE, false));
    EXPECT_TRUE(box.onKey(VK_RETURN, true));
    EXPECT_TRUE(box.onKey(VK_RETURN, false));
    EXPECT_FALSE(box.onKey('X', true));
    EXPECT_EQ(listener.states, (std::vector<bool>{false, true}));
}

// ---- label -------------------------------------------------------

TEST(Label, IsDisabledAndKeepsItsText) {
    char caption[] = "Resolution";
    Label label(0, 0, 150, 36, caption);
    // Changing the caller's buffer shows that the label has its own copy; a kept pointer would
    // read "Xesolution".
    caption[0] = 'X';
    EXPECT_FALSE(label.enabled);
    EXPECT_TRUE(label.visible);
    EXPECT_STREQ(label.text, "Resolution");
}

// ---- slider -------------------------------------------------------

TEST(Slider, PressMapsTheTrackOntoTheRange) {
    // The values fit a track inset by 12 pixels at each end, from 12 to 288. Pixel 150 is (150 -
    // 12) / 276 = 0.5 of the way, giving 0.0005 + 0.5 * 0.0095 = 0.00525. Pixels 0 and 300 lie off
    // the track and clamp to the ends.
    struct {
        int px;
        float value;
    } cases[] = {
        {12, 0.0005f}, {150, 0.00525f}, {288, 0.01f}, {0, 0.0005f}, {300, 0.01f},
    };
    for (auto& c : cases) {
        Slider slider(0, 0, 300, 24, 0.0005f, 0.01f, 0.002f);
        SliderLog listener;
        slider.listener = &listener;
        EXPECT_TRUE(slider.onMouseButton(c.px, 12, MOUSE_LEFT, true));
        EXPECT_NEAR(slider.value, c.value, 1e-7f) << "px " << c.px;
        EXPECT_EQ(listener.values.size(), 1u);
        EXPECT_TRUE(slider.capturing);
    }
}

TEST(Slider, ConstructorClampsTheValue) {
    EXPECT_EQ(Slider(0, 0, 300, 24, 1, 2, 5).value, 2);
    EXPECT_EQ(Slider(0, 0, 300, 24, 1, 2, -5).value, 1);
    EXPECT_EQ(Slider(0, 0, 300, 24, 1, 2, 1.5f).value, 1.5f);
}

TEST(Slider, DragBeyondTheEndsClampsAndStillNotifies) {
    Slider slider(0, 0, 300, 24, 0, 1, 0.5f);
    SliderLog listener;
    slider.listener = &listener;
    EXPECT_FALSE(slider.onMouseMove(150, 12));  // hovering does nothing
    EXPECT_TRUE(listener.values.empty());

    // Pixel 150 maps to 0.5, the value the slider already has, so the first logged entry shows
    // that a press notifies even without a change.
    slider.onMouseButton(150, 12, MOUSE_LEFT, true);
    // During a drag the y of 500, far below the slider, does not matter. Both -100 and -200 clamp
    // to 0, and each adds an entry.
    EXPECT_TRUE(slider.onMouseMove(-100, 500));
    EXPECT_TRUE(slider.onMouseMove(-200, 500));
    EXPECT_TRUE(slider.onMouseMove(900, 500));
    EXPECT_EQ(listener.values, (std::vector<float>{0.5f, 0, 0, 1}));

    EXPECT_TRUE(slider.onMouseButton(900, 500, MOUSE_LEFT, false));
    EXPECT_FALSE(slider.capturing);
    // With the capture gone, a move to pixel 12, which would map to 0 in a drag, leaves the value
    // at 1.
    EXPECT_FALSE(slider.onMouseMove(12, 12));
    EXPECT_EQ(slider.value, 1);
}

TEST(Slider, OtherButtonsAreConsumedWithoutEffect) {
    Slider slider(0, 0, 300, 24, 0, 1, 0.5f);
    // A left press at pixel 12 would set 0, so an unchanged 0.5 shows the right button was not
    // applied.
    EXPECT_TRUE(slider.onMouseButton(12, 12, MOUSE_RIGHT, true));
    EXPECT_EQ(slider.value, 0.5f);
    EXPECT_FALSE(slider.capturing);
}

}  // namespace
