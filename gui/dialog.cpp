// Dialog: construction and children, input routing, drawing (frame, tab
// headers, children, focus frame).
#include "gui/dialog.h"

#include "gui/widget_drawing.h"
#include "image/image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const float CLOSE_BUTTON_SIZE = 24;
const float TAB_HIGHLIGHT_INSET = 2;
const vec4 TAB_HIGHLIGHT_COLOR = {0.3f, 0.4f, 1, 0.65f};

// Side of the corner texture, and the fall-off per texel of distance from
// its (0, 0) corner: a single-precision constant slightly below 255 / 31.
// The product is taken in double precision, where distance 31 gives 254
// (in single precision it would round up to 255).
const int CORNER_SIZE = 32;
const float CORNER_FALLOFF = 8.225806f;

}  // namespace

// Texel (i, j) of the corner texture, all four channels: 255 at the inner
// edge of the frame, falling with the distance from it to 0.
unsigned char cornerTexel(int i, int j) {
    int v = int(std::sqrt(double(i * i + j * j)) * double(CORNER_FALLOFF));
    int value = 255 - v;
    return value < 0 ? 0 : (unsigned char)value;
}

namespace {

TextureID makeCornerTexture(Renderer* renderer, SamplerStateID sampler) {
    unsigned char texels[CORNER_SIZE * CORNER_SIZE * 4];
    for (int i = 0; i < CORNER_SIZE; i++) {
        for (int j = 0; j < CORNER_SIZE; j++) {
            unsigned char value = cornerTexel(i, j);
            std::memset(texels + (i * CORNER_SIZE + j) * 4, value, 4);
        }
    }
    Image image;
    if (!image.loadFromMemory(texels, FORMAT_RGBA8, CORNER_SIZE, CORNER_SIZE)) return ID_NONE;
    return renderer->addTexture(image, sampler, 0);
}

}  // namespace

Dialog::Dialog(float left, float top, float w, float h, bool isModal, bool hides)
    : Widget(left, top, w, h),
      tabHeight(32),
      borderWidth(8),
      currentTab(0),
      closeButton(nullptr),
      dragX(0),
      dragY(0),
      dragging(false),
      hideOnClose(hides),
      showFocus(false),
      modal(isModal) {
    color = vec4{0.75f, 1, 0.5f, 0.65f};
    closeButton = new PushButton(x + width - 2 * borderWidth - CLOSE_BUTTON_SIZE, y + 2 * borderWidth,
                                 CLOSE_BUTTON_SIZE, CLOSE_BUTTON_SIZE, "x");
    closeButton->listener = this;
}

Dialog::~Dialog() {
    for (unsigned t = 0; t < tabs.count; t++) {
        DialogTab* tab = tabs[t];
        List<DialogEntry>& list = tab->widgets;
        for (list.goToFirst(); list.current != nullptr; list.goToNext()) delete list.getCurrent().widget;
        free(tab->caption);
        list.clear();
        delete tab;
    }
    delete closeButton;
}

unsigned int Dialog::addTab(const char* caption) {
    DialogTab* tab = new DialogTab;
    tab->caption = strdup(caption);
    tab->headerRight = 0;
    return tabs.add(tab);
}

void Dialog::addWidget(unsigned int tab, Widget* widget) {
    DialogEntry entry = {widget, widget->x, widget->y};
    widget->x = clientX() + entry.relX;
    widget->y = clientY() + entry.relY;
    tabs[tab]->widgets.addFirst(entry);
}

void Dialog::moveTo(float left, float top) {
    x = left;
    y = top;
    placeChildren();
}

void Dialog::keepInside(int clientWidth, int clientHeight) {
    float left = std::max(0.0f, std::min(x, float(clientWidth) - width));
    float top = std::max(0.0f, std::min(y, float(clientHeight) - height));
    if (left != x || top != y) moveTo(left, top);
}

void Dialog::placeChildren() {
    for (unsigned t = 0; t < tabs.count; t++) {
        List<DialogEntry>& list = tabs[t]->widgets;
        for (list.goToFirst(); list.current != nullptr; list.goToNext()) {
            DialogEntry& entry = list.getCurrent();
            entry.widget->x = clientX() + entry.relX;
            entry.widget->y = clientY() + entry.relY;
        }
    }
    closeButton->x = x + width - 2 * borderWidth - CLOSE_BUTTON_SIZE;
    closeButton->y = y + 2 * borderWidth;
}

void Dialog::close() {
    if (hideOnClose) {
        visible = false;
        showFocus = false;
    } else {
        dead = true;
    }
    capturing = false;
}

