#include "gui/slider.h"

#include "gui/widget_drawing.h"

Slider::Slider(float left, float top, float w, float h, float low, float high, float initialValue)
    : Widget(left, top, w, h), listener(nullptr), minValue(low), maxValue(high), value(initialValue) {
    color = vec4{1, 0.2f, 0.2f, 0.65f};
    if (value < minValue) value = minValue;
    if (value > maxValue) value = maxValue;
}

namespace {

// The knob's travel along the track, in pixels; none when the slider is no
// wider than it is high.
float trackLength(const Slider& slider) { return slider.width > slider.height ? slider.width - slider.height : 0; }

}  // namespace

void Slider::setValueFromX(int px) {
    // A track without length puts every pointer at the start of the range,
    // rather than dividing by zero.
    float length = trackLength(*this);
    float t = length > 0 ? (float(px) - (x + height / 2)) / length : 0;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    value = minValue + t * (maxValue - minValue);
    if (listener != nullptr) listener->onSliderChanged(this);
}

bool Slider::onMouseButton(int px, int /*py*/, MouseButton button, bool pressed) {
    if (button == MOUSE_LEFT) {
        if (pressed) setValueFromX(px);
        capturing = pressed;
    }
    return true;
}

bool Slider::onMouseMove(int px, int /*py*/) {
    // A hovering pointer is ignored; only a drag moves the value.
    if (!capturing) return false;
    setValueFromX(px);
    return true;
}

void Slider::draw(Renderer* renderer, FontID /*font*/, SamplerStateID /*sampler*/, BlendStateID blend,
                  DepthStateID depth) {
    float h = height;
    drawFill(renderer, x, y, width, h, color, blend, depth);
    drawOutline(renderer, x, y, x + width, y + h, 2, depth);
    drawQuad(renderer, x + h / 2, y + h / 2 - 1, x + width - h / 2, y + h / 2 + 1, &BLACK, ID_NONE, depth);
    // An empty range keeps the knob at the track's start.
    float range = maxValue - minValue;
    float knob = x + h / 2 + (range > 0 ? (value - minValue) / range : 0) * trackLength(*this);
    drawQuad(renderer, knob - 0.2f * h, y + 0.2f * h, knob + 0.2f * h, y + 0.8f * h, &BLACK, ID_NONE, depth);
}
