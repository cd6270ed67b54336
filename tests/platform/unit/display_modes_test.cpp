// The output's display modes as the resolution list shows them, and the
// refresh rate chosen for the fullscreen size.

#include "gui/drop_down_list.h"
#include "platform/display_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts notifications without looking at which list sent them, so each test attaches its own
// instance to a single list.
class CountingListener : public DropDownListener {
public:
    void onDropDownChanged(DropDownList*) override { calls++; }
    int calls = 0;
};

// The default denominator makes the third argument plain hertz; passing both gives fractional
// rates, such as 84000/1001, about 83.9 Hz.
DXGI_MODE_DESC mode(UINT width, UINT height, UINT numerator, UINT denominator = 1) {
    DXGI_MODE_DESC m = {};
    m.Width = width;
    m.Height = height;
    m.RefreshRate = {numerator, denominator};
    m.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    return m;
}

// Copies the entries into strings so that one comparison covers text, order and count.
std::vector<std::string> itemsOf(const DropDownList& list) {
    std::vector<std::string> items;
    for (unsigned i = 0; i < list.items.count; i++) items.push_back(list.items[i]);
    return items;
}

struct ModeCase {
    const char* name;
    std::vector<DXGI_MODE_DESC> modes;
    int fullscreenWidth, fullscreenHeight;
    std::vector<std::string> items;
    int selected;  // with the list's selection 7 before the call
    DXGI_RATIONAL rate;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase. Failures then show the case name instead of raw bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ResolutionListTest : public ::testing::TestWithParam<ModeCase> {};

// The rate starts at 60/1, 25 away from 85, and gives way only to a strictly smaller distance. 110
// Hz is also 25 away, so 60 stays; 90 and 80 are both 5 away, so the first listed wins. Fractions
// are cut to whole hertz before comparing: 74997/1000 counts as 74 and 84000/1001 as 83, so the
// second wins, 2 away against 11.
TEST_P(ResolutionListTest, ListsEachSizeOnceAndPicksTheRateNearest85) {
    const ModeCase& c = GetParam();
    DropDownList list(0, 0, 100, 20);
    // An entry from an earlier fill; the item comparison fails unless the call empties the list
    // first.
    list.addItem("stale");
    // No case yields more than three items, so 7 can't be a real result: finding it afterwards
    // proves that the selection was left alone.
    list.selectedItem = 7;
    CountingListener listener;
    list.listener = &listener;

    DXGI_RATIONAL rate =
        fillResolutionList(&list, c.modes.data(), unsigned(c.modes.size()), c.fullscreenWidth, c.fullscreenHeight);

    EXPECT_EQ(itemsOf(list), c.items);
    EXPECT_EQ(list.selectedItem, c.selected);
    // Both halves are compared because the chosen mode's fraction must come back unchanged,
    // neither reduced nor rounded.
    EXPECT_EQ(rate.Numerator, c.rate.Numerator);
    EXPECT_EQ(rate.Denominator, c.rate.Denominator);
    // Checks only whether the listener was called, not how often.
    EXPECT_EQ(listener.calls > 0, c.selected != 7) << "the listener hears of a new selection";
}

// One case a group of rows: name, modes, then the fullscreen size and what
// comes out.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, ResolutionListTest,
    ::testing::Values(
        ModeCase{"SeveralRatesGiveOneItemAndThe85HzOneWins",
                 {mode(640, 480, 60), mode(640, 480, 75), mode(640, 480, 85), mode(640, 480, 100),
                  mode(800, 600, 60)},
                 640, 480, {"640x480", "800x600"}, 0, {85, 1}},
        ModeCase{"SizesBelow640x480AreLeftOut",
                 {mode(320, 240, 60), mode(639, 480, 60), mode(640, 479, 60), mode(1024, 768, 60)},
                 1024, 768, {"1024x768"}, 0, {60, 1}},
        ModeCase{"AFullscreenSizeNotListedKeepsTheSelectionAnd60Hz",
                 {mode(800, 600, 85), mode(1024, 768, 85)},
                 1280, 1024, {"800x600", "1024x768"}, 7, {60, 1}},
        ModeCase{"OnlyAStrictlyNearerRateReplaces60",
                 {mode(1024, 768, 110), mode(1024, 768, 60), mode(1024, 768, 59)},
                 1024, 768, {"1024x768"}, 0, {60, 1}},
        ModeCase{"TiesKeepTheEarlierRate",
                 {mode(1024, 768, 90), mode(1024, 768, 80)},
                 1024, 768, {"1024x768"}, 0, {90, 1}},
        ModeCase{"RatesCompareAsWholeHertz",
                 {mode(800, 600, 74997, 1000), mode(800, 600, 84000, 1001)},
                 800, 600, {"800x600"}, 0, {84000, 1001}},
        ModeCase{"ADenominatorOf0IsRate0",
                 {mode(800, 600, 85, 0)},
                 800, 600, {"800x600"}, 0, {60, 1}},
        ModeCase{"ItemsKeepTheOrderOfFirstAppearance",
                 {mode(1280, 1024, 60), mode(800, 600, 60), mode(1280, 1024, 75), mode(640, 480, 60)},
                 800, 600, {"1280x1024", "800x600", "640x480"}, 1, {60, 1}},
        ModeCase{"NoModesLeaveAnEmptyList", {}, 640, 480, {}, 7, {60, 1}}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });
// clang-format on

// Only the counts the device can do are offered; the selection shows the
// count in use, "None" for single sampling or a count not listed.
TEST(AntiAliasList, ListsTheSupportedCountsAndSelectsTheOneInUse) {
    // "None" takes item 0, so a supported count at index i becomes item i + 1: 6 in {2, 4, 6, 8}
    // has index 2 and selects item 3. A count in use that is missing, such as 2 in {4, 8}, falls
    // back to 0.
    struct {
        std::vector<int> supported;
        int inUse;
        std::vector<std::string> items;
        int selected;
    } cases[] = {
        {{4}, 4, {"None", "4x"}, 1},
        {{4}, 1, {"None", "4x"}, 0},
        {{2, 4, 6, 8}, 6, {"None", "2x", "4x", "6x", "8x"}, 3},
        {{}, 1, {"None"}, 0},
        {{4, 8}, 2, {"None", "4x", "8x"}, 0},
    };
    for (auto& c : cases) {
        DropDownList list(0, 0, 100, 20);
        list.addItem("stale");
        CountingListener listener;
        list.listener = &listener;
        fillAntiAliasList(&list, c.supported.data(), unsigned(c.supported.size()), c.inUse);
        EXPECT_EQ(itemsOf(list), c.items) << c.inUse;
        EXPECT_EQ(list.selectedItem, c.selected) << c.inUse;
        // Exactly one call is required in every row, including those that end on "None".
        EXPECT_EQ(listener.calls, 1);
    }
}

}  // namespace
