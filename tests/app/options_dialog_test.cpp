// The options dialog and its key and joystick dialogs, driven through the
// application's input handlers as the window layer drives them, in a
// 1024 x 768 client area.

#include "tests/app/test_app.h"

#include "gui/axis_waiter_button.h"
#include "gui/check_box.h"
#include "gui/dialog.h"
#include "gui/drop_down_list.h"
#include "gui/label.h"
#include "gui/push_button.h"
#include "gui/slider.h"
#include "tests/app/isolated_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        app.config.setInt("WindowedWidth", 1024);
        app.config.setInt("WindowedHeight", 768);
    }

    void click(int x, int y) {
        app.onMouseButton(x, y, MOUSE_LEFT, true);
        app.onMouseButton(x, y, MOUSE_LEFT, false);
    }
    void clickCentre(Widget* widget) { click(int(widget->x + widget->width / 2), int(widget->y + widget->height / 2)); }
    void press(unsigned key) {
        app.onKey(key, true);
        app.onKey(key, false);
    }
    void frame() { app.drawGUI(); }
    bool inWidgets(Widget* widget) {
        for (ListNode<Widget*>* node = app.widgets.first; node != nullptr; node = node->next)
            if (node->value == widget) return true;
        return false;
    }
    int configValue(const char* name) { return app.config.getInt(name, -12345); }

    IsolatedHome home;
    TestApp app;
};

TEST_F(OptionsDialog, LayoutInA1024By768ClientArea) {
    app.loadSettings();
    app.buildOptionsDialog();
    Dialog* dialog = app.optionsDialog;
    EXPECT_FALSE(dialog->visible) << "hidden at start-up";
    EXPECT_EQ(dialog->x, 297);
    EXPECT_EQ(dialog->y, 209);
    EXPECT_EQ(dialog->width, 430);
    EXPECT_EQ(dialog->height, 350);
    EXPECT_FALSE(dialog->modal);
    EXPECT_TRUE(dialog->hideOnClose);
    EXPECT_EQ(app.widgets.first->value, dialog);

    PushButton* apply = app.applyButton;
    EXPECT_EQ(apply->x, 573);
    EXPECT_EQ(apply->y, 497);
    EXPECT_EQ(apply->x + apply->width, 673);
    EXPECT_EQ(apply->y + apply->height, 533);
    EXPECT_STREQ(apply->text, "Apply");

    EXPECT_FALSE(app.resolutionList->enabled) << "windowed: the resolution list is off";
    ASSERT_EQ(app.antiAliasList->items.count, 5u);
    const char* items[] = {"None", "2x", "4x", "6x", "8x"};
    for (unsigned i = 0; i < 5; i++) EXPECT_STREQ(app.antiAliasList->items[i], items[i]);
    EXPECT_EQ(app.sensitivitySlider->value, 0.003f);
    EXPECT_EQ(app.sensitivitySlider->minValue, 0.0005f);
    EXPECT_EQ(app.sensitivitySlider->maxValue, 0.01f);
}

// The dialogs keep their place across restarts and resizes, unless the new
// client area would leave them partly outside it (Apply from a large
// fullscreen mode to a small window): then they move just far enough to be
// whole again, or to the top-left corner when they are larger than it.
TEST_F(OptionsDialog, ASmallerClientAreaKeepsTheDialogsInside) {
    app.loadSettings();
    app.buildOptionsDialog();
    app.renderer = new AppRenderer();
    app.toggleOptions();
    click(600, 280);  // "Configure keys": 480 x 410 at (272, 179)
    Dialog* options = app.optionsDialog;
    Dialog* keys = app.keysDialog;
    ASSERT_NE(keys, nullptr);

    struct {
        int width, height;
        float optionsX, optionsY, keysX, keysY;
    } cases[] = {
        {1280, 1024, 297, 209, 272, 179},  // both fit: nothing moves
        {640, 480, 210, 130, 160, 70},     // pulled in just far enough
        {1280, 1024, 210, 130, 160, 70},   // and they stay there
        {300, 200, 0, 0, 0, 0},            // larger than the client area
    };
    for (auto& c : cases) {
        app.onSize(c.width, c.height);
        EXPECT_EQ(options->x, c.optionsX) << c.width;
        EXPECT_EQ(options->y, c.optionsY) << c.width;
        EXPECT_EQ(keys->x, c.keysX) << c.width;
        EXPECT_EQ(keys->y, c.keysY) << c.width;
        // The children and the close button move with their dialog.
        EXPECT_EQ(app.applyButton->x, options->x + 16 + 260) << c.width;
        EXPECT_EQ(app.applyButton->y, options->y + 48 + 240) << c.width;
        EXPECT_EQ(options->closeButton->x, options->x + 430 - 16 - 24) << c.width;
        // An open list that would run off the client area opens above.
        EXPECT_EQ(app.resolutionList->bottomLimit, c.height);
        EXPECT_EQ(app.antiAliasList->bottomLimit, c.height);
    }

    delete app.renderer;
    app.renderer = nullptr;
}

