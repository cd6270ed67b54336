#include "gui/axis_waiter_button.h"
#include "gui/button_waiter_button.h"
#include "gui/dialog.h"
#include "gui/key_waiter_button.h"
#include "tests/gui/listeners.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const vec4 BOUND = {0.5f, 0.75f, 1, 1};
const vec4 UNBOUND = {0.1f, 0.1f, 0.1f, 1};
const vec4 REBOUND = {0.5f, 0.1f, 1, 1};

void expectColor(const Widget& widget, const vec4& color) {
    EXPECT_EQ(widget.color.x, color.x);
    EXPECT_EQ(widget.color.y, color.y);
    EXPECT_EQ(widget.color.z, color.z);
    EXPECT_EQ(widget.color.w, color.w);
}

// Clicks a button 200 x 35 at (0, 0) with the left button, releasing at (rx, ry).
void click(PushButton& button, int rx = 10, int ry = 10) {
    button.onMouseButton(10, 10, MOUSE_LEFT, true);
    button.onMouseButton(rx, ry, MOUSE_LEFT, false);
}

TEST(KeyWaiterButton, ClickWaitsAndTheNextKeyBinds) {
    int binding = 0;
    KeyWaiterButton button(0, 0, 200, 35, "Forward", &binding);
    ClickCounter counter;
    button.listener = &counter;
    expectColor(button, UNBOUND);

    EXPECT_TRUE(button.onMouseButton(10, 10, MOUSE_LEFT, true));
    EXPECT_TRUE(button.capturing);
    EXPECT_FALSE(button.waiting);
    EXPECT_TRUE(button.onMouseButton(10, 10, MOUSE_LEFT, false));
    EXPECT_TRUE(button.waiting);
    EXPECT_TRUE(button.capturing);  // the wait keeps the dialog's presses coming
    EXPECT_EQ(counter.clicks, 1);

    EXPECT_TRUE(button.onKey('F', true));
    EXPECT_EQ(binding, 'F');
    expectColor(button, REBOUND);
    EXPECT_FALSE(button.waiting);
    EXPECT_FALSE(button.capturing);
    EXPECT_STREQ(button.text, "Forward");
}

TEST(KeyWaiterButton, CaptureOutcomes) {
    struct {
        int before;
        unsigned key;
        bool pressed;
        int after;
        const vec4* color;
    } cases[] = {
        {'W', VK_ESCAPE, true, 'W', &BOUND},          // Escape cancels
        {'W', VK_DELETE, true, 0, &UNBOUND},          // Delete clears a binding
        {0, VK_DELETE, true, VK_DELETE, &REBOUND},    // Delete on an unbound key binds Delete
        {'W', VK_RETURN, true, VK_RETURN, &REBOUND},  // Enter and Space can be bound
        {'W', VK_SPACE, true, VK_SPACE, &REBOUND},
    };
    for (auto& c : cases) {
        int binding = c.before;
        KeyWaiterButton button(0, 0, 200, 35, "Forward", &binding);
        button.color = BOUND;
        click(button);
        ASSERT_TRUE(button.waiting);
        EXPECT_TRUE(button.onKey(c.key, c.pressed)) << c.key;
        EXPECT_EQ(binding, c.after) << c.key;
        expectColor(button, *c.color);
        EXPECT_FALSE(button.waiting);
        EXPECT_FALSE(button.capturing);
    }
}

// The release of a key pressed before the wait (one the application acted
// on, such as the screenshot key) must not bind that key.
TEST(KeyWaiterButton, TheWaitTakesOnlyAPress) {
    int binding = 'W';
    KeyWaiterButton button(0, 0, 200, 35, "Forward", &binding);
    click(button);
    EXPECT_TRUE(button.onKey(VK_F9, false));  // F9 released
    EXPECT_TRUE(button.waiting);
    EXPECT_EQ(binding, 'W');
    EXPECT_TRUE(button.onKey('F', true));
    EXPECT_EQ(binding, 'F');
    EXPECT_FALSE(button.waiting);
}

