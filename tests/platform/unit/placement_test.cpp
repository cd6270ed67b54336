// Where a windowed window goes, and how wheel deltas add up into steps.

#include "platform/window_placement.h"
#include "platform/window_proc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlacementCase {
    int outerWidth, outerHeight;
    RECT work;
    WindowPlacement expected;
};

TEST(WindowPlacement, CentresInTheWorkAreaAndNeverExceedsIt) {
    const PlacementCase cases[] = {
        // fits: centred
        {656, 519, {0, 0, 1280, 1024}, {312, 252, 656, 519}},
        // a panel at the top moves the work area down
        {656, 519, {0, 30, 1280, 1024}, {312, 267, 656, 519}},
        // larger than the work area: clamped to it, at its corner
        {2016, 1539, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
        // one side too large
        {2016, 519, {0, 0, 1280, 1024}, {0, 252, 1280, 519}},
        // a monitor left of the primary: negative halves truncate toward zero
        {640, 481, {-1921, 0, 0, 1080}, {-1280, 299, 640, 481}},
    };
    for (const PlacementCase& c : cases) {
        WindowPlacement p = centreInWorkArea(c.outerWidth, c.outerHeight, c.work);
        SCOPED_TRACE(testing::Message() << c.outerWidth << "x" << c.outerHeight << " in " << c.work.left << ","
                                        << c.work.top << "," << c.work.right << "," << c.work.bottom);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
    }
}

TEST(WheelSteps, DeltasAddUpAndTheRemainderKeepsTheSignOfTheSum) {
    struct Case {
        int delta;
        int steps;
        int remainderAfter;
    };
    // One sequence: each row continues from the remainder the row before left.
    const std::vector<Case> sequence = {
        {60, 0, 60},     {60, 1, 0},    // a fine wheel: two halves make one step
        {-200, -1, -80}, {-40, -1, 0},  // the -80 left over counts with the next delta
        {360, 3, 0},     {-119, 0, -119}, {119, 0, 0}, {-120, -1, 0},
    };
    int remainder = 0;
    for (const Case& c : sequence) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(takeWheelSteps(c.delta, remainder), c.steps);
        EXPECT_EQ(remainder, c.remainderAfter);
    }
}

}  // namespace
