// Routing and drawing over the application's widget list (see widget.h).
#include "gui/widget.h"

namespace {

// Leaves the list's cursor on the pointer target, or null.
Widget* findPointerTarget(List<Widget*>& widgets, int x, int y) {
    for (widgets.goToFirst(); widgets.current != nullptr; widgets.goToNext()) {
        Widget* widget = widgets.getCurrent();
        if (acceptsPointer(widget, x, y)) return widget;
    }
    return nullptr;
}

// Leaves the list's cursor on the focus target, or null when every widget is
// hidden and none captures.
Widget* findFocusTarget(List<Widget*>& widgets) {
    for (widgets.goToFirst(); widgets.current != nullptr; widgets.goToNext()) {
        Widget* widget = widgets.getCurrent();
        if (widget->visible || widget->capturing) return widget;
    }
    return nullptr;
}

// The focus target, moved to the front.
Widget* takeFocusTarget(List<Widget*>& widgets) {
    Widget* target = findFocusTarget(widgets);
    if (target != nullptr) widgets.moveCurrentToFront();
    return target;
}

}  // namespace

bool routeMouseMove(List<Widget*>& widgets, int x, int y) {
    Widget* target = findPointerTarget(widgets, x, y);
    return target != nullptr && target->onMouseMove(x, y);
}

bool routeMouseButton(List<Widget*>& widgets, int x, int y, MouseButton button, bool pressed, bool* targetFound) {
    Widget* target = findPointerTarget(widgets, x, y);
    if (targetFound != nullptr) *targetFound = target != nullptr;
    if (target == nullptr) return false;
    widgets.moveCurrentToFront();
    return target->onMouseButton(x, y, button, pressed);
}

bool routeMouseWheel(List<Widget*>& widgets, int x, int y, int scroll) {
    Widget* target = findPointerTarget(widgets, x, y);
    if (target == nullptr) return false;
    widgets.moveCurrentToFront();
    return target->onMouseWheel(x, y, scroll);
}

bool routeKey(List<Widget*>& widgets, unsigned int key, bool pressed) {
    Widget* target = takeFocusTarget(widgets);
    return target != nullptr && target->onKey(key, pressed);
}

bool focusTargetWaitingForKey(List<Widget*>& widgets) {
    Widget* target = findFocusTarget(widgets);
    return target != nullptr && target->waitingForKey();
}

bool routeJoystickAxis(List<Widget*>& widgets, int axis, float value) {
    Widget* target = takeFocusTarget(widgets);
    return target != nullptr && target->onJoystickAxis(axis, value);
}

bool routeJoystickButton(List<Widget*>& widgets, int button, bool pressed) {
    Widget* target = takeFocusTarget(widgets);
    return target != nullptr && target->onJoystickButton(button, pressed);
}

// Walks the nodes, not the list's cursor, which a routing walk may be using.
bool anyWidgetShown(const List<Widget*>& widgets) {
    for (const ListNode<Widget*>* node = widgets.first; node != nullptr; node = node->next)
        if (node->value->visible && !node->value->dead) return true;
    return false;
}

void drawWidgets(List<Widget*>& widgets, Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                 DepthStateID depth, WidgetDeleteListener* deleteListener) {
    // removeCurrent keeps the removed node (and its prev link) alive until
    // the next removal, so the walk steps on from it.
    for (widgets.goToLast(); widgets.current != nullptr; widgets.goToPrev()) {
        Widget* widget = widgets.getCurrent();
        if (widget->dead) {
            if (deleteListener != nullptr) deleteListener->onWidgetDeleted(widget);
            delete widget;
            widgets.removeCurrent();
        } else if (widget->visible) {
            widget->draw(renderer, font, sampler, blend, depth);
        }
    }
}

void deleteWidgets(List<Widget*>& widgets) {
    for (widgets.goToFirst(); widgets.current != nullptr; widgets.goToNext()) delete widgets.getCurrent();
    widgets.clear();
}