TEST_F(OptionsDialog, MouseSettingsTakeEffectAtOnceAndAreSavedWithoutApply) {
    app.loadSettings();
    app.buildOptionsDialog();
    app.toggleOptions();

    clickCentre(app.invertMouseBox);
    EXPECT_TRUE(app.invertMouse);
    clickCentre(app.fullscreenBox);
    EXPECT_TRUE(app.resolutionList->enabled) << "ticking fullscreen enables the list";
    EXPECT_FALSE(app.fullscreen) << "but the mode changes only through Apply";

    Slider* slider = app.sensitivitySlider;
    int y = int(slider->y + slider->height / 2);
    app.onMouseButton(int(slider->x + slider->width / 2), y, MOUSE_LEFT, true);
    float middle = app.mouseSensibility;
    app.onMouseMove(int(slider->x + slider->width), y, 0, 0);
    EXPECT_GT(app.mouseSensibility, middle) << "changed during the drag";
    EXPECT_EQ(app.mouseSensibility, 0.01f);
    app.onMouseButton(int(slider->x + slider->width), y, MOUSE_LEFT, false);

    app.saveSettings();
    EXPECT_EQ(app.config.getFloat("MouseSensibility", 0), 0.01f);
    EXPECT_TRUE(app.config.getBool("InvertMouse", false));
}

TEST_F(OptionsDialog, ApplyRestartsTheDeviceWithTheChosenDisplaySettings) {
    ScriptedShell shell(app);
    std::vector<std::string> afterApply;
    shell.script = {
        [&] {
            press(VK_F1);  // F1 shows the dialog
            ASSERT_TRUE(app.optionsDialog->visible);
            clickCentre(app.fullscreenBox);
            app.resolutionList->selectItem(3);  // "1280x1024"
            app.antiAliasList->selectItem(2);   // "4x"
            app.takeCalls();
            click(573, 497);  // the top-left corner of "Apply"
            afterApply = app.takeCalls();
        },
        [&] {
            EXPECT_EQ(configValue("Fullscreen"), 1);
            EXPECT_EQ(configValue("FullscreenWidth"), 1280);
            EXPECT_EQ(configValue("FullscreenHeight"), 1024);
            EXPECT_EQ(configValue("AntiAliasSamples"), 4);
            EXPECT_EQ(configValue("WindowedWidth"), 1024) << "saved before the new values were written";
            EXPECT_TRUE(app.fullscreen) << "the new device life read the store";
            EXPECT_EQ(app.width, 1280);
            EXPECT_EQ(app.height, 1024);
            EXPECT_EQ(app.antiAliasSamples, 4);
            EXPECT_TRUE(app.optionsDialog->visible) << "still shown after the restart";
            EXPECT_EQ(app.resolutionList->selectedItem, 3);
        },
        [&] {
            // "None" writes 0.
            app.antiAliasList->selectItem(0);
            click(600, 515);
        },
        [&] { EXPECT_EQ(configValue("AntiAliasSamples"), 0); },
    };
    EXPECT_EQ(app.run(shell), 0);
    EXPECT_EQ(afterApply, (std::vector<std::string>{"onClose", "unload", "exitDevice"}));
    EXPECT_EQ(app.deviceLives, 3);
}

