#pragma once
// DropDownList: one selected text out of a list, with an arrow box at its
// right end (height x height). A body press opens the list as a column of
// rows placed so that the selected row lies over the widget, unless the rows
// below it would pass `bottomLimit`: then the list opens above, its last row
// over the widget. A press while
// open picks the row under it (if any) and closes. The arrow box's halves step
// the selection; the wheel and Up/Down move it; Enter/Space toggle the list;
// Escape closes it. While open after a mouse release the list holds
// `capturing`, so the next press anywhere reaches it.
//
// A `selectedItem` outside the items (-1, or after clearItems) counts as no
// selection: no text is drawn or read for it. An open list places its rows by
// it all the same (for -1 they hang below the widget), where a press picks
// them; an open list without items draws no rows.

#include "gui/widget.h"
#include "math/array.h"

class DropDownList : public Widget {
public:
    DropDownList(float x, float y, float width, float height);
    ~DropDownList() override;

    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onMouseWheel(int px, int py, int scroll) override;
    bool onKey(unsigned int key, bool pressed) override;
    // Gaining or losing the focus closes the list.
    void onFocus(bool focused) override;
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    // Appends a copy of the text; returns its index.
    int addItem(const char* text);
    // Deletes every item; selectedItem is left as it was.
    void clearItems();
    // selectedItem = index, then the listener (if any) is told.
    void selectItem(int index);
    int getSelectedItem() const { return selectedItem; }
    const char* getItemText(int index) const { return items[index]; }

    Array<char*> items;  // owned copies
    int selectedItem;    // -1: none
    DropDownListener* listener;
    bool isOpen;
    // The lowest y the open rows may reach (the owner's client area bottom);
    // 0, after construction: no limit.
    float bottomLimit;

private:
    bool hasSelection() const { return selectedItem >= 0 && unsigned(selectedItem) < items.count; }
    // The open list's row over the widget: row i lies at
    // y + (i - overlaidRow()) * height.
    int overlaidRow() const;
};
