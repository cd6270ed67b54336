// The options dialog: mouse inversion and sensitivity (at once), fullscreen,
// resolution and anti-aliasing (through "Apply", which restarts the device),
// and the buttons that open the key and joystick dialogs. BaseApp builds it
// once per run, keeps references to its widgets and listens to all of them;
// the device layer refills and reselects the two lists at every device.
//
// Positions are relative to the dialog's client origin (dialog x + 16,
// y + 48); children are added in the order below, so the last one is the
// front child when the dialog first opens and Tab visits them in this order.

#include "app/base_app.h"

#include "app/joystick_dialog.h"
#include "app/key_dialog.h"
#include "app/resolutions.h"
#include "gui/check_box.h"
#include "gui/dialog.h"
#include "gui/drop_down_list.h"
#include "gui/label.h"
#include "gui/push_button.h"
#include "gui/slider.h"

#include <cstdlib>
#include <cstring>

namespace {

const float DIALOG_WIDTH = 430, DIALOG_HEIGHT = 350;
const char* const ANTI_ALIAS_ITEMS[] = {"None", "2x", "4x", "6x", "8x"};

bool validItem(const DropDownList* list, int index) { return index >= 0 && unsigned(index) < list->items.count; }

}  // namespace

void BaseApp::buildOptionsDialog() {
    Dialog* dialog = new Dialog((width - DIALOG_WIDTH) * 0.5f, (height - DIALOG_HEIGHT) * 0.5f, DIALOG_WIDTH,
                                DIALOG_HEIGHT, false, true);
    dialog->visible = false;
    unsigned tab = dialog->addTab("Options");

    invertMouseBox = new CheckBox(0, 0, 180, 36, "Invert mouse", invertMouse);
    invertMouseBox->listener = this;
    dialog->addWidget(tab, invertMouseBox);

    dialog->addWidget(tab, new Label(0, 40, 192, 36, "Mouse sensitivity"));

    sensitivitySlider = new Slider(0, 80, 300, 24, MIN_SENSITIVITY, MAX_SENSITIVITY, mouseSensibility);
    sensitivitySlider->listener = this;
    dialog->addWidget(tab, sensitivitySlider);

    dialog->addWidget(tab, new Label(0, 120, 128, 36, "Resolution"));

    // Usable only while fullscreen is ticked.
    resolutionList = new DropDownList(0, 160, 192, 36);
    resolutionList->listener = this;
    resolutionList->enabled = fullscreen;
    dialog->addWidget(tab, resolutionList);

    dialog->addWidget(tab, new Label(0, 200, 128, 36, "Anti-aliasing"));

    // Every choice until a device is made; the device layer then lists only
    // the counts it can do.
    antiAliasList = new DropDownList(0, 240, 192, 36);
    antiAliasList->listener = this;
    for (const char* item : ANTI_ALIAS_ITEMS) antiAliasList->addItem(item);
    dialog->addWidget(tab, antiAliasList);

    fullscreenBox = new CheckBox(200, 160, 140, 36, "Fullscreen", fullscreen);
    fullscreenBox->listener = this;
    dialog->addWidget(tab, fullscreenBox);

    applyButton = new PushButton(260, 240, 100, 36, "Apply");
    applyButton->listener = this;
    dialog->addWidget(tab, applyButton);

    configureKeysButton = new PushButton(200, 6, 198, 32, "Configure keys");
    configureKeysButton->listener = this;
    dialog->addWidget(tab, configureKeysButton);

    configureJoystickButton = new PushButton(200, 42, 198, 32, "Configure joystick");
    configureJoystickButton->listener = this;
    dialog->addWidget(tab, configureJoystickButton);

    optionsDialog = dialog;
    widgets.addFirst(dialog);
    keysDialog = nullptr;
    joystickDialog = nullptr;
}

void BaseApp::onCheckBoxClicked(CheckBox* checkBox) {
    if (checkBox == invertMouseBox) {
        invertMouse = checkBox->checked;
    } else if (checkBox == fullscreenBox) {
        resolutionList->enabled = checkBox->checked;
    }
}

void BaseApp::onSliderChanged(Slider* /*slider*/) { mouseSensibility = sensitivitySlider->value; }

// Both lists are read only by "Apply".
void BaseApp::onDropDownChanged(DropDownList* /*list*/) {}

void BaseApp::onButtonClicked(PushButton* button) {
    if (button == applyButton) {
        // closeWindow's onClose saves the current settings into the store;
        // the new display values go in after it, so that the restart's
        // loadSettings reads them.
        closeWindow(false);
        config.setInt("Fullscreen", fullscreenBox->checked);

        // The list shows no selection when the fullscreen size is not a mode
        // of the display (clearItems keeps the selected index, so it may point
        // past the items). Fullscreen then takes the mode nearest to the
        // current size, rather than a size the display cannot show.
        if (!validItem(resolutionList, resolutionList->selectedItem)) {
            int nearest = nearestResolution(resolutionList, width, height);
            if (nearest >= 0) resolutionList->selectItem(nearest);
        }
        int resolution = resolutionList->selectedItem;
        int modeWidth = 0, modeHeight = 0;
        if (validItem(resolutionList, resolution) &&
            readResolution(resolutionList->items[resolution], &modeWidth, &modeHeight)) {
            config.setInt("FullscreenWidth", modeWidth);
            config.setInt("FullscreenHeight", modeHeight);
        }

        // "None" reads as 0 samples, "<n>x" as n: the device layer lists only
        // the counts the device can do.
        int samples = antiAliasList->selectedItem;
        if (validItem(antiAliasList, samples)) antiAliasSamples = std::atoi(antiAliasList->items[samples]);
        config.setInt("AntiAliasSamples", antiAliasSamples);
    } else if (button == configureKeysButton) {
        // A dialog opened earlier and still open stays and keeps working;
        // the reference follows the newest.
        keysDialog = createKeyDialog(*this);
        widgets.addFirst(keysDialog);
    } else if (button == configureJoystickButton) {
        joystickDialog = createJoystickDialog(*this);
        widgets.addFirst(joystickDialog);
    }
}