// Alt+Enter changes the mode without the dialog: each device life shows the
// mode it runs in, so that a later "Apply" (for the anti-aliasing, say) keeps
// that mode instead of switching back.
TEST_F(OptionsDialog, TheFullscreenBoxFollowsAModeChangedByAltEnter) {
    ScriptedShell shell(app);
    shell.script = {
        [&] {
            ASSERT_FALSE(app.fullscreenBox->checked);
            app.closeWindow(false);  // Alt+Enter, as the window procedure does it
            app.config.setInt("Fullscreen", !app.fullscreen);
        },
        [&] {
            ASSERT_TRUE(app.fullscreen);
            EXPECT_TRUE(app.fullscreenBox->checked);
            EXPECT_TRUE(app.resolutionList->enabled);
            press(VK_F1);
            app.antiAliasList->selectItem(2);
            clickCentre(app.applyButton);
        },
        [&] {
            EXPECT_TRUE(app.fullscreen) << "Apply kept the mode Alt+Enter chose";
            app.closeWindow(false);
            app.config.setInt("Fullscreen", !app.fullscreen);
        },
        [&] {
            ASSERT_FALSE(app.fullscreen);
            EXPECT_FALSE(app.fullscreenBox->checked);
            EXPECT_FALSE(app.resolutionList->enabled);
        },
    };
    EXPECT_EQ(app.run(shell), 0);
    EXPECT_EQ(configValue("Fullscreen"), 0);
    EXPECT_EQ(configValue("AntiAliasSamples"), 4);
}

// The default fullscreen size (640 x 480) need not be a mode of the display;
// the list then shows no selection, and fullscreen must still get a size the
// display has: the one nearest to the window's.
TEST_F(OptionsDialog, ApplyWithNoResolutionShownTakesTheModeNearestToTheWindow) {
    app.modes = {"800x600", "1152x864", "1280x1024"};
    ScriptedShell shell(app);
    shell.script = {
        [&] {
            ASSERT_EQ(app.resolutionList->selectedItem, -1) << "640x480 is not among the modes";
            app.toggleOptions();
            clickCentre(app.fullscreenBox);
            clickCentre(app.applyButton);
            EXPECT_EQ(app.resolutionList->selectedItem, 1) << "the list shows the mode taken";
        },
        [&] {
            EXPECT_EQ(configValue("FullscreenWidth"), 1152);
            EXPECT_EQ(configValue("FullscreenHeight"), 864);
            EXPECT_TRUE(app.fullscreen);
            EXPECT_EQ(app.width, 1152);
            EXPECT_EQ(app.height, 864);
            EXPECT_EQ(app.resolutionList->selectedItem, 1);
        },
    };
    EXPECT_EQ(app.run(shell), 0);
}

TEST_F(OptionsDialog, ApplyWithoutASelectedResolutionWritesOnlyTheModeAndSamples) {
    app.modes.clear();  // no display mode of at least 640 x 480
    ScriptedShell shell(app);
    shell.script = {[&] {
        app.toggleOptions();
        app.resolutionList->selectedItem = 2;  // left over from an earlier list
        click(620, 515);
    }};
    EXPECT_EQ(app.run(shell), 0);
    EXPECT_EQ(configValue("Fullscreen"), 0);
    EXPECT_EQ(configValue("AntiAliasSamples"), 0);
    EXPECT_EQ(configValue("FullscreenWidth"), 640) << "only the save of the old value";
}

