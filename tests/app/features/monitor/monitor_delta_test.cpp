// The Δ column: the time since the previous shown event, measured on the rows a
// filter leaves, switched on and off from the preferences.
#include "features/monitor/monitor_table_view.h"
#include "monitor_fixture.h"

namespace {
class MonitorDeltaTest : public MonitorTest
{
protected:
    // Reads the Δ cell of every row, in model order, as text.
    QStringList deltaColumn()
    {
        QStringList cells;
        for (int row = 0; row < model().rowCount(); ++row)
            cells.append(model().data(model().index(row, MonitorEventModel::delta)).toString());
        return cells;
    }
};
} // namespace

TEST_F(MonitorDeltaTest, MeasuresFromThePreviousShownRowUnderAChannelFilter)
{
    // Rows run newest first, and each cell is the gap to the row below, so the oldest row has
    // none. E.g. 13.345 − 1 = 12.345 s and 0.5 − 0.250125 = 249.875 ms.
    startPanel(1400);
    openLog(QStringLiteral(TONOSCOPE_MONITOR_FIXTURES "/rhythm.midilog"));
    // Channel 1 at 0, 0.5, 1 and 13.345 s; channel 2 at 0.250125 and 0.75 s.
    EXPECT_EQ(deltaColumn(), QStringList({"+12.345 s", "+250.000 ms", "+250.000 ms", "+249.875 ms", "+250.125 ms", ""}));

    // With channel 2 hidden, the gaps are taken between the rows that remain: 1 − 0.5 and 0.5 − 0
    // each give 500 ms.
    state().filterModel().setChannelEnabled(2, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(deltaColumn(), QStringList({"+12.345 s", "+500.000 ms", "+500.000 ms", ""}))
        << "channel 1 alone keeps its own rhythm";
}

TEST_F(MonitorDeltaTest, TextsAcrossTheUnitChange)
{
    struct Case {
        std::int64_t micros;
        const char *text;
    };
    // Milliseconds with three decimals up to 9999.999 ms, then seconds from 10 000 000 µs on. A
    // negative gap uses the minus sign U+2212, not a hyphen.
    const Case cases[] = {{0, "+0.000 ms"},          {1, "+0.001 ms"},           {21'333, "+21.333 ms"},
                          {9'999'999, "+9999.999 ms"}, {10'000'000, "+10.000 s"}, {-1'500, "\u22121.500 ms"}};
    for (const Case &c : cases)
        EXPECT_EQ(MonitorEventModel::deltaText(c.micros), QString::fromUtf8(c.text)) << c.micros;
}

TEST_F(MonitorDeltaTest, TheSwitchShowsTheColumnAsTheLeastImportantOne)
{
    startPanel(1400);
    sendNotes(2);
    poll();
    EXPECT_FALSE(state().visibleColumns().contains(ColumnKey::delta)) << "off by default";
    EXPECT_TRUE(panel->table().isColumnHidden(MonitorEventModel::delta));

    // Turning showDelta on through the preferences both adds Δ to the visible set and unhides the
    // table column. The cell then starts with a plus.
    awaitTask(preferences->setMonitor(preferences->prefs().monitor.copyWith({.showDelta = true})));
    QCoreApplication::processEvents();
    EXPECT_TRUE(state().visibleColumns().contains(ColumnKey::delta));
    EXPECT_FALSE(panel->table().isColumnHidden(MonitorEventModel::delta));
    EXPECT_TRUE(model().data(model().index(0, MonitorEventModel::delta)).toString().startsWith(u'+'));

    // Narrow enough for every optional column but one: Δ gives way first.
    MonitorPrefs prefs = preferences->prefs().monitor;
    const ColumnWidths widths = state().layoutWidths();
    // all is the fixed part plus source, time, dest and seq, each with its gap. At that width seq
    // still fits but Δ does not, and one more Δ width and gap lets it in, so Δ is dropped before
    // seq.
    double all = channelWidth(prefs.fontSize) + rowMarginLeft + rowMarginRight + cellGap +
                 widths.layoutWidth(ColumnKey::kind) + cellGap + detailsReserve;
    for (ColumnKey key : {ColumnKey::source, ColumnKey::time, ColumnKey::dest, ColumnKey::seq})
        all += widths.layoutWidth(key) + cellGap;
    const ColumnSet narrow = visibleColumnsFor(all, prefs, widths);
    EXPECT_FALSE(narrow.contains(ColumnKey::delta));
    EXPECT_TRUE(narrow.contains(ColumnKey::seq));
    EXPECT_TRUE(visibleColumnsFor(all + widths.layoutWidth(ColumnKey::delta) + cellGap, prefs, widths)
                    .contains(ColumnKey::delta));
}
