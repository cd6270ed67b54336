/*
 * Drives a Dialog with made-up input and checks its state, its position and what reached its
 * children. A fixture holds one heap-allocated dialog, and probe children write the events they
 * receive to a shared log, so the tests can check who was asked, in which order, and who was not.
 * Some tests call the dialog's handlers directly, others go through a widget list and the route
 * functions, where capture decides who gets an event. Coordinates passed to input calls are window
 * coordinates, while children are placed relative to the client origin. Tab headers can be hit
 * only after a draw.
 */
#include "gui/dialog.h"
#include "gui/label.h"
#include "gui/push_button.h"
#include "gui/slider.h"
#include "tests/gui/listeners.h"
#include "tests/gui/probe_widget.h"
#include "tests/gui/recording_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 400 x 300 dialog at (100, 50): client origin (116, 98), header strip y 66
// to 98, close button (460, 66) to (484, 90).
struct DialogTest : ::testing::Test {
    // Frees the dialog and, through it, its children. A test that gives the dialog to another
    // owner must set the pointer to null, or it is deleted twice. This body runs before the
    // members are destroyed, so dying probes can still reach log and deletions.
    ~DialogTest() override { delete dialog; }

    // Call it once per test: the fixture keeps a single pointer, and a second call would lose the
    // first dialog.
    Dialog* make(bool modal = false, bool hideOnClose = true) {
        dialog = new Dialog(100, 50, 400, 300, modal, hideOnClose);
        return dialog;
    }
    // The position is relative to the client area once the probe is added to a tab, but absolute
    // when it goes straight into a widget list, as "behind" does below.
    ProbeWidget* probe(const char* name, float x, float y, float width = 50, float height = 30) {
        ProbeWidget* p = new ProbeWidget(name, &log, x, y, width, height);
        p->deletions = &deletions;
        return p;
    }
    // Draws once so that the headers know where they end. With the test font
    // (advance 1) and character width 24, "Display" ends at 116 + 7 * 24 + 6
    // = 290 and "Keys" at 290 + 4 * 24 + 6 = 392.
    void drawOnce() {
        // The recorded calls are thrown away. Only the header ends stored in the tabs matter to
        // the caller.
        RecordingRenderer renderer;
        dialog->draw(&renderer, renderer.addTestFont(), 1, 2, 3);
    }
    void press(int px, int py, bool pressed = true) { dialog->onMouseButton(px, py, MOUSE_LEFT, pressed); }

    Dialog* dialog = nullptr;
    // Entries read "name:event" in order of arrival. One log for all probes makes the order
    // between widgets testable.
    std::vector<std::string> log;
    int deletions = 0;
};

TEST_F(DialogTest, Construction) {
    make(true, false);
    EXPECT_EQ(dialog->tabHeight, 32);
    EXPECT_EQ(dialog->borderWidth, 8);
    EXPECT_EQ(dialog->currentTab, 0u);
    EXPECT_TRUE(dialog->modal);
    EXPECT_FALSE(dialog->hideOnClose);
    ASSERT_NE(dialog->closeButton, nullptr);
    // Counted from the dialog's right edge: 500 - 16 - 24 = 460, and from its top: 50 + 16 = 66.
    EXPECT_EQ(dialog->closeButton->x, 460);
    EXPECT_EQ(dialog->closeButton->y, 66);
    EXPECT_EQ(dialog->closeButton->width, 24);
    EXPECT_STREQ(dialog->closeButton->text, "x");
    // The dialog listens to its own button, which is how a click on it closes the dialog.
    EXPECT_EQ(dialog->closeButton->listener, dialog);
    EXPECT_EQ(dialog->addTab("Display"), 0u);
    EXPECT_EQ(dialog->addTab("Keys"), 1u);
}