TEST_F(OptionsDialog, TheKeyDialogRebindsAndIsForgottenOnceDeleted) {
    app.loadSettings();
    app.buildOptionsDialog();
    app.renderer = new AppRenderer();
    app.toggleOptions();

    click(600, 280);  // "Configure keys"
    Dialog* keys = app.keysDialog;
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(app.widgets.first->value, keys) << "in front of the options dialog";
    EXPECT_TRUE(keys->modal);
    EXPECT_FALSE(keys->hideOnClose);
    EXPECT_EQ(keys->x, 272);
    EXPECT_EQ(keys->y, 179);
    EXPECT_EQ(keys->color.x, 0.2f);
    EXPECT_EQ(keys->color.w, 0.8f);

    // "Left" lies at (210, 60) in the dialog's client area.
    click(int(keys->x + 16 + 210 + 50), int(keys->y + 48 + 60 + 20));
    press('A');
    EXPECT_EQ(app.keyLeft, 65);

    // Modal: after its first handled press it keeps every mouse event, so a
    // click on empty space does not start mouse look.
    EXPECT_TRUE(app.onMouseButton(10, 10, MOUSE_LEFT, true));
    app.onMouseButton(10, 10, MOUSE_LEFT, false);
    EXPECT_FALSE(app.mouseCaptured);

    press(VK_ESCAPE);  // closes it: no button waits any more
    EXPECT_EQ(app.keysDialog, keys) << "deleted only by the next frame";
    frame();
    EXPECT_EQ(app.keysDialog, nullptr);
    EXPECT_EQ(app.widgets.first->value, app.optionsDialog);

    press(VK_F1);  // the options key must not touch the deleted dialog
    EXPECT_FALSE(app.optionsDialog->visible);

    // The camera uses the new binding once the dialogs are hidden.
    app.frameTime = 1;
    app.speed = 1;
    app.keys['A'] = true;
    app.updateControls();
    EXPECT_EQ(app.camPos.x, -1);

    delete app.renderer;
    app.renderer = nullptr;
}

// The note of the key dialog: the texts of its labels, top to bottom.
std::vector<std::string> noteOf(Dialog* dialog) {
    std::vector<std::string> lines;
    for (ListNode<DialogEntry>* node = dialog->tabs[0]->widgets.last; node != nullptr; node = node->prev)
        if (Label* label = dynamic_cast<Label*>(node->value.widget)) lines.push_back(label->text);
    return lines;
}

// A key already bound to another action is refused, with a note; the
// screenshot key, which acts before the widgets, reaches a waiting button
// too, so pressing it neither takes a screenshot nor (on its release) binds
// it. The options action keeps its key.
TEST_F(OptionsDialog, TheKeyDialogRefusesAKeyAnotherActionHasAndSaysWhich) {
    app.loadSettings();
    app.buildOptionsDialog();
    app.renderer = new AppRenderer();
    app.capturePixels = {1, 2, 3};
    app.captureWidth = app.captureHeight = 1;  // a screenshot would be written
    app.toggleOptions();
    click(600, 280);  // "Configure keys"
    Dialog* keys = app.keysDialog;
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(noteOf(keys), (std::vector<std::string>{"", ""}));
    auto clickButton = [&](float x, float y) { click(int(keys->x + 16 + x), int(keys->y + 48 + y)); };
    const int forward = app.keyForward;

    clickButton(260 + 65, 10 + 20);  // "Forward"
    press(VK_F9);                    // F9, the screenshot key
    EXPECT_EQ(app.keyForward, forward);
    EXPECT_EQ(app.keyScreenshot, VK_F9);
    EXPECT_FALSE(IsolatedHome::exists(home.desktop + "/Screenshot00.dds")) << "the wait took F9";
    EXPECT_EQ(noteOf(keys), (std::vector<std::string>{"F9 is taken by", "Screenshot"}));

    clickButton(260 + 65, 10 + 20);
    press(VK_F10);  // F10: the benchmark key has no button but is taken all the same
    EXPECT_EQ(app.keyForward, forward);
    EXPECT_EQ(app.benchmarkFile, nullptr) << "no log started";
    EXPECT_EQ(noteOf(keys), (std::vector<std::string>{"F10 is taken by", "Benchmark log"}));

    clickButton(260 + 65, 10 + 20);
    press('W');
    EXPECT_EQ(app.keyForward, 'W');
    EXPECT_EQ(noteOf(keys), (std::vector<std::string>{"", ""})) << "a binding made clears the note";

    // Any number of actions may be left without a key.
    clickButton(210 + 50, 60 + 20);  // "Left"
    press(VK_DELETE);
    clickButton(340 + 50, 60 + 20);  // "Right"
    press(VK_DELETE);
    EXPECT_EQ(app.keyLeft, 0);
    EXPECT_EQ(app.keyRight, 0);

    clickButton(10 + 95, 260 + 17);  // "Options dialog"
    press(VK_DELETE);                // Delete would leave nothing to open the options with
    EXPECT_EQ(app.keyOptions, VK_F1);
    EXPECT_EQ(noteOf(keys), (std::vector<std::string>{"Options dialog", "must keep a key"}));
    clickButton(10 + 95, 260 + 17);
    press(VK_F2);  // F2 is free
    EXPECT_EQ(app.keyOptions, VK_F2);

    delete app.renderer;
    app.renderer = nullptr;
}

