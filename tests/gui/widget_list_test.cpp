/*
 * Exercises the free functions that route input to a front-to-back list of widgets, draw it and
 * delete from it. Probes append "name:event" strings to a shared log, so a test can read who was
 * reached and in what order, and they count their deletions in a shared counter. Input goes to one
 * target chosen from the front, while drawing runs from the back so that the front widget ends up
 * on top. Clicks, wheel turns and focus events also reorder the list, and the drawing pass removes
 * dead widgets, so tests check order() as well as the log.
 */
#include "gui/widget.h"
#include "tests/gui/probe_widget.h"
#include "tests/gui/recording_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A widget list built front to back from the given probes.
class WidgetListTest : public ::testing::Test {
protected:
    // The list's widgets are heap objects freed here. The fixture's members still exist while this
    // body runs, so dying probes can still reach the deletion counter.
    ~WidgetListTest() override { deleteWidgets(widgets); }

    // Pushes a probe to the front, as the application adds its dialogs.
    ProbeWidget* push(const char* name, float x = 0, float y = 0, float width = 10, float height = 10) {
        // The probe keeps pointers into the fixture. As each one goes to the front, the last
        // pushed is the frontmost: push("back") then push("front") gives front, back.
        ProbeWidget* probe = new ProbeWidget(name, &log, x, y, width, height);
        probe->deletions = &deletions;
        widgets.addFirst(probe);
        return probe;
    }

    // Walks with the list's own cursor and leaves it at null. The cast holds only while every
    // widget in the list is a ProbeWidget, so do not call this once another type has been added.
    std::vector<std::string> order() {
        std::vector<std::string> names;
        for (widgets.goToFirst(); widgets.current != nullptr; widgets.goToNext())
            names.push_back(static_cast<ProbeWidget*>(widgets.getCurrent())->name);
        return names;
    }

    void drawPass(WidgetDeleteListener* listener = nullptr) {
        drawWidgets(widgets, &renderer, ID_NONE, 1, 2, 3, listener);
    }

    List<Widget*> widgets;
    std::vector<std::string> log;
    int deletions = 0;
    RecordingRenderer renderer;
};

TEST(Widget, ContainsPointIsInclusiveOnAllFourSides) {
    std::vector<std::string> log;
    ProbeWidget widget("w", &log, 10, 20, 30, 40);
    // Both far edges count as inside: from 10 with width 30, x = 40 is in and 41 is out; from 20
    // with height 40, y = 60 is in and 61 is out.
    struct {
        int px, py;
        bool inside;
    } cases[] = {
        {10, 20, true}, {40, 60, true},  {40, 20, true},  {10, 60, true},  {25, 40, true},
        {9, 40, false}, {41, 40, false}, {25, 19, false}, {25, 61, false},
    };
    for (auto& c : cases) EXPECT_EQ(widget.containsPoint(c.px, c.py), c.inside) << c.px << ", " << c.py;
}

TEST(Widget, ConstructedVisibleEnabledNotCapturingNotDead) {
    std::vector<std::string> log;
    ProbeWidget widget("w", &log);
    EXPECT_TRUE(widget.visible);
    EXPECT_TRUE(widget.enabled);
    EXPECT_FALSE(widget.capturing);
    EXPECT_FALSE(widget.dead);
}

