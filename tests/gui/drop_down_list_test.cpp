#include "gui/drop_down_list.h"
#include "tests/gui/listeners.h"

#include <gtest/gtest.h>

namespace {

// 192 x 36 at (0, 100): the arrow box spans x 156 to 192, its upper half y
// 100 to 118.
struct DropDownListTest : ::testing::Test {
    DropDownListTest() : list(0, 100, 192, 36) { list.listener = &log; }
    void fill(int n) {
        const char* names[] = {"640x480", "800x600", "1024x768", "1280x720", "1920x1080"};
        for (int i = 0; i < n; i++) EXPECT_EQ(list.addItem(names[i]), i);
    }
    void click(int px, int py) {
        list.onMouseButton(px, py, MOUSE_LEFT, true);
        list.onMouseButton(px, py, MOUSE_LEFT, false);
    }
    DropDownList list;
    DropDownLog log;
};

TEST_F(DropDownListTest, BodyPressOpensAndCapturesFromTheRelease) {
    fill(3);
    EXPECT_TRUE(list.onMouseButton(50, 110, MOUSE_LEFT, true));
    EXPECT_TRUE(list.isOpen);
    EXPECT_TRUE(list.capturing);
    EXPECT_TRUE(list.onMouseButton(50, 110, MOUSE_LEFT, false));
    EXPECT_TRUE(list.capturing);
    EXPECT_TRUE(log.selections.empty());
}

TEST_F(DropDownListTest, PressOnARowOfTheOpenListPicksItAndCloses) {
    // Item 1 selected: rows at y 64, 100 and 136. None selected: the rows
    // hang below the widget, at 136, 172 and 208.
    struct {
        int start;
        int py;
        int selected;
        bool told;
    } cases[] = {
        {1, 70, 0, true},                          // row 0
        {1, 64, 0, true},                          // row 0's top edge
        {1, 135, 1, true},                         // still row 1
        {1, 136, 2, true},                         // row 2
        {1, 180, 1, false},                        // index 3: past the rows, closes without a change
        {1, 63, 1, false},                         // just above row 0: outside the list too
        {1, 40, 1, false},    {-1, 140, 0, true},  // row 0 below the widget
        {-1, 110, -1, false},                      // the widget itself holds no row
    };
    for (auto& c : cases) {
        DropDownList l(0, 100, 192, 36);
        DropDownLog told;
        l.listener = &told;
        l.addItem("a");
        l.addItem("b");
        l.addItem("c");
        l.selectItem(c.start);
        told.selections.clear();
        l.onMouseButton(50, 110, MOUSE_LEFT, true);
        l.onMouseButton(50, 110, MOUSE_LEFT, false);
        EXPECT_TRUE(l.onMouseButton(50, c.py, MOUSE_LEFT, true));
        EXPECT_EQ(l.selectedItem, c.selected) << "start " << c.start << ", py " << c.py;
        EXPECT_EQ(told.selections.size(), c.told ? 1u : 0u) << "start " << c.start << ", py " << c.py;
        EXPECT_FALSE(l.isOpen);
        EXPECT_FALSE(l.capturing);
    }
}

TEST_F(DropDownListTest, ArrowBoxStepsWithoutOpening) {
    fill(3);
    struct {
        int start;
        int py;
        int selected;
        bool told;
    } cases[] = {
        {1, 105, 0, true},   // upper half
        {1, 130, 2, true},   // lower half
        {0, 105, 0, false},  // upper half at the first item
        {2, 130, 2, false},  // lower half at the last item
        {-1, 130, 0, true},  // nothing selected: down selects the first
        {-1, 105, -1, false},
    };
    for (auto& c : cases) {
        list.selectedItem = c.start;
        log.selections.clear();
        EXPECT_TRUE(list.onMouseButton(180, c.py, MOUSE_LEFT, true));
        EXPECT_EQ(list.selectedItem, c.selected) << c.start << " at " << c.py;
        EXPECT_EQ(log.selections.size(), c.told ? 1u : 0u);
        EXPECT_FALSE(list.isOpen);
    }
    // The box's bounds are strict: its left edge is the body.
    list.onMouseButton(156, 105, MOUSE_LEFT, true);
    EXPECT_TRUE(list.isOpen);
}

TEST_F(DropDownListTest, RightButtonIsNotConsumed) {
    fill(3);
    EXPECT_FALSE(list.onMouseButton(50, 110, MOUSE_RIGHT, true));
    EXPECT_FALSE(list.isOpen);
}

TEST_F(DropDownListTest, WheelMovesAndClampsWithoutTelling) {
    fill(5);
    struct {
        int start, scroll, selected;
    } cases[] = {
        {1, 3, 0},
        {1, -10, 4},
        {2, 1, 1},
        {2, -1, 3},
    };
    for (auto& c : cases) {
        list.selectedItem = c.start;
        EXPECT_TRUE(list.onMouseWheel(50, 110, c.scroll));
        EXPECT_EQ(list.selectedItem, c.selected) << c.start << " by " << c.scroll;
    }
    EXPECT_TRUE(log.selections.empty());
}

TEST_F(DropDownListTest, EmptyListKeepsNoSelection) {
    for (int scroll : {3, -3}) {
        EXPECT_TRUE(list.onMouseWheel(50, 110, scroll));
        EXPECT_EQ(list.selectedItem, -1);
    }
    EXPECT_TRUE(list.onKey(VK_DOWN, true));
    EXPECT_TRUE(list.onKey(VK_UP, true));
    list.onMouseButton(180, 130, MOUSE_LEFT, true);
    click(50, 110);  // opens
    click(50, 110);  // a row press selects nothing, closes
    EXPECT_EQ(list.selectedItem, -1);
    EXPECT_FALSE(list.isOpen);
    EXPECT_TRUE(log.selections.empty());
}

TEST_F(DropDownListTest, Keys) {
    fill(3);
    EXPECT_TRUE(list.onKey(VK_UP, true));  // Up with nothing selected: nothing
    EXPECT_EQ(list.selectedItem, -1);
    EXPECT_TRUE(list.onKey(VK_DOWN, true));  // Down selects the first
    EXPECT_TRUE(list.onKey(VK_DOWN, true));
    EXPECT_TRUE(list.onKey(VK_DOWN, true));
    EXPECT_TRUE(list.onKey(VK_DOWN, true));  // at the last: nothing
    EXPECT_TRUE(list.onKey(VK_UP, true));
    EXPECT_EQ(log.selections, (std::vector<int>{0, 1, 2, 1}));
    EXPECT_FALSE(list.onKey(VK_DOWN, false));  // releases are not taken
    EXPECT_FALSE(list.onKey('A', true));

    EXPECT_FALSE(list.onKey(VK_ESCAPE, true));  // closed: Escape goes on to the dialog
    EXPECT_TRUE(list.onKey(VK_RETURN, true));
    EXPECT_TRUE(list.isOpen);
    EXPECT_FALSE(list.capturing);  // opened by keyboard: no capture until a release
    EXPECT_TRUE(list.onKey(VK_SPACE, true));
    EXPECT_FALSE(list.isOpen);
    click(50, 110);
    EXPECT_TRUE(list.capturing);
    EXPECT_TRUE(list.onKey(VK_ESCAPE, true));  // open: Escape only closes the list
    EXPECT_FALSE(list.isOpen);
    EXPECT_FALSE(list.capturing);
}

TEST_F(DropDownListTest, FocusChangeCloses) {
    fill(3);
    for (bool focused : {true, false}) {
        click(50, 110);
        ASSERT_TRUE(list.isOpen);
        list.onFocus(focused);
        EXPECT_FALSE(list.isOpen);
        EXPECT_FALSE(list.capturing);
    }
}

TEST_F(DropDownListTest, ItemsAreCopiesAndClearingKeepsTheSelection) {
    char text[] = "1024x768";
    list.addItem(text);
    text[0] = 'X';
    EXPECT_STREQ(list.getItemText(0), "1024x768");
    list.selectItem(0);
    EXPECT_EQ(log.selections, (std::vector<int>{0}));
    EXPECT_EQ(list.getSelectedItem(), 0);
    list.clearItems();
    EXPECT_EQ(list.items.count, 0u);
    EXPECT_EQ(list.getSelectedItem(), 0);
    EXPECT_EQ(list.addItem("a"), 0);
}

}  // namespace
