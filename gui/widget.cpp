/*
 * Gives widgets their starting state, an inclusive box test and default handlers that consume
 * nothing, so a concrete widget overrides just the events it wants.
 */
#include "gui/widget.h"

TextureID cornerTexture = ID_NONE;
TextureID checkTexture = ID_NONE;

Widget::Widget(float left, float top, float w, float h)
    : color{0, 0, 0, 0},
      x(left),
      y(top),
      width(w),
      height(h),
      visible(true),
      capturing(false),
      dead(false),
      enabled(true) {}

Widget::~Widget() {}

bool Widget::containsPoint(int px, int py) {
    float fx = float(px), fy = float(py);
    return fx >= x && fx <= x + width && fy >= y && fy <= y + height;
}

bool Widget::onMouseMove(int, int) { return false; }
bool Widget::onMouseButton(int, int, MouseButton, bool) { return false; }
bool Widget::onMouseWheel(int, int, int) { return false; }
bool Widget::onKey(unsigned int, bool) { return false; }
bool Widget::onJoystickAxis(int, float) { return false; }
bool Widget::onJoystickButton(int, bool) { return false; }
void Widget::onFocus(bool) {}
bool Widget::waitingForKey() { return false; }

bool acceptsPointer(Widget* widget, int px, int py) {
    // Capturing replaces only the position test, so a drag can leave the box, while a disabled or
    // hidden widget gets no pointer events even if it captures.
    return widget->enabled && widget->visible && (widget->capturing || widget->containsPoint(px, py));
}