// Hidden by the options key, the dialogs take no more keys, even the modal
// key dialog that holds the mouse and a list left open: Enter resets the
// camera instead of starting an unseen wait for a key, and the cursor keys
// change no unseen selection.
TEST_F(OptionsDialog, DialogsHiddenByTheOptionsKeyTakeNoKeys) {
    app.loadSettings();
    app.buildOptionsDialog();
    app.renderer = new AppRenderer();
    press(VK_F1);

    click(600, 280);  // "Configure keys"
    Dialog* keys = app.keysDialog;
    ASSERT_NE(keys, nullptr);
    click(int(keys->x + 16 + 210 + 50), int(keys->y + 48 + 60 + 20));  // "Left"
    press('A');
    ASSERT_EQ(app.keyLeft, 65);

    press(VK_F1);
    ASSERT_FALSE(keys->visible);
    app.camPos = vec3{1, 2, 3};
    press(VK_RETURN);
    EXPECT_EQ(app.camPos.z, 0) << "Enter resets the camera";
    press('W');
    EXPECT_EQ(app.keyLeft, 65) << "no key is bound behind the user's back";

    press(VK_F1);  // shown again: the key dialog still works
    click(int(keys->x + 16 + 210 + 50), int(keys->y + 48 + 60 + 20));
    press('B');
    EXPECT_EQ(app.keyLeft, 66);
    press(VK_ESCAPE);
    frame();

    DropDownList* samples = app.antiAliasList;
    samples->selectItem(0);
    clickCentre(samples);
    ASSERT_TRUE(samples->isOpen);
    press(VK_F1);
    press(VK_DOWN);
    EXPECT_EQ(samples->selectedItem, 0) << "Down does not step the hidden list";

    delete app.renderer;
    app.renderer = nullptr;
}

TEST_F(OptionsDialog, JoystickDialogsOpenedTwiceAreBothKeptTheNewerInFront) {
    app.loadSettings();
    app.buildOptionsDialog();
    app.renderer = new AppRenderer();
    app.toggleOptions();

    click(600, 315);  // "Configure joystick"
    Dialog* first = app.joystickDialog;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 377);
    EXPECT_EQ(first->y, 224);
    EXPECT_TRUE(first->modal);
    // The part of the button right of the first joystick dialog.
    ASSERT_GT(690, first->x + first->width);
    click(690, 315);
    Dialog* second = app.joystickDialog;
    ASSERT_NE(second, first);
    EXPECT_EQ(app.widgets.first->value, second);
    EXPECT_TRUE(inWidgets(first)) << "the older one stays open (behind the clicked options dialog)";

    // "Left/Right" at (10, 10) in the newer dialog; then the stick's axis 5.
    click(int(second->x + 16 + 10 + 110), int(second->y + 48 + 10 + 17));
    app.onJoystickAxis(5, -0.9f);
    EXPECT_EQ(app.strafeXAxis, 5);

    // Closing the newer one forgets the reference; the older one stays.
    press(VK_ESCAPE);
    frame();
    EXPECT_EQ(app.joystickDialog, nullptr);
    EXPECT_FALSE(inWidgets(second));
    EXPECT_TRUE(inWidgets(first));
    EXPECT_FALSE(first->dead);

    delete app.renderer;
    app.renderer = nullptr;
}

}  // namespace
