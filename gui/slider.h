#pragma once
// Slider: maps a horizontal drag onto [minValue, maxValue] and tells its
// listener at every step. A left press sets the value and captures the mouse
// until the left release, so the drag goes on outside the slider. The usable
// track runs from x + height/2 to x + width - height/2. A slider no wider
// than it is high, or with minValue = maxValue, keeps its knob at the
// track's start and its value at minValue.

#include "gui/widget.h"

class Slider : public Widget {
public:
    // `value` is clamped into [minValue, maxValue].
    Slider(float x, float y, float width, float height, float minValue, float maxValue, float value);

    bool onMouseMove(int px, int py) override;
    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    // Sets the value for a pointer at px, clamped to the track's ends, and
    // tells the listener whether or not it changed.
    void setValueFromX(int px);

    SliderListener* listener;
    float minValue, maxValue;
    float value;
};
