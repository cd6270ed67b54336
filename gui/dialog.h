#pragma once
// Dialog: the GUI's only container. A movable panel with a soft frame, a row
// of tab headers, a close button in its top-right corner and one list of
// child widgets per tab; only the current tab's children are shown and get
// input.
//
// Inside its current tab the dialog routes as the application routes its
// widget list: the pointer front to back to the first child that
// acceptsPointer() and answers true (that child moves to the front), keys and
// joystick events to the front child. After a child handled an event the
// dialog's own `capturing` becomes `modal` or the child's `capturing`, so it
// keeps receiving what its child captures. It adds: Tab cycling the focus
// through the enabled children in the order they were added, Escape closing,
// dragging by its background, a press on a header selecting that tab, and
// modal capture.
//
// Closing (Escape, or the close button): hides the dialog when `hideOnClose`,
// else marks it `dead` for the application's next drawing pass; either way
// `capturing` is released.
//
// Children are positioned relative to the client origin (x + 2 border,
// y + 2 border + tabHeight); the dialog owns them and deletes them with
// itself.

#include "gui/push_button.h"
#include "gui/widget.h"
#include "math/array.h"
#include "math/list.h"

struct DialogEntry {
    Widget* widget;    // owned by the dialog
    float relX, relY;  // position relative to the client origin
};

struct DialogTab {
    List<DialogEntry> widgets;  // front (first) to back
    char* caption;              // owned copy
    // Where this tab's header ends; set by every draw, 0 before the first,
    // so a tab that was never drawn cannot be clicked.
    float headerRight;
};

// The corner texture's texel in row i, column j (0 to 31), all four channels:
// 255 - trunc(sqrt(i*i + j*j) * 8.225806), not below 0.
unsigned char cornerTexel(int i, int j);

class Dialog : public Widget, public PushButtonListener {
public:
    Dialog(float x, float y, float width, float height, bool modal, bool hideOnClose);
    ~Dialog() override;

    bool onMouseMove(int px, int py) override;
    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onMouseWheel(int px, int py, int scroll) override;
    bool onKey(unsigned int key, bool pressed) override;
    bool onJoystickAxis(int axis, float value) override;
    bool onJoystickButton(int button, bool pressed) override;
    // The current tab's front child, which gets the keys, is waiting.
    bool waitingForKey() override;
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    // The close button's click; which button clicked is not examined.
    void onButtonClicked(PushButton* button) override;

    // Appends an empty tab; returns its index (0 for the first).
    unsigned int addTab(const char* caption);
    // Takes ownership of the widget; its x, y as set by its creator become
    // its position relative to the client origin. The widget added last is
    // the tab's front child.
    void addWidget(unsigned int tab, Widget* widget);
    // Puts the dialog's top-left corner at (left, top); its children, on
    // every tab, and its close button go with it.
    void moveTo(float left, float top);
    // Keeps the dialog's place unless a smaller client area (a restart in a
    // smaller mode, a shrunk window) would leave part of it outside: then it
    // moves just far enough to be whole, or to the top-left corner when it is
    // larger than the area, so that its buttons can still be reached.
    void keepInside(int clientWidth, int clientHeight);

    float tabHeight;
    float borderWidth;
    Array<DialogTab*> tabs;
    unsigned int currentTab;
    PushButton* closeButton;  // owned
    int dragX, dragY;         // pointer at the last drag step
    bool dragging;
    bool hideOnClose;
    bool showFocus;
    bool modal;

private:
    void close();
    bool hasTabs() const { return currentTab < tabs.count; }
    float clientX() const { return x + 2 * borderWidth; }
    float clientY() const { return y + 2 * borderWidth + tabHeight; }
    // Puts every child of every tab and the close button where the dialog's
    // position says.
    void placeChildren();
    void captureFor(Widget* child) { capturing = modal || child->capturing; }
    void drawFrame(Renderer* renderer, SamplerStateID sampler, BlendStateID blend, DepthStateID depth);
};
