/*
 * Exercises the doubly linked List through its own cursor, current, which the goTo calls move and
 * which turns null past either end. Two helpers walk the list in opposite directions, so the next
 * and prev links are checked separately. A finished walk leaves the cursor null, so tests place it
 * again before they move or remove a node.
 */
#include "math/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> forward(List<int>& list) {
    std::vector<int> values;
    for (list.goToFirst(); list.current != nullptr; list.goToNext()) values.push_back(list.getCurrent());
    return values;
}

std::vector<int> backward(List<int>& list) {
    std::vector<int> values;
    for (list.goToLast(); list.current != nullptr; list.goToPrev()) values.push_back(list.getCurrent());
    return values;
}

// A list holding 1, 2, 3, 4 from first to last.
void fill(List<int>& list) {
    // Values go in from 4 down to 1 because addFirst puts each in front: 4, then 3 4, and finally
    // 1 2 3 4.
    for (int v = 4; v >= 1; v--) list.addFirst(v);
}

// Leaves the cursor on the first node holding value. The null test comes before getCurrent so that
// the walk can run off the end, which the assertion then reports as a missing value.
void moveToValue(List<int>& list, int value) {
    for (list.goToFirst(); list.current != nullptr && list.getCurrent() != value; list.goToNext()) {}
    ASSERT_NE(list.current, nullptr);
}

TEST(List, AddFirstOnEmptyListSetsBothEnds) {
    List<int> list;
    ListNode<int>* node = list.addFirst(7);
    EXPECT_EQ(list.first, node);
    EXPECT_EQ(list.last, node);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(node->prev, nullptr);
    EXPECT_EQ(node->next, nullptr);
}

TEST(List, NewValuesGoToTheFront) {
    List<int> list;
    fill(list);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(backward(list), (std::vector<int>{4, 3, 2, 1}));
}

TEST(List, MoveCurrentToFront) {
    struct {
        int moved;
        std::vector<int> order;
        int last;
    } cases[] = {
        {1, {1, 2, 3, 4}, 4},  // the first node: order unchanged
        {3, {3, 1, 2, 4}, 4},
        {4, {4, 1, 2, 3}, 3},  // the last node: its predecessor becomes last
    };
    for (auto& c : cases) {
        List<int> list;
        fill(list);
        moveToValue(list, c.moved);
        list.moveCurrentToFront();
        EXPECT_EQ(forward(list), c.order) << "moving " << c.moved;
        // The expected order is read in reverse, so a prev link left stale by the move shows up
        // even when the next links are right. Moving 3 must give 4 2 1 3 here.
        EXPECT_EQ(backward(list), std::vector<int>(c.order.rbegin(), c.order.rend())) << "moving " << c.moved;
        EXPECT_EQ(list.last->value, c.last);
        EXPECT_EQ(list.count, 4u);
    }
    // A lone node is first and last at once, and moving it must not link it to itself or lose
    // either end.
    List<int> single;
    single.addFirst(1);
    single.goToFirst();
    single.moveCurrentToFront();
    EXPECT_EQ(forward(single), (std::vector<int>{1}));
    EXPECT_EQ(single.last, single.first);
}

TEST(List, RemovingDuringABackwardWalkVisitsEveryNodeOnce) {
    List<int> list;
    for (int v = 6; v >= 1; v--) list.addFirst(v);
    std::vector<int> visited;
    ListNode<int>* previouslyRemoved = nullptr;
    // goToPrev runs straight after a removal, so it must carry on from the removed node's
    // predecessor: once 6 is gone, the next visit is 5.
    for (list.goToLast(); list.current != nullptr; list.goToPrev()) {
        int v = list.getCurrent();
        visited.push_back(v);
        if (v % 2 == 0) {
            ListNode<int>* node = list.current;
            list.removeCurrent();
            // The removed node is kept until the next removal; the earlier one is gone.
            EXPECT_EQ(list.removedNode, node);
            // Compares addresses only and never reads through the older pointer. On the first
            // removal that pointer is null, so the check then just says that a node was kept.
            EXPECT_NE(list.removedNode, previouslyRemoved);
            previouslyRemoved = node;
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(forward(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(backward(list), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(list.count, 3u);
    list.clear();  // frees the last removed node too (leak-checked under the sanitizers)
    EXPECT_EQ(list.removedNode, nullptr);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0u);
}

TEST(List, RemoveEndsAndOnlyNode) {
    List<int> list;
    fill(list);
    moveToValue(list, 1);
    list.removeCurrent();
    EXPECT_EQ(list.first->value, 2);
    EXPECT_EQ(list.first->prev, nullptr);
    moveToValue(list, 4);
    list.removeCurrent();
    EXPECT_EQ(list.last->value, 3);
    EXPECT_EQ(list.last->next, nullptr);
    EXPECT_EQ(forward(list), (std::vector<int>{2, 3}));

    List<int> single;
    single.addFirst(9);
    single.goToFirst();
    single.removeCurrent();
    EXPECT_EQ(single.first, nullptr);
    EXPECT_EQ(single.last, nullptr);
    EXPECT_EQ(single.count, 0u);
}

TEST(List, RemoveWithNoCursorDoesNothing) {
    List<int> list;
    fill(list);
    // Both calls must tolerate a null cursor; a null removedNode shows that nothing was unlinked.
    list.current = nullptr;
    list.removeCurrent();
    list.moveCurrentToFront();
    EXPECT_EQ(list.count, 4u);
    EXPECT_EQ(list.removedNode, nullptr);
    EXPECT_EQ(forward(list), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