// The guard sees every change of binding but a re-bind of the same key; a
// refusal ends the wait and leaves binding and colour as they were.
struct KeyGuardLog : KeyBindingGuard {
    bool acceptBinding(KeyWaiterButton* /*button*/, int key) override {
        asked.push_back(key);
        return key != refused;
    }
    int refused = -1;
    std::vector<int> asked;
};

TEST(KeyWaiterButton, TheGuardMayRefuseAKeyOrTheClearing) {
    struct {
        int before;
        unsigned key;
        int refused;
        int after;
        const vec4* color;
        std::vector<int> asked;
    } cases[] = {
        {'W', 'F', 'F', 'W', &BOUND, {'F'}},     // a refused key
        {'W', VK_DELETE, 0, 'W', &BOUND, {0}},   // a refused clearing (Delete)
        {'W', 'F', 0, 'F', &REBOUND, {'F'}},     // an accepted key
        {'W', 'W', 'W', 'W', &REBOUND, {}},      // the key it already has: not asked
        {'W', VK_ESCAPE, 'W', 'W', &BOUND, {}},  // Escape cancels without asking
    };
    for (auto& c : cases) {
        int binding = c.before;
        KeyWaiterButton button(0, 0, 200, 35, "Forward", &binding);
        KeyGuardLog guard;
        guard.refused = c.refused;
        button.guard = &guard;
        click(button);
        EXPECT_TRUE(button.onKey(c.key, true));
        EXPECT_EQ(binding, c.after) << c.key;
        expectColor(button, *c.color);
        EXPECT_EQ(guard.asked, c.asked) << c.key;
        EXPECT_FALSE(button.waiting);
        EXPECT_FALSE(button.capturing);
    }
}

TEST(KeyWaiterButton, EnterOrSpaceStartTheWaitOnRelease) {
    int binding = 'A';
    KeyWaiterButton button(0, 0, 200, 35, "Left", &binding);
    expectColor(button, BOUND);
    EXPECT_FALSE(button.onKey('F', true));  // not waiting: other keys pass
    EXPECT_TRUE(button.onKey(VK_SPACE, true));
    EXPECT_TRUE(button.pushed);
    EXPECT_FALSE(button.waiting);
    EXPECT_TRUE(button.onKey(VK_SPACE, false));
    EXPECT_TRUE(button.waiting);
    EXPECT_FALSE(button.pushed);
    EXPECT_TRUE(button.onKey(VK_RETURN, true));  // the wait takes Enter as the new key
    EXPECT_EQ(binding, VK_RETURN);
}

TEST(KeyWaiterButton, EscapeWhileWaitingLeavesTheDialogOpen) {
    int binding = 'A';
    Dialog dialog(0, 0, 400, 300, true, false);
    dialog.addTab("Keys");
    KeyWaiterButton* button = new KeyWaiterButton(0, 0, 200, 35, "Left", &binding);
    dialog.addWidget(0, button);
    dialog.onMouseButton(30, 60, MOUSE_LEFT, true);
    dialog.onMouseButton(30, 60, MOUSE_LEFT, false);
    ASSERT_TRUE(button->waiting);
    EXPECT_TRUE(dialog.onKey(VK_ESCAPE, true));
    EXPECT_FALSE(dialog.dead);
    EXPECT_EQ(binding, 'A');
    EXPECT_TRUE(dialog.onKey(VK_ESCAPE, true));  // the second one closes
    EXPECT_TRUE(dialog.dead);
}