TEST_F(DialogTest, ChildrenFollowADragOnEveryTab) {
    make();
    dialog->addTab("Display");
    dialog->addTab("Keys");
    ProbeWidget* shown = probe("shown", 0, 0);
    ProbeWidget* hidden = probe("other tab", 20, 40);
    // Adding a widget turns its relative position into a window position: (20, 40) becomes (116 +
    // 20, 98 + 40) = (136, 138).
    dialog->addWidget(0, shown);
    dialog->addWidget(1, hidden);
    EXPECT_EQ(shown->x, 116);
    EXPECT_EQ(shown->y, 98);
    EXPECT_EQ(hidden->x, 136);
    EXPECT_EQ(hidden->y, 138);

    press(300, 300);  // the background
    EXPECT_TRUE(dialog->dragging);
    EXPECT_TRUE(dialog->capturing);
    // Two moves, so that the steps must add up to (10, -5). Adding the whole distance from the
    // press each time would end at x 100 + 5 + 10 = 115 instead of 110.
    EXPECT_TRUE(dialog->onMouseMove(305, 298));
    EXPECT_TRUE(dialog->onMouseMove(310, 295));
    press(310, 295, false);
    EXPECT_FALSE(dialog->dragging);
    EXPECT_FALSE(dialog->capturing);
    EXPECT_EQ(dialog->x, 110);
    EXPECT_EQ(dialog->y, 45);
    EXPECT_EQ(shown->x, 126);
    EXPECT_EQ(shown->y, 93);
    EXPECT_EQ(hidden->x, 146);
    EXPECT_EQ(hidden->y, 133);
    EXPECT_EQ(dialog->closeButton->x, 470);
    EXPECT_EQ(dialog->closeButton->y, 61);
    // The children never saw the drag's moves.
    EXPECT_TRUE(log.empty());
}

TEST_F(DialogTest, HeaderPressSelectsTheTabWhoseHeaderEndsRightOfThePointer) {
    make();
    dialog->addTab("Display");
    dialog->addTab("Keys");
    struct {
        int px, py;
        // The current tab expected after the press, and whether the press fell through the headers
        // and began a drag.
        unsigned tab;
        bool drags;
    } cases[] = {
        {200, 80, 0, false}, {289, 80, 0, false},
        {290, 80, 1, false},                      // exactly on the first header's right edge: the next tab
        {391, 80, 1, false}, {392, 80, 0, true},  // right of the last header: a drag
        {116, 80, 0, true},                       // the strip's left bound is strict
        {200, 66, 0, true},                       // so are its top and bottom
        {200, 98, 0, true},
    };
    for (auto& c : cases) {
        // Back to the first tab, or a case that expects no change would see the tab chosen by the
        // case before it.
        dialog->currentTab = 0;
        drawOnce();
        press(c.px, c.py);
        EXPECT_EQ(dialog->currentTab, c.tab) << c.px << ", " << c.py;
        EXPECT_EQ(dialog->dragging, c.drags) << c.px << ", " << c.py;
        // Ends the drag and the capture before the next case. With no move in between, the dialog
        // stays where the listed coordinates expect it.
        press(c.px, c.py, false);
    }
}

TEST_F(DialogTest, NeverDrawnTabsCannotBeClicked) {
    make();
    dialog->addTab("Display");
    dialog->addTab("Keys");
    // After a draw this point would lie in the "Keys" header, between 290 and 392. Without one, no
    // header has an end yet and the press starts a drag.
    press(300, 80);
    EXPECT_EQ(dialog->currentTab, 0u);
    EXPECT_TRUE(dialog->dragging);
}

TEST_F(DialogTest, TabCyclesThroughEnabledChildrenInTheOrderAdded) {
    make();
    dialog->addTab("Display");
    ProbeWidget* a = probe("A", 0, 0);
    Label* b = new Label(0, 40, 100, 36, "B");
    ProbeWidget* c = probe("C", 0, 80);
    a->answer = c->answer = false;  // let Tab through to the dialog
    dialog->addWidget(0, a);
    dialog->addWidget(0, b);
    dialog->addWidget(0, c);

    std::vector<std::string> fronts;
    // The last child added starts in front, so the first Tab leaves C and wraps round to A. The
    // next skips the label and reaches C. Bringing a child to the front must not change the cycle,
    // which follows the order of adding.
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(dialog->onKey(VK_TAB, true));
        EXPECT_TRUE(dialog->showFocus);
        Widget* front = dialog->tabs[0]->widgets.first->value.widget;
        EXPECT_NE(front, b);
        fronts.push_back(static_cast<ProbeWidget*>(front)->name);
    }
    EXPECT_EQ(fronts, (std::vector<std::string>{"A", "C", "A"}));
    // Each Tab offers the key to the front child first, then moves the focus.
    EXPECT_EQ(log, (std::vector<std::string>{"C:key", "C:blur", "A:focus", "A:key", "A:blur", "C:focus", "C:key",
                                             "C:blur", "A:focus"}));
    // Any other key hides the focus frame again and is left to the application.
    EXPECT_FALSE(dialog->onKey('W', true));
    EXPECT_FALSE(dialog->showFocus);
}