TEST_F(WidgetListTest, NoPointerTargetOnAnEmptyOrHiddenList) {
    for (bool withHiddenWidget : {false, true}) {
        // The hidden probe covers 0 to 10 both ways, so (5, 5) is within it and only its
        // visibility rules it out.
        if (withHiddenWidget) push("hidden")->visible = false;
        for (MouseButton button : {MOUSE_LEFT, MOUSE_RIGHT}) {
            // Starts as true so that a false afterwards proves the router wrote it.
            bool found = true;
            EXPECT_FALSE(routeMouseButton(widgets, 5, 5, button, true, &found));
            EXPECT_FALSE(found) << "button " << button << (withHiddenWidget ? ", hidden widget" : ", empty list");
        }
        EXPECT_FALSE(routeMouseMove(widgets, 5, 5));
        EXPECT_FALSE(routeMouseWheel(widgets, 5, 5, 1));
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetListTest, FocusRoutingWithoutTargetReturnsFalse) {
    push("hidden")->visible = false;
    EXPECT_FALSE(routeKey(widgets, 'A', true));
    EXPECT_FALSE(routeJoystickAxis(widgets, 0, 1));
    EXPECT_FALSE(routeJoystickButton(widgets, 0, true));
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetListTest, HiddenCapturingWidgetGetsKeysAndJoystickButNoMouse) {
    ProbeWidget* hidden = push("hidden");
    hidden->visible = false;
    // Capture makes a hidden widget a target for keys and joystick, though not for the pointer.
    // Without capture, as in the test above, it gets neither.
    hidden->capturing = true;
    bool found = true;
    EXPECT_FALSE(routeMouseButton(widgets, 5, 5, MOUSE_LEFT, true, &found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(routeMouseMove(widgets, 5, 5));
    EXPECT_FALSE(routeMouseWheel(widgets, 5, 5, 1));
    EXPECT_TRUE(routeKey(widgets, 'A', true));
    EXPECT_TRUE(routeJoystickAxis(widgets, 2, 0.5f));
    EXPECT_TRUE(routeJoystickButton(widgets, 3, true));
    EXPECT_EQ(log, (std::vector<std::string>{"hidden:key", "hidden:axis", "hidden:joybutton"}));
}

TEST_F(WidgetListTest, DisabledFrontWidgetGetsKeysButNeverMouse) {
    push("back");
    push("front")->enabled = false;
    EXPECT_TRUE(routeKey(widgets, 'A', true));
    EXPECT_EQ(log, (std::vector<std::string>{"front:key"}));

    // The click under both goes to the enabled widget behind.
    log.clear();
    bool found = false;
    EXPECT_TRUE(routeMouseButton(widgets, 5, 5, MOUSE_LEFT, true, &found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(routeMouseMove(widgets, 5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"back:button", "back:move"}));
    // The list was front, back before the click; the click raised its target although a disabled
    // widget lay over it.
    EXPECT_EQ(order(), (std::vector<std::string>{"back", "front"}));
}

TEST_F(WidgetListTest, PointerWalkStopsAtTheFirstTargetWhateverItAnswers) {
    push("back");
    // The probe returns this from its handlers. Both probes cover (5, 5), so an empty record for
    // back shows the walk did not go on after the refusal.
    push("front")->answer = false;
    bool found = false;
    EXPECT_FALSE(routeMouseButton(widgets, 5, 5, MOUSE_LEFT, true, &found));
    EXPECT_TRUE(found);  // a target that declines still keeps the click from the application
    EXPECT_FALSE(routeMouseMove(widgets, 5, 5));
    EXPECT_FALSE(routeMouseWheel(widgets, 5, 5, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"front:button", "front:move", "front:wheel"}));
}

TEST_F(WidgetListTest, CapturingWidgetGetsThePointerOutsideItself) {
    // Neither rectangle contains (500, 500), so only the capture can select back, even though
    // front comes earlier in the list.
    push("back", 100, 100, 10, 10)->capturing = true;
    push("front", 0, 0, 10, 10);
    EXPECT_TRUE(routeMouseMove(widgets, 500, 500));
    EXPECT_EQ(log, (std::vector<std::string>{"back:move"}));
}

TEST_F(WidgetListTest, MoveKeepsTheOrderClickAndWheelBringToFront) {
    // Pushed in reverse to give the order a, b, c. They lie side by side at x 0 to 10, 20 to 30
    // and 40 to 50, so x = 45 hits only c and x = 25 only b.
    push("c", 40, 0, 10, 10);
    push("b", 20, 0, 10, 10);
    push("a", 0, 0, 10, 10);
    routeMouseMove(widgets, 45, 5);
    EXPECT_EQ(order(), (std::vector<std::string>{"a", "b", "c"}));
    routeMouseButton(widgets, 45, 5, MOUSE_LEFT, true);
    // Raising a widget keeps the others in their relative order: a, b, c becomes c, a, b, and
    // raising b then gives b, c, a.
    EXPECT_EQ(order(), (std::vector<std::string>{"c", "a", "b"}));
    routeMouseWheel(widgets, 25, 5, 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "c", "a"}));

    // The front widget is drawn last and gets the next key.
    log.clear();
    drawPass();
    EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "c:draw", "b:draw"}));
    log.clear();
    routeKey(widgets, 'K', true);
    EXPECT_EQ(log, (std::vector<std::string>{"b:key"}));
}

