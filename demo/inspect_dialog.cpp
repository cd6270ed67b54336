// Widget coordinates count from the dialog's top left; the order they are
// added in is the Tab order.

#include "demo/inspect_dialog.h"

#include "demo/inspect_settings.h"
#include "gui/check_box.h"
#include "gui/drop_down_list.h"
#include "gui/label.h"
#include "gui/slider.h"

#include <cmath>
#include <cstdio>

// Builds the widgets on a single tab and registers the dialog as their listener. The showSettings
// at the end fills in what the constructors were not given: the selected view and the gain's
// caption.
InspectDialog::InspectDialog(float left, float top, InspectSettings* inspected)
    : Dialog(left, top, WIDTH, HEIGHT, false, true), settings(inspected) {
    visible = false;
    unsigned tab = addTab("Inspect");

    addWidget(tab, new Label(0, 0, 80, 36, "View"));
    viewList = new DropDownList(90, 0, 200, 36);
    // Added in the order of InspectView, so that an item's index is the view's value.
    for (const char* name : INSPECT_VIEW_NAMES) viewList->addItem(name);
    viewList->listener = this;
    addWidget(tab, viewList);

    gainLabel = new Label(0, 44, 200, 36, "");
    addWidget(tab, gainLabel);
    gainSlider = new Slider(0, 84, 290, 24, float(MIN_GAIN), float(MAX_GAIN), float(inspected->gain));
    gainSlider->listener = this;
    addWidget(tab, gainSlider);

    metricsBox = new CheckBox(0, 118, 200, 36, "Metrics", inspected->metrics);
    metricsBox->listener = this;
    addWidget(tab, metricsBox);
    gridBox = new CheckBox(0, 158, 200, 36, "Block grid", inspected->grid);
    gridBox->listener = this;
    addWidget(tab, gridBox);
    zoomBox = new CheckBox(0, 198, 200, 36, "Nearest texel", inspected->zoom);
    zoomBox->listener = this;
    addWidget(tab, zoomBox);
    showSettings();
}

void InspectDialog::showGain() {
    char caption[32];
    std::snprintf(caption, sizeof caption, "Gain: %d", settings->gain);
    gainLabel->setText(caption);
}

// The reverse of the three listeners below: it copies the settings into the widgets, for changes
// that did not come from them.
void InspectDialog::showSettings() {
    viewList->selectedItem = settings->view;
    gainSlider->value = float(settings->gain);
    metricsBox->checked = settings->metrics;
    gridBox->checked = settings->grid;
    zoomBox->checked = settings->zoom;
    showGain();
}

// One listener serves all three boxes, told apart by pointer; the new state goes straight into the
// shared settings.
void InspectDialog::onCheckBoxClicked(CheckBox* checkBox) {
    if (checkBox == metricsBox) settings->metrics = checkBox->checked;
    if (checkBox == gridBox) settings->grid = checkBox->checked;
    if (checkBox == zoomBox) settings->zoom = checkBox->checked;
}

void InspectDialog::onSliderChanged(Slider* slider) {
    // Rounded to the nearest whole gain, so 7.6 becomes 8; the slider's own value is left as it is
    // here.
    settings->gain = int(std::lround(slider->value));
    showGain();
}

void InspectDialog::onDropDownChanged(DropDownList* list) {
    // An index outside the views, such as a negative one, leaves the setting unchanged.
    if (list->selectedItem >= 0 && list->selectedItem < VIEW_COUNT) settings->view = list->selectedItem;
}
