#pragma once
// Widget: the base of every element of the GUI, the four listener interfaces
// through which widgets report, and the functions the application calls to
// route input through its widget list and to draw it.
//
// The widget list is a List<Widget*> ordered from front (first node, drawn on
// top, the keyboard focus) to back (last node). It owns its widgets.
//
// Pointer routing (move, button, wheel): walk from the front; the first
// widget that acceptsPointer() is the target and the walk stops there,
// whatever it answers. A button or wheel event moves the target to the front
// first; a move never changes the order.
//
// Focus routing (key, joystick axis, joystick button): the first widget that
// is visible or capturing (enabled plays no part) is moved to the front and
// gets the event.
//
// Drawing pass: back to front, so the front widget is drawn last. A widget
// marked `dead` is deleted there and its node removed, never inside an input
// handler: handlers only set `dead`.
//
// A handler returns true when it consumed the event; an event no widget
// takes is the application's to handle.

#include "gui/mouse_button.h"
#include "host/virtual_keys.h"
#include "math/list.h"
#include "math/vector.h"
#include "renderer/renderer.h"

class PushButton;
class CheckBox;
class Slider;
class DropDownList;

class Widget {
public:
    // visible and enabled, neither capturing nor dead; the concrete class
    // sets `color`.
    Widget(float x, float y, float width, float height);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Inclusive on all four sides.
    virtual bool containsPoint(int px, int py);
    virtual bool onMouseMove(int px, int py);
    virtual bool onMouseButton(int px, int py, MouseButton button, bool pressed);
    virtual bool onMouseWheel(int px, int py, int scroll);
    virtual bool onKey(unsigned int key, bool pressed);
    virtual bool onJoystickAxis(int axis, float value);
    virtual bool onJoystickButton(int button, bool pressed);
    // Sent only by a Dialog when Tab moves the focus among its children.
    virtual void onFocus(bool focused);
    // True while the widget waits for a key press to take whatever the key
    // (a key binding button's wait): the application then hands it even the
    // keys it otherwise acts on before the widgets (screenshot, benchmark).
    virtual bool waitingForKey();
    virtual void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                      DepthStateID depth) = 0;

    vec4 color;
    float x, y;
    float width, height;
    // drawn and able to receive input
    bool visible;
    // receives mouse events with the pointer outside, and key and joystick
    // events while hidden
    bool capturing;
    // to be deleted by the next drawing pass
    bool dead;
    // may receive mouse events and the Tab focus
    bool enabled;
};

// The pointer routing's test, shared by the widget list and dialogs: enabled,
// visible, and either under the pointer or capturing it.
bool acceptsPointer(Widget* widget, int px, int py);

// Listeners: a widget holds at most one of its kind (null: nobody is told)
// and never owns it. The listener reads the new state from the widget.
class PushButtonListener {
public:
    virtual ~PushButtonListener() {}
    virtual void onButtonClicked(PushButton* button) = 0;
};

class CheckBoxListener {
public:
    virtual ~CheckBoxListener() {}
    virtual void onCheckBoxClicked(CheckBox* checkBox) = 0;
};

class SliderListener {
public:
    virtual ~SliderListener() {}
    virtual void onSliderChanged(Slider* slider) = 0;
};

class DropDownListener {
public:
    virtual ~DropDownListener() {}
    virtual void onDropDownChanged(DropDownList* list) = 0;
};

// Told by the drawing pass of each widget it is about to delete, so that an
// owner keeping a plain pointer to it can forget it.
class WidgetDeleteListener {
public:
    virtual ~WidgetDeleteListener() {}
    virtual void onWidgetDeleted(Widget* widget) = 0;
};

// Textures shared by all widgets of a kind: the dialog frame and the check
// mark. ID_NONE until the first draw that needs one creates it; the
// application sets both back to ID_NONE whenever the device is destroyed, so
// the next draw makes them again on the new device.
extern TextureID cornerTexture;
extern TextureID checkTexture;

// Pointer routing. routeMouseButton sets *targetFound (when given) to whether
// a widget was the target: with none, a left press is the application's
// (it starts mouse-look).
bool routeMouseMove(List<Widget*>& widgets, int x, int y);
bool routeMouseButton(List<Widget*>& widgets, int x, int y, MouseButton button, bool pressed,
                      bool* targetFound = nullptr);
bool routeMouseWheel(List<Widget*>& widgets, int x, int y, int scroll);

// Focus routing; false when there is no target.
bool routeKey(List<Widget*>& widgets, unsigned int key, bool pressed);
// Whether the focus target (unmoved) is waiting for a key.
bool focusTargetWaitingForKey(List<Widget*>& widgets);
bool routeJoystickAxis(List<Widget*>& widgets, int axis, float value);
bool routeJoystickButton(List<Widget*>& widgets, int button, bool pressed);

// Whether a widget of the list is on screen (visible, not waiting for
// deletion).
bool anyWidgetShown(const List<Widget*>& widgets);

// The drawing pass, back to front: dead widgets are deleted (the listener, if
// any, is told first) and their nodes removed; visible ones are drawn with the
// given states; hidden ones are skipped. The caller has set 2D mode.
void drawWidgets(List<Widget*>& widgets, Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                 DepthStateID depth, WidgetDeleteListener* deleteListener = nullptr);

// Deletes every widget of the list, front to back, and empties it.
void deleteWidgets(List<Widget*>& widgets);
