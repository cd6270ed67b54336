#include "gui/drop_down_list.h"

#include "gui/widget_drawing.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

DropDownList::DropDownList(float left, float top, float w, float h)
    : Widget(left, top, w, h), selectedItem(-1), listener(nullptr), isOpen(false), bottomLimit(0) {
    color = vec4{1, 1, 0, 0.65f};
}

int DropDownList::overlaidRow() const {
    int itemCount = int(items.count);
    bool fitsBelow = bottomLimit <= 0 || y + float(itemCount - selectedItem) * height <= bottomLimit;
    return fitsBelow ? selectedItem : itemCount - 1;
}

DropDownList::~DropDownList() { clearItems(); }

int DropDownList::addItem(const char* text) { return int(items.add(strdup(text))); }

void DropDownList::clearItems() {
    for (unsigned i = 0; i < items.count; i++) free(items[i]);
    items.count = 0;
}

void DropDownList::selectItem(int index) {
    selectedItem = index;
    if (listener != nullptr) listener->onDropDownChanged(this);
}

bool DropDownList::onMouseButton(int px, int py, MouseButton button, bool pressed) {
    if (button != MOUSE_LEFT) return false;
    // Capture follows the open state from the release on, so the press after
    // opening reaches the list wherever it lands.
    if (!pressed) {
        capturing = isOpen;
        return true;
    }
    float h = height, fx = float(px), fy = float(py);
    int itemCount = int(items.count);
    bool inArrowBox = fx > x + width - h && fx < x + width && fy > y && fy < y + h;
    if (inArrowBox) {
        if (fy < y + h / 2) {
            if (selectedItem > 0) selectItem(selectedItem - 1);
        } else {
            if (selectedItem + 1 < itemCount) selectItem(selectedItem + 1);
        }
    } else {
        if (isOpen) {
            // Rounded down, not toward zero: a press up to a row's height
            // above the first row lies outside the list, not on row 0.
            int row = int(std::floor((fy - y) / h + float(overlaidRow())));
            if (row >= 0 && row < itemCount) selectItem(row);
        }
        isOpen = !isOpen;
    }
    capturing = isOpen;
    return true;
}

bool DropDownList::onMouseWheel(int /*px*/, int /*py*/, int scroll) {
    // Positive scroll (away from the user) moves towards the first item. The
    // listener is not told.
    int itemCount = int(items.count);
    selectedItem -= scroll;
    if (selectedItem >= itemCount)
        selectedItem = itemCount - 1;
    else if (selectedItem < 0)
        selectedItem = 0;
    // An empty list keeps no selection.
    if (itemCount == 0) selectedItem = -1;
    return true;
}

bool DropDownList::onKey(unsigned int key, bool pressed) {
    if (!pressed) return false;
    switch (key) {
    case VK_RETURN:
    case VK_SPACE: isOpen = !isOpen; return true;
    case VK_ESCAPE:
        // A closed list lets Escape through, so the dialog closes.
        if (!isOpen) return false;
        isOpen = false;
        capturing = false;
        return true;
    case VK_UP:
        if (selectedItem > 0) selectItem(selectedItem - 1);
        return true;
    case VK_DOWN:
        if (selectedItem + 1 < int(items.count)) selectItem(selectedItem + 1);
        return true;
    default: return false;
    }
}

void DropDownList::onFocus(bool) {
    isOpen = false;
    capturing = false;
}

void DropDownList::draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend,
                        DepthStateID depth) {
    float h = height, w = width;
    vec4 fill = enabled ? color : vec4{color.x / 2, color.y / 2, color.z / 2, 1};
    drawFill(renderer, x, y, w, h, fill, blend, depth);
    drawOutline(renderer, x, y, x + w, y + h, 2, depth);

    // The arrow box: separator, middle bar, up and down arrows.
    drawQuad(renderer, x + w - h, y + 2, x + w - h + 2, y + h - 2, &BLACK, ID_NONE, depth);
    drawQuad(renderer, x + w - h + 1, y + h / 2 - 1, x + w - 2, y + h / 2 + 1, &BLACK, ID_NONE, depth);
    const vec2 arrows[6] = {
        {x + w - h / 2, y + 0.1f * h}, {x + w - 0.2f * h, y + 0.4f * h}, {x + w - 0.8f * h, y + 0.4f * h},
        {x + w - h / 2, y + 0.9f * h}, {x + w - 0.8f * h, y + 0.6f * h}, {x + w - 0.2f * h, y + 0.6f * h},
    };
    renderer->drawSolid2D(PRIM_TRIANGLES, arrows, 6, ID_NONE, depth, &BLACK);

    float charWidth = TEXT_ASPECT * h;
    float available = w - 1.3f * h;
    float textX = x + 0.15f * h;
    // An open list lays one of its rows over the widget (the selected one, or
    // the last when it opened above), with the character width the rows
    // above it need: the widget's own text under it would show through that
    // row's blended fill.
    bool rowOverText = isOpen && items.count > 0;
    if (hasSelection()) {
        const char* selected = items[unsigned(selectedItem)];
        charWidth = fitCharWidth(charWidth, available, renderer->getTextWidth(font, selected));
        if (!rowOverText) renderer->drawText(font, selected, textX, y, charWidth, h, sampler, blend, depth);
    }

    // The rows lie where a press picks them, with or without a selection
    // (none: they hang below the widget). An open list that showed nothing
    // would still take the next click anywhere in the window.
    if (!isOpen || items.count == 0) return;
    int overlaid = overlaidRow();
    float top = y - float(overlaid) * h;
    float bottom = y + float(int(items.count) - overlaid) * h;
    drawQuad(renderer, x + 2, top + 2, x + w - h, bottom - 2, &fill, blend, depth);
    drawOutline(renderer, x, top, x + w - h + 2, bottom, 2, depth);
    // The character width only shrinks down the list: each row uses the
    // smallest width that the selected text and the rows above it need.
    for (unsigned i = 0; i < items.count; i++) {
        charWidth = fitCharWidth(charWidth, available, renderer->getTextWidth(font, items[i]));
        renderer->drawText(font, items[i], textX, y + float(int(i) - overlaid) * h, charWidth, h, sampler, blend,
                           depth);
    }
}