TEST_F(WidgetListTest, FocusRoutingSkipsHiddenWidgetsAndBringsTheTargetToFront) {
    push("b");
    push("a")->visible = false;
    // The hidden a is in front, so the event passes over it to b, which then moves ahead of it.
    routeJoystickButton(widgets, 1, true);
    EXPECT_EQ(log, (std::vector<std::string>{"b:joybutton"}));
    EXPECT_EQ(order(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(WidgetListTest, DrawingPassSkipsHiddenWidgetsAndPassesTheStates) {
    // Records the arguments of draw in parameter order, so that any swap of the font and the three
    // states shows up. The list owns the instance, and the fixture's destructor frees it.
    struct StateCheck : Widget {
        StateCheck() : Widget(0, 0, 1, 1) {}
        void draw(Renderer* r, FontID f, SamplerStateID s, BlendStateID b, DepthStateID d) override {
            got = {f, s, b, d};
            drawn = r != nullptr;
        }
        std::vector<int> got;
        bool drawn = false;
    };
    StateCheck* check = new StateCheck;
    widgets.addFirst(check);
    push("hidden")->visible = false;
    drawWidgets(widgets, &renderer, 7, 1, 2, 3);
    EXPECT_TRUE(check->drawn);
    EXPECT_EQ(check->got, (std::vector<int>{7, 1, 2, 3}));
    EXPECT_TRUE(log.empty());
}

class DeleteLog : public WidgetDeleteListener {
public:
    // Keeps the pointer for comparison only; the widgets are gone after the pass, so the entries
    // must not be dereferenced.
    void onWidgetDeleted(Widget* widget) override { deleted.push_back(widget); }
    std::vector<Widget*> deleted;
};

TEST_F(WidgetListTest, WidgetsDyingDuringEventsAreDeletedOnceAndNeverDrawnAgain) {
    // b dies handling a key; c, the next one of the back-to-front walk, is
    // dead too; a and d live on. Order, front to back: b, c, d, a.
    push("a");
    push("d");
    ProbeWidget* c = push("c");
    ProbeWidget* b = push("b");
    b->dieOnEvent = true;
    EXPECT_TRUE(routeKey(widgets, 'A', true));
    EXPECT_TRUE(b->dead);
    c->dead = true;
    EXPECT_EQ(deletions, 0);  // deletion waits for the drawing pass

    DeleteLog deleteLog;
    log.clear();
    drawPass(&deleteLog);
    EXPECT_EQ(deletions, 2);
    // The pass walks a, d, c, b, so c is reported before b. Removing c in mid-walk must not lose
    // b, which comes next.
    EXPECT_EQ(deleteLog.deleted, (std::vector<Widget*>{c, b}));
    EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "d:draw"}));
    EXPECT_EQ(order(), (std::vector<std::string>{"d", "a"}));

    log.clear();
    // A second pass finds no dead widgets left, so the deletion count stays at 2.
    drawPass();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "d:draw"}));
}

TEST_F(WidgetListTest, DeleteWidgetsEmptiesTheList) {
    push("a");
    push("b")->dead = true;
    // Live and dead widgets are deleted alike. The fixture's destructor calls this again on the
    // emptied list, so an empty list has to be accepted too.
    deleteWidgets(widgets);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(widgets.count, 0u);
    EXPECT_EQ(widgets.first, nullptr);
}

}  // namespace