TEST_F(DialogTest, TabOnAnEmptyTabOrOneWithoutEnabledChildren) {
    make();
    dialog->addTab("Empty");
    EXPECT_TRUE(dialog->onKey(VK_TAB, true));
    EXPECT_FALSE(dialog->onKey('W', true));
    dialog->addWidget(0, new Label(0, 0, 100, 36, "only a label"));
    // Tab is consumed even though no child can take the focus, but the frame stays off.
    EXPECT_TRUE(dialog->onKey(VK_TAB, true));
    EXPECT_FALSE(dialog->showFocus);
}

TEST_F(DialogTest, EscapeHidesADialogThatHidesOnClose) {
    make(false, true);
    dialog->addTab("Display");
    // Both flags are set by hand, so that the checks below prove that closing resets them.
    dialog->showFocus = true;
    dialog->capturing = true;
    EXPECT_TRUE(dialog->onKey(VK_ESCAPE, true));
    EXPECT_FALSE(dialog->visible);
    EXPECT_FALSE(dialog->dead);
    EXPECT_FALSE(dialog->showFocus);
    EXPECT_FALSE(dialog->capturing);
}

TEST_F(DialogTest, EscapeKillsAnotherDialogWhichTheDrawingPassDeletesWithItsChildren) {
    Dialog* keys = make(true, false);
    dialog = nullptr;  // the list owns it now
    keys->addTab("Keys");
    keys->addTab("More");
    ProbeWidget* a = probe("a", 0, 0);
    // Only the front child of the current tab is offered the key, so "b" on the second tab need
    // not decline.
    a->answer = false;
    keys->addWidget(0, a);
    keys->addWidget(1, probe("b", 0, 0));
    List<Widget*> widgets;
    widgets.addFirst(keys);
    EXPECT_FALSE(routeKey(widgets, VK_ESCAPE, false));  // releases pass
    EXPECT_FALSE(keys->dead);
    EXPECT_TRUE(routeKey(widgets, VK_ESCAPE, true));
    EXPECT_TRUE(keys->dead);
    EXPECT_FALSE(keys->capturing);
    // Escape only marks the dialog. Deletion waits for the drawing pass, which then frees the
    // children of both tabs and draws nothing of the dialog.
    EXPECT_EQ(deletions, 0);

    RecordingRenderer renderer;
    drawWidgets(widgets, &renderer, ID_NONE, 1, 2, 3);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(widgets.count, 0u);
    EXPECT_TRUE(renderer.draws.empty());
}

TEST_F(DialogTest, KeyTakenByTheFrontChildNeverReachesTheDialog) {
    make();
    dialog->addTab("Display");
    ProbeWidget* child = probe("child", 0, 0);
    child->visible = false;  // the front child gets keys whatever its flags
    child->enabled = false;
    dialog->addWidget(0, child);
    EXPECT_TRUE(dialog->onKey(VK_ESCAPE, true));
    EXPECT_TRUE(dialog->onKey(VK_TAB, true));
    EXPECT_TRUE(dialog->visible);
    EXPECT_FALSE(dialog->showFocus);
    EXPECT_EQ(log, (std::vector<std::string>{"child:key", "child:key"}));

    // Once the child declines, the same key reaches the dialog and hides it.
    child->answer = false;
    EXPECT_TRUE(dialog->onKey(VK_ESCAPE, true));
    EXPECT_FALSE(dialog->visible);
}

