#include "app/key_dialog.h"

#include "app/base_app.h"
#include "gui/dialog.h"
#include "gui/key_waiter_button.h"
#include "gui/label.h"

#include <cstdio>

namespace {

const float DIALOG_WIDTH = 480, DIALOG_HEIGHT = 410;
const vec4 DIALOG_COLOR = {0.2f, 0.3f, 1, 0.8f};

struct KeyAction {
    const char* caption;
    int BaseApp::*binding;
};

struct KeyButton {
    float x, y, width, height;
    KeyAction action;
};

const KeyButton KEY_BUTTONS[] = {
    {210, 60, 100, 40, {"Left", &BaseApp::keyLeft}},
    {340, 60, 100, 40, {"Right", &BaseApp::keyRight}},
    {260, 10, 130, 40, {"Forward", &BaseApp::keyForward}},
    {260, 110, 130, 40, {"Backward", &BaseApp::keyBackward}},
    {10, 30, 180, 40, {"Up/Jump", &BaseApp::keyUp}},
    {10, 90, 180, 40, {"Down/Crouch", &BaseApp::keyDown}},
    {10, 180, 190, 35, {"Reset camera", &BaseApp::keyReset}},
    {10, 220, 190, 35, {"Toggle FPS", &BaseApp::keyFPS}},
    {10, 260, 190, 35, {"Options dialog", &BaseApp::keyOptions}},
    {10, 300, 190, 35, {"Screenshot", &BaseApp::keyScreenshot}},
};

// Bound like the others, but without a button here.
const KeyAction BENCHMARK_ACTION = {"Benchmark log", &BaseApp::keyBenchmark};

// The note: two lines in the free space below the movement cross, inside
// the client area (448 wide).
const float NOTE_X = 210, NOTE_Y = 170, NOTE_WIDTH = 230, NOTE_LINE_HEIGHT = 30;

// Keeps one action per key, and a key on the options action (without one
// nothing opens the options again). A refused key leaves every binding as it
// was and says why in the note.
class KeyDialog : public Dialog, public KeyBindingGuard {
public:
    explicit KeyDialog(BaseApp& owner)
        : Dialog((owner.width - DIALOG_WIDTH) * 0.5f, (owner.height - DIALOG_HEIGHT) * 0.5f, DIALOG_WIDTH,
                 DIALOG_HEIGHT, true, false),
          app(owner) {
        color = DIALOG_COLOR;
        unsigned tab = addTab("Keys");
        // Added first, so that the last button is still the front child when
        // the dialog opens.
        for (int i = 0; i < 2; i++) {
            note[i] = new Label(NOTE_X, NOTE_Y + float(i) * NOTE_LINE_HEIGHT, NOTE_WIDTH, NOTE_LINE_HEIGHT, "");
            addWidget(tab, note[i]);
        }
        for (const KeyButton& b : KEY_BUTTONS) {
            KeyWaiterButton* button =
                new KeyWaiterButton(b.x, b.y, b.width, b.height, b.action.caption, &(app.*b.action.binding));
            button->guard = this;
            addWidget(tab, button);
        }
    }

    bool acceptBinding(KeyWaiterButton* button, int key) override {
        if (key == 0 && button->targetKey == &app.keyOptions) {
            showNote("Options dialog", "must keep a key");
            return false;
        }
        // Any number of actions may be unbound.
        const char* other = key != 0 ? actionBoundTo(key, button->targetKey) : nullptr;
        if (other != nullptr) {
            char number[16], line[64];
            std::snprintf(line, sizeof(line), "%s is taken by", boundKeyName(key, number, sizeof(number)));
            showNote(line, other);
            return false;
        }
        showNote("", "");
        return true;
    }

private:
    // The caption of the action other than the one at `except` that `key`
    // is bound to, or of the program's own action on it.
    const char* actionBoundTo(int key, const int* except) {
        for (const KeyButton& b : KEY_BUTTONS) {
            const int& binding = app.*b.action.binding;
            if (&binding != except && binding == key) return b.action.caption;
        }
        if (app.*BENCHMARK_ACTION.binding == key) return BENCHMARK_ACTION.caption;
        return key > 0 ? app.fixedKeyAction(unsigned(key)) : nullptr;
    }

    void showNote(const char* first, const char* second) {
        note[0]->setText(first);
        note[1]->setText(second);
    }

    BaseApp& app;
    Label* note[2];  // owned by the dialog's tab
};

}  // namespace

Dialog* createKeyDialog(BaseApp& app) { return new KeyDialog(app); }