TEST(WaiterButtons, ReleaseOutsideStartsNoWaitAndLetsGo) {
    int key = 'A', axis = 0, joyButton = 1;
    bool invert = false;
    KeyWaiterButton keyButton(0, 0, 200, 35, "Left", &key);
    AxisWaiterButton axisButton(0, 0, 200, 35, "Strafe", &axis, &invert);
    ButtonWaiterButton buttonButton(0, 0, 200, 35, "Options", &joyButton);
    PushButton* buttons[] = {&keyButton, &axisButton, &buttonButton};
    bool* waiting[] = {&keyButton.waiting, &axisButton.waiting, &buttonButton.waiting};
    for (int i = 0; i < 3; i++) {
        ClickCounter counter;
        buttons[i]->listener = &counter;
        click(*buttons[i], 500, 500);
        EXPECT_FALSE(*waiting[i]) << i;
        EXPECT_FALSE(buttons[i]->pushed) << i;
        EXPECT_FALSE(buttons[i]->capturing) << i;
        EXPECT_EQ(counter.clicks, 0) << i;
        // Right button: consumed, nothing starts; unpaired events pass.
        EXPECT_TRUE(buttons[i]->onMouseButton(10, 10, MOUSE_RIGHT, true)) << i;
        EXPECT_FALSE(buttons[i]->onMouseButton(10, 10, MOUSE_LEFT, false)) << i;
        EXPECT_FALSE(*waiting[i]) << i;
        buttons[i]->listener = nullptr;
    }
}

// Told that a wait starts, the listener sees the button still pushed, as a
// push button's listener sees it at a click.
struct StateAtClick : PushButtonListener {
    void onButtonClicked(PushButton* button) override {
        told++;
        pushedWhenTold = button->pushed;
    }
    int told = 0;
    bool pushedWhenTold = false;
};

TEST(WaiterButtons, TheListenerHearsOfTheWaitBeforeTheButtonIsReleased) {
    int key = 'A', axis = 0, joyButton = 1;
    bool invert = false;
    PushButton plain(0, 0, 200, 35, "OK");
    KeyWaiterButton keyButton(0, 0, 200, 35, "Left", &key);
    AxisWaiterButton axisButton(0, 0, 200, 35, "Strafe", &axis, &invert);
    ButtonWaiterButton buttonButton(0, 0, 200, 35, "Options", &joyButton);
    PushButton* buttons[] = {&plain, &keyButton, &axisButton, &buttonButton};
    for (int i = 0; i < 4; i++) {
        StateAtClick listener;
        buttons[i]->listener = &listener;
        click(*buttons[i]);
        EXPECT_EQ(listener.told, 1) << i;
        EXPECT_TRUE(listener.pushedWhenTold) << i;
        EXPECT_FALSE(buttons[i]->pushed) << i;
        buttons[i]->listener = nullptr;
    }
}

TEST(AxisWaiterButton, AxisPastHalfwayBinds) {
    struct {
        float value;
        bool taken;
        bool invert;
    } cases[] = {
        {-0.7f, true, true}, {0.7f, true, false}, {0.5f, false, false}, {-0.5f, false, false}, {0.2f, false, false},
    };
    for (auto& c : cases) {
        int axis = 4;
        bool invert = false;
        AxisWaiterButton button(0, 0, 200, 35, "Strafe", &axis, &invert);
        EXPECT_FALSE(button.onJoystickAxis(2, c.value));  // not waiting: ignored
        click(button);
        EXPECT_EQ(button.onJoystickAxis(2, c.value), c.taken) << c.value;
        EXPECT_EQ(button.waiting, !c.taken) << c.value;
        EXPECT_EQ(axis, c.taken ? 2 : 4) << c.value;
        EXPECT_EQ(invert, c.invert) << c.value;
        expectColor(button, c.taken ? REBOUND : BOUND);
    }
}

TEST(AxisWaiterButton, DeleteUnbindsOtherKeysPassWhileWaiting) {
    int axis = 3;
    bool invert = true;
    AxisWaiterButton button(0, 0, 200, 35, "Turn", &axis, &invert);
    click(button);
    EXPECT_FALSE(button.onKey('A', true));
    EXPECT_FALSE(button.onKey(VK_ESCAPE, true));
    EXPECT_FALSE(button.onKey(VK_DELETE, false));
    EXPECT_TRUE(button.waiting);
    EXPECT_EQ(axis, 3);
    EXPECT_TRUE(button.onKey(VK_DELETE, true));
    EXPECT_EQ(axis, -1);
    EXPECT_FALSE(invert);
    expectColor(button, UNBOUND);
    EXPECT_FALSE(button.waiting);
    EXPECT_FALSE(button.capturing);
    EXPECT_FALSE(button.onKey(VK_DELETE, true));  // no longer waiting: Delete passes
}

