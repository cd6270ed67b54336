/*
 * Checks that Array starts with no storage, allocates room for 8 on the first add and doubles when
 * an add finds it full.
 */
#include "math/array.h"

#include <gtest/gtest.h>

namespace {

struct Record {
    int id;
    float weight;
};

TEST(Array, GrowsFromZeroToEightThenDoubles) {
    Array<Record> table;
    EXPECT_EQ(table.capacity, 0u);
    EXPECT_EQ(table.data, nullptr);

    struct {
        unsigned index;
        unsigned capacityAfter;
    } steps[] = {
        {0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 32},
    };
    unsigned next = 0;
    // Steps skip ahead, so the gap is filled first; at {8, 16} the ninth record no longer fits in
    // 8.
    for (auto& step : steps) {
        while (next < step.index) table.add(Record{int(next), 0}), next++;
        EXPECT_EQ(table.add(Record{int(next), float(next)}), step.index);
        next++;
        EXPECT_EQ(table.capacity, step.capacityAfter) << "after adding index " << step.index;
        EXPECT_EQ(table.count, next);
    }
    // Records survive every move of the storage.
    for (unsigned i = 0; i < table.count; i++) EXPECT_EQ(table[i].id, int(i));
}

}  // namespace
