#pragma once
// The Inspect dialog (F8): the view, the gain (1 to 64) and the metrics,
// grid and zoom check boxes, editing an InspectSettings in place. It listens
// to its own widgets; whoever changes the settings elsewhere (the keys)
// calls showSettings so that the widgets agree. The application's widget
// list owns it, like the options dialog; it hides on close.

#include "gui/dialog.h"

class CheckBox;
class DropDownList;
class Label;
class Slider;
struct InspectSettings;

class InspectDialog : public Dialog, public CheckBoxListener, public SliderListener, public DropDownListener {
public:
    // Hidden at first; the settings outlive the dialog.
    InspectDialog(float x, float y, InspectSettings* settings);

    void showSettings();

    void onCheckBoxClicked(CheckBox* checkBox) override;
    void onSliderChanged(Slider* slider) override;
    void onDropDownChanged(DropDownList* list) override;

    DropDownList* viewList;
    Slider* gainSlider;
    Label* gainLabel;
    CheckBox* metricsBox;
    CheckBox* gridBox;
    CheckBox* zoomBox;

    static constexpr float WIDTH = 330, HEIGHT = 300;

private:
    InspectSettings* settings;
    void showGain();
};