TEST_F(DialogTest, ModalDialogCapturesOnceItHandledAMouseEvent) {
    make(true, false);
    dialog->addTab("Keys");
    List<Widget*> widgets;
    // Covers (900, 900) and (950, 950), so it would log those events if the dialog's capture did
    // not come first.
    ProbeWidget* behind = probe("behind", 0, 0, 1000, 1000);
    widgets.addFirst(behind);
    widgets.addFirst(dialog);

    routeMouseButton(widgets, 300, 300, MOUSE_LEFT, true);
    routeMouseButton(widgets, 300, 300, MOUSE_LEFT, false);
    // The release has already happened: a modal dialog keeps its capture, where a modeless one
    // drops it.
    EXPECT_TRUE(dialog->capturing);
    // From now on every mouse event goes to the dialog, inside or outside.
    bool found = false;
    EXPECT_TRUE(routeMouseButton(widgets, 900, 900, MOUSE_LEFT, true, &found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(routeMouseButton(widgets, 900, 900, MOUSE_LEFT, false));
    EXPECT_TRUE(routeMouseMove(widgets, 950, 950));
    EXPECT_TRUE(routeMouseButton(widgets, 900, 900, MOUSE_RIGHT, true));
    EXPECT_TRUE(dialog->capturing);
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(routeKey(widgets, VK_ESCAPE, true));
    EXPECT_FALSE(dialog->capturing);
    // This frees the dialog too, so the pointer is cleared before the fixture's destructor runs.
    deleteWidgets(widgets);
    dialog = nullptr;
}

TEST_F(DialogTest, ModelessDialogCapturesOnlyWhileTheButtonIsDown) {
    make();
    dialog->addTab("Display");
    press(300, 300);
    EXPECT_TRUE(dialog->capturing);
    press(900, 900, false);  // a release outside ends the capture too
    EXPECT_FALSE(dialog->capturing);
    press(300, 300);
    press(300, 300, false);
    EXPECT_FALSE(dialog->capturing);
    EXPECT_FALSE(dialog->dragging);
    // The right button is consumed but neither captures nor drags.
    EXPECT_TRUE(dialog->onMouseButton(300, 300, MOUSE_RIGHT, true));
    EXPECT_FALSE(dialog->capturing);
    EXPECT_FALSE(dialog->dragging);
}

TEST_F(DialogTest, ChildrenGetThePointerAndCarryTheirCaptureToTheDialog) {
    make();
    dialog->addTab("Display");
    PushButton* button = new PushButton(0, 0, 100, 36, "Apply");
    ClickCounter counter;
    button->listener = &counter;
    Slider* slider = new Slider(0, 100, 300, 24, 0, 1, 0);
    dialog->addWidget(0, button);
    dialog->addWidget(0, slider);

    // Press on the button (behind the slider), release outside the dialog:
    // no click, and the button comes to the front.
    press(150, 110);
    EXPECT_TRUE(button->pushed);
    EXPECT_TRUE(dialog->capturing);
    EXPECT_EQ(dialog->tabs[0]->widgets.first->value.widget, button);
    // The capture brings the release to the button although it is far outside, which resets its
    // pushed look without counting a click.
    press(900, 900, false);
    EXPECT_EQ(counter.clicks, 0);
    EXPECT_FALSE(button->pushed);
    EXPECT_FALSE(dialog->capturing);
    EXPECT_FALSE(dialog->dragging);

    // A drag of the slider goes on outside the dialog.
    press(116 + 12, 198 + 12);
    // The slider's track starts 12 in from its left edge, so the press at 128 leaves the value at
    // 0 and only the move can raise it, clamped to the maximum of 1.
    EXPECT_TRUE(dialog->capturing);
    EXPECT_TRUE(dialog->onMouseMove(2000, 0));
    EXPECT_EQ(slider->value, 1);
    press(2000, 0, false);
    EXPECT_FALSE(dialog->capturing);
    EXPECT_TRUE(dialog->onMouseMove(116 + 12, 198 + 12));  // hovering: consumed, slider unchanged
    // Were the drag still on, a pointer at the track's start would have set the value back to 0.
    EXPECT_EQ(slider->value, 1);

    press(150, 110);
    press(150, 110, false);
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(DialogTest, WheelAndJoystickGoToChildren) {
    make();
    dialog->addTab("Display");
    ProbeWidget* back = probe("back", 0, 0);
    ProbeWidget* front = probe("front", 100, 0);
    dialog->addWidget(0, back);
    dialog->addWidget(0, front);
    EXPECT_TRUE(dialog->onMouseWheel(116 + 10, 98 + 10, 1));
    // The child that took the wheel comes to the front, which makes it the one to get the joystick
    // events below.
    EXPECT_EQ(dialog->tabs[0]->widgets.first->value.widget, back);
    EXPECT_TRUE(dialog->onMouseWheel(5, 5, 1));  // nobody there: still consumed
    // Joystick events go to the front child alone. When it declines, the dialog returns false and
    // the other probe is not asked.
    back->answer = false;
    EXPECT_FALSE(dialog->onJoystickAxis(1, 0.5f));
    EXPECT_FALSE(dialog->onJoystickButton(2, true));
    EXPECT_EQ(log, (std::vector<std::string>{"back:wheel", "back:axis", "back:joybutton"}));
}

TEST_F(DialogTest, MoveGoesOnToTheNextChildWhenOneDeclines) {
    make();
    dialog->addTab("Display");
    ProbeWidget* back = probe("back", 0, 0);
    ProbeWidget* front = probe("front", 0, 0);
    front->answer = false;
    dialog->addWidget(0, back);
    dialog->addWidget(0, front);
    EXPECT_TRUE(dialog->onMouseMove(120, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"front:move", "back:move"}));
    // The child that took the move comes to the front, past the one that declined.
    EXPECT_EQ(dialog->tabs[0]->widgets.first->value.widget, back);
}

TEST_F(DialogTest, DialogWithoutTabs) {
    make(false, false);
    EXPECT_TRUE(dialog->onMouseMove(300, 300));
    EXPECT_TRUE(dialog->onMouseWheel(300, 300, 1));
    // Without a current tab, Escape is not handled at all: the dialog stays alive, though closing
    // would mark it dead.
    EXPECT_FALSE(dialog->onKey(VK_ESCAPE, true));
    EXPECT_FALSE(dialog->onJoystickAxis(0, 1));
    EXPECT_FALSE(dialog->onJoystickButton(0, true));
    EXPECT_FALSE(dialog->dead);

    press(300, 300);
    EXPECT_TRUE(dialog->onMouseMove(320, 320));
    EXPECT_EQ(dialog->x, 100);  // it does not drag
    press(320, 320, false);

    // Its close button still closes it.
    press(472, 78);
    // The button acts on the release. This dialog was made with hideOnClose false, so it dies
    // instead of hiding.
    press(472, 78, false);
    EXPECT_TRUE(dialog->dead);
}

TEST_F(DialogTest, ClosedByItsCloseButtonTheDialogLetsGoOfTheInput) {
    make(false, true);
    dialog->addTab("Display");
    ProbeWidget* child = probe("child", 0, 0);
    dialog->addWidget(0, child);
    List<Widget*> widgets;
    widgets.addFirst(dialog);

    routeMouseButton(widgets, 472, 78, MOUSE_LEFT, true);
    EXPECT_TRUE(dialog->capturing);
    routeMouseButton(widgets, 472, 78, MOUSE_LEFT, false);
    EXPECT_FALSE(dialog->visible);
    EXPECT_FALSE(dialog->capturing);
    // Hidden, it must not take keys for a child nobody sees.
    EXPECT_FALSE(routeKey(widgets, VK_SPACE, true));
    // A probe answers true unless told otherwise, so false here and above means that the child was
    // not offered the input.
    EXPECT_FALSE(routeJoystickButton(widgets, 0, true));
    EXPECT_TRUE(log.empty());

    // A close-button press released elsewhere closes nothing.
    dialog->visible = true;
    routeMouseButton(widgets, 472, 78, MOUSE_LEFT, true);
    routeMouseButton(widgets, 900, 900, MOUSE_LEFT, false);
    EXPECT_TRUE(dialog->visible);
    // The fixture still owns the dialog, so the list is only emptied, not passed to deleteWidgets.
    widgets.clear();
}

}  // namespace