TEST(AxisWaiterButton, UnboundAxisStartsDark) {
    int axis = -1;
    bool invert = false;
    expectColor(AxisWaiterButton(0, 0, 200, 35, "Turn", &axis, &invert), UNBOUND);
}

TEST(ButtonWaiterButton, FirstJoystickButtonEventBinds) {
    for (bool pressed : {true, false}) {
        int binding = -1;
        ButtonWaiterButton button(0, 0, 200, 35, "Options", &binding);
        expectColor(button, BOUND);  // keeps the push-button colour even unbound
        EXPECT_FALSE(button.onJoystickButton(5, pressed));
        click(button);
        EXPECT_TRUE(button.onJoystickButton(5, pressed));  // a release without a press binds too
        EXPECT_EQ(binding, 5);
        expectColor(button, REBOUND);
        EXPECT_FALSE(button.waiting);
        EXPECT_FALSE(button.capturing);
    }
}

TEST(ButtonWaiterButton, DeleteUnbinds) {
    int binding = 7;
    ButtonWaiterButton button(0, 0, 200, 35, "Options", &binding);
    click(button);
    EXPECT_FALSE(button.onKey(VK_ESCAPE, true));
    EXPECT_TRUE(button.onKey(VK_DELETE, true));
    EXPECT_EQ(binding, -1);
    expectColor(button, UNBOUND);
    EXPECT_FALSE(button.waiting);
}

// Two joystick dialogs in a row: the first rebinds through the dialog's
// routing and is closed; the second starts idle, coloured from the bindings
// as they are now.
TEST(WaiterButtons, SecondJoystickDialogStartsFromTheCurrentBindings) {
    int axis = -1, joyButton = 7;
    bool invert = false;
    List<Widget*> widgets;
    for (int round = 0; round < 2; round++) {
        Dialog* dialog = new Dialog(0, 0, 500, 300, true, false);
        dialog->addTab("Joystick");
        AxisWaiterButton* axisButton = new AxisWaiterButton(0, 0, 200, 35, "Turn", &axis, &invert);
        ButtonWaiterButton* buttonButton = new ButtonWaiterButton(0, 50, 200, 35, "Options", &joyButton);
        dialog->addWidget(0, axisButton);
        dialog->addWidget(0, buttonButton);
        widgets.addFirst(dialog);
        if (round == 1) {
            expectColor(*axisButton, BOUND);
            EXPECT_FALSE(axisButton->waiting);
            EXPECT_FALSE(buttonButton->waiting);
            break;
        }
        expectColor(*axisButton, UNBOUND);
        // Click the axis button (client origin (16, 48)), push the stick.
        routeMouseButton(widgets, 30, 60, MOUSE_LEFT, true);
        routeMouseButton(widgets, 30, 60, MOUSE_LEFT, false);
        ASSERT_TRUE(axisButton->waiting);
        EXPECT_FALSE(routeJoystickAxis(widgets, 1, 0.3f));
        EXPECT_TRUE(routeJoystickAxis(widgets, 1, -0.9f));
        EXPECT_EQ(axis, 1);
        EXPECT_TRUE(invert);
        // Then the button binding, deleted with Delete; Escape closes.
        routeMouseButton(widgets, 30, 110, MOUSE_LEFT, true);
        routeMouseButton(widgets, 30, 110, MOUSE_LEFT, false);
        ASSERT_TRUE(buttonButton->waiting);
        EXPECT_TRUE(routeKey(widgets, VK_DELETE, true));
        EXPECT_EQ(joyButton, -1);
        EXPECT_TRUE(routeKey(widgets, VK_ESCAPE, true));
        EXPECT_TRUE(dialog->dead);
        drawWidgets(widgets, nullptr, ID_NONE, ID_NONE, ID_NONE, ID_NONE);
        EXPECT_EQ(widgets.count, 0u);
    }
    deleteWidgets(widgets);
}

}  // namespace