void Dialog::onButtonClicked(PushButton*) { close(); }

// ---- input ------------------------------------------------------------

namespace {

// The pointer routing into a tab: the first child that acceptsPointer() and
// whose handler answers true moves to the front of the tab and is returned;
// null when none took the event. A child that declines passes the event on.
template <class Handler>
Widget* routePointer(List<DialogEntry>& children, int px, int py, Handler handle) {
    for (children.goToFirst(); children.current != nullptr; children.goToNext()) {
        Widget* child = children.getCurrent().widget;
        if (acceptsPointer(child, px, py) && handle(child)) {
            children.moveCurrentToFront();
            return child;
        }
    }
    return nullptr;
}

}  // namespace

bool Dialog::onMouseMove(int px, int py) {
    if (!hasTabs()) return true;
    if (dragging) {
        x += float(px - dragX);
        y += float(py - dragY);
        placeChildren();
        dragX = px;
        dragY = py;
        return true;
    }
    Widget* child = routePointer(tabs[currentTab]->widgets, px, py, [&](Widget* w) { return w->onMouseMove(px, py); });
    if (child != nullptr) captureFor(child);
    return true;
}

bool Dialog::onMouseButton(int px, int py, MouseButton button, bool pressed) {
    showFocus = false;

    // The close button's release may close the dialog. A closed dialog must
    // not capture again: hidden but capturing, it would go on taking keys and
    // joystick events for the children nobody sees.
    if (closeButton->capturing || closeButton->containsPoint(px, py)) {
        closeButton->onMouseButton(px, py, button, pressed);
        capturing = visible && !dead;
        return true;
    }

    if (hasTabs()) {
        Widget* child = routePointer(tabs[currentTab]->widgets, px, py,
                                     [&](Widget* w) { return w->onMouseButton(px, py, button, pressed); });
        if (child != nullptr) {
            captureFor(child);
            return true;
        }
    }

    if (button != MOUSE_LEFT) return true;
    capturing = modal || pressed;
    if (!containsPoint(px, py)) return true;

    dragging = pressed;
    dragX = px;
    dragY = py;
    if (!pressed) return true;

    // A press on a header selects its tab instead of dragging; a press right
    // of the last header drags.
    float fx = float(px), fy = float(py);
    float stripTop = y + 2 * borderWidth;
    if (x + 2 * borderWidth < fx && stripTop < fy && fy < stripTop + tabHeight) {
        for (unsigned t = 0; t < tabs.count; t++) {
            if (tabs[t]->headerRight > fx) {
                currentTab = t;
                dragging = false;
                break;
            }
        }
    }
    return true;
}

bool Dialog::onMouseWheel(int px, int py, int scroll) {
    if (!hasTabs()) return true;
    Widget* child =
        routePointer(tabs[currentTab]->widgets, px, py, [&](Widget* w) { return w->onMouseWheel(px, py, scroll); });
    if (child != nullptr) captureFor(child);
    return true;
}

bool Dialog::onKey(unsigned int key, bool pressed) {
    if (!hasTabs()) return false;
    List<DialogEntry>& list = tabs[currentTab]->widgets;
    // The front child has the focus and sees every key first, whatever its
    // flags.
    if (list.first != nullptr && list.first->value.widget->onKey(key, pressed)) return true;
    if (!pressed) return false;

    if (key == VK_ESCAPE) {
        close();
        return true;
    }
    if (key == VK_TAB) {
        if (list.first == nullptr) return true;
        // The back-most enabled child moves to the front: repeated Tab visits
        // the enabled children in the order they were added.
        for (list.goToLast(); list.current != nullptr; list.goToPrev()) {
            if (list.getCurrent().widget->enabled) break;
        }
        if (list.current == nullptr) return true;
        Widget* previous = list.first->value.widget;
        Widget* next = list.getCurrent().widget;
        list.moveCurrentToFront();
        previous->onFocus(false);
        next->onFocus(true);
        showFocus = true;
        return true;
    }
    showFocus = false;
    return false;
}

bool Dialog::waitingForKey() {
    if (!hasTabs()) return false;
    List<DialogEntry>& list = tabs[currentTab]->widgets;
    return list.first != nullptr && list.first->value.widget->waitingForKey();
}

bool Dialog::onJoystickAxis(int axis, float value) {
    if (!hasTabs()) return false;
    List<DialogEntry>& list = tabs[currentTab]->widgets;
    return list.first != nullptr && list.first->value.widget->onJoystickAxis(axis, value);
}

