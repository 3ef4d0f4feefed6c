// The column model: which optional columns fit, and the widths the handles drag.
#include "features/monitor/monitor_columns.h"

#include <gtest/gtest.h>

namespace {
struct FitCase {
    double width;
    bool showHex;
    ColumnSet expected;
};

// Lists the visible keys in allColumnKeys order, to make failure messages readable.
std::string describe(const ColumnSet &set)
{
    std::string text;
    for (ColumnKey key : allColumnKeys)
        if (set.contains(key))
            text += columnKeyName(key).toStdString() + " ";
    return text;
}
} // namespace

// Fixed columns at scale 1: channel 38 + margins 20 + gap 6 + type 128 + gap 6 + details 160 = 358.
TEST(MonitorColumns, OptionalColumnsFitInPriorityOrder)
{
    using K = ColumnKey;
    // Each width is 358 plus the columns shown, and these cases give each column with its gap as:
    // seq 50, time 98, source 136, dest 136, hex 156. E.g. 642 = 358 + 136 + 98 + 50. Source and
    // hex come first and seq last, so widths from 728 to 777 leave room for dest but not yet for
    // seq.
    const FitCase cases[] = {
        {357, false, {}},
        // The narrowest column fits first on its own.
        {407, false, {}},
        {408, false, {K::seq}},
        {456, false, {K::time}},
        {494, false, {K::source}},
        {544, false, {K::source, K::seq}},
        {592, false, {K::source, K::time}},
        {642, false, {K::source, K::time, K::seq}},
        {728, false, {K::source, K::time, K::dest}},
        {777, false, {K::source, K::time, K::dest}},
        {778, false, {K::source, K::time, K::dest, K::seq}},
        {650, true, {K::source, K::hex}},
        // Hex does not fit, the narrower time column after it still does.
        {600, true, {K::source, K::time}},
        {700, true, {K::source, K::hex, K::seq}},
        {748, true, {K::source, K::hex, K::time}},
        {884, true, {K::source, K::hex, K::time, K::dest}},
        {934, true, {K::source, K::hex, K::time, K::dest, K::seq}},
    };
    for (const FitCase &c : cases) {
        MonitorPrefs prefs;
        prefs.showHex = c.showHex;
        // Default widths, and only showHex differs from the default prefs, so the sums above hold.
        const ColumnSet visible = visibleColumnsFor(c.width, prefs, ColumnWidths());
        EXPECT_EQ(visible, c.expected) << "width " << c.width << " hex " << c.showHex << ": " << describe(visible);
    }
}

TEST(MonitorColumns, SwitchedOffColumnsNeverShow)
{
    MonitorPrefs prefs;
    prefs.showTime = false;
    prefs.showSeq = false;
    prefs.showHex = false;
    // Width alone never brings back a column switched off in the prefs.
    EXPECT_EQ(visibleColumnsFor(5000, prefs, ColumnWidths()), (ColumnSet{ColumnKey::source, ColumnKey::dest}));
}

TEST(MonitorColumns, TextScaleIsClampedForTheChannelColumn)
{
    // The text scale is clamped to 0.8 … 2.0 before the width is taken: 38 at 1.0, 33.6 at 0.8 and
    // 60 at 2.0.
    EXPECT_DOUBLE_EQ(channelWidth(3.0), channelWidth(2.0));
    EXPECT_DOUBLE_EQ(channelWidth(2.0), 60);
    EXPECT_DOUBLE_EQ(channelWidth(0.5), channelWidth(0.8));
    EXPECT_DOUBLE_EQ(channelWidth(0.8), 33.6);
    EXPECT_DOUBLE_EQ(channelWidth(1.0), 38);
}

TEST(MonitorColumns, DragsStayWithinFiftyAndFourHundred)
{
    ColumnWidths widths;
    // Every drag clamps to 50 … 400. Here −1000 from the default gives 50, then +30 gives 80, and
    // hex dragged +1000 stops at 400. A width cleared to none starts from 80, so +5 gives 85.
    widths.drag(ColumnKey::kind, -1000);
    EXPECT_EQ(widths.get(ColumnKey::kind), 50);
    widths.drag(ColumnKey::kind, 30);
    EXPECT_EQ(widths.get(ColumnKey::kind), 80);
    widths.drag(ColumnKey::hex, 1000);
    EXPECT_EQ(widths.get(ColumnKey::hex), 400);
    widths.set(ColumnKey::seq, std::nullopt);
    widths.drag(ColumnKey::seq, 5);
    EXPECT_EQ(widths.get(ColumnKey::seq), 85) << "a column without a width starts from 80";
}
