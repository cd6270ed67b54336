/*
 * The logs copy the widget's state during the callback and append it, so a test can compare order
 * and values after the widget has changed again, and clears the log itself between cases.
 */
#pragma once
// Listeners that count what they hear and keep the state they read.

#include "gui/check_box.h"
#include "gui/drop_down_list.h"
#include "gui/push_button.h"
#include "gui/slider.h"

#include <vector>

struct ClickCounter : PushButtonListener {
    void onButtonClicked(PushButton* button) override {
        clicks++;
        last = button;
    }
    int clicks = 0;
    // Borrowed, and null until the first click; use it for comparison, since it does not keep the
    // button alive.
    PushButton* last = nullptr;
};

struct CheckBoxLog : CheckBoxListener {
    void onCheckBoxClicked(CheckBox* checkBox) override { states.push_back(checkBox->checked); }
    std::vector<bool> states;
};

struct SliderLog : SliderListener {
    void onSliderChanged(Slider* slider) override { values.push_back(slider->value); }
    std::vector<float> values;
};

struct DropDownLog : DropDownListener {
    void onDropDownChanged(DropDownList* list) override { selections.push_back(list->selectedItem); }
    std::vector<int> selections;
};