bool Dialog::onJoystickButton(int button, bool pressed) {
    if (!hasTabs()) return false;
    List<DialogEntry>& list = tabs[currentTab]->widgets;
    return list.first != nullptr && list.first->value.widget->onJoystickButton(button, pressed);
}

// ---- drawing ----------------------------------------------------------

void Dialog::drawFrame(Renderer* renderer, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    if (cornerTexture == ID_NONE) cornerTexture = makeCornerTexture(renderer, sampler);

    // A strip round the dialog; texture coordinate (0, 0) lies on the ring's
    // inner edge, so the frame is opaque there and fades outwards, with
    // quarter-circle corners. Repeated vertices turn the corners.
    float b = borderWidth;
    float X0 = x, Y0 = y, X1 = x + width, Y1 = y + height;
    const TexVertex ring[24] = {
        {{X0, Y0 + b}, {1, 0}},     {{X0, Y0}, {1, 1}},     {{X0 + b, Y0 + b}, {0, 0}}, {{X0 + b, Y0}, {0, 1}},
        {{X1 - b, Y0 + b}, {0, 0}}, {{X1 - b, Y0}, {0, 1}}, {{X1 - b, Y0}, {0, 1}},     {{X1, Y0}, {1, 1}},
        {{X1 - b, Y0 + b}, {0, 0}}, {{X1, Y0 + b}, {1, 0}}, {{X1 - b, Y1 - b}, {0, 0}}, {{X1, Y1 - b}, {1, 0}},
        {{X1, Y1 - b}, {1, 0}},     {{X1, Y1}, {1, 1}},     {{X1 - b, Y1 - b}, {0, 0}}, {{X1 - b, Y1}, {0, 1}},
        {{X0 + b, Y1 - b}, {0, 0}}, {{X0 + b, Y1}, {0, 1}}, {{X0 + b, Y1}, {0, 1}},     {{X0, Y1}, {1, 1}},
        {{X0 + b, Y1 - b}, {0, 0}}, {{X0, Y1 - b}, {1, 0}}, {{X0 + b, Y0 + b}, {0, 0}}, {{X0, Y0 + b}, {1, 0}},
    };
    renderer->drawTextured2D(PRIM_TRIANGLE_STRIP, ring, 24, cornerTexture, sampler, blend, depth, &color);

    // The inside, in a vertex order of its own (not the fill's).
    const vec2 inside[4] = {{X0 + b, Y0 + b}, {X1 - b, Y0 + b}, {X0 + b, Y1 - b}, {X1 - b, Y1 - b}};
    renderer->drawSolid2D(PRIM_TRIANGLE_STRIP, inside, 4, blend, depth, &color);
}

void Dialog::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) {
    drawFrame(renderer, sampler, blend, depth);

    float b = borderWidth;
    float tabX = x + 2 * b, tabY = y + 2 * b;
    float charWidth = TEXT_ASPECT * tabHeight;
    for (unsigned t = 0; t < tabs.count; t++) {
        DialogTab* tab = tabs[t];
        float right = tabX + renderer->getTextWidth(font, tab->caption) * charWidth + 6;
        if (t == currentTab) {
            drawQuad(renderer, tabX + TAB_HIGHLIGHT_INSET, tabY + TAB_HIGHLIGHT_INSET, right - TAB_HIGHLIGHT_INSET,
                     tabY + tabHeight - TAB_HIGHLIGHT_INSET, &TAB_HIGHLIGHT_COLOR, blend, depth);
        }
        drawOutline(renderer, tabX, tabY, right, tabY + tabHeight, 2, depth);
        renderer->drawText(font, tab->caption, tabX + 3, tabY, charWidth, tabHeight, sampler, blend, depth);
        tab->headerRight = right;
        tabX = right;  // headers touch
    }

    drawQuad(renderer, x + 2 * b, tabY + tabHeight - 1, x + width - 2 * b, tabY + tabHeight + 1, &BLACK, ID_NONE,
             depth);
    closeButton->draw(renderer, font, sampler, blend, depth);

    if (!hasTabs()) return;
    // Back to front: the front child is drawn last, on top.
    List<DialogEntry>& list = tabs[currentTab]->widgets;
    for (list.goToLast(); list.current != nullptr; list.goToPrev()) {
        Widget* child = list.getCurrent().widget;
        if (child->visible) child->draw(renderer, font, sampler, blend, depth);
    }
    if (showFocus && list.first != nullptr) {
        Widget* front = list.first->value.widget;
        drawOutline(renderer, front->x - 5, front->y - 5, front->x + front->width + 5, front->y + front->height + 5, 1,
                    depth);
    }
}
