// The monitor's filters and search over a shown panel on the real engine: a
// mixed buffer (opened as a log file) through every filter, the active count
// and the reset, and two live ports that share one name.
#include "features/monitor/monitor_column_filter.h"
#include "features/monitor/monitor_filter_bar.h"
#include "features/monitor/monitor_header_row.h"
#include "features/monitor/monitor_filter_section.h"
#include "monitor_fixture.h"
#include "theme/app_theme.h"
#include "theme/themed_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <functional>

namespace {
// Events default to the source "Keys" and an empty destination. Channels are zero-based here, so 0
// is what the filters call channel 1.
RecordedEvent event(std::int64_t seq, const char *kind, std::optional<int> channel, std::vector<std::uint8_t> raw,
                    const char *source = "Keys", const char *destination = "")
{
    RecordedEvent made;
    made.seq = seq;
    made.kind = QString::fromLatin1(kind);
    made.channel = channel;
    made.raw = std::move(raw);
    made.source = QString::fromLatin1(source);
    made.destination = QString::fromUtf8(destination);
    return made;
}

// Oldest first here; the buffer holds them newest first.
QList<RecordedEvent> mixedEvents()
{
    // The 13 events span every event type. Seq 9 has no bytes and no source, and seq 13 is a
    // control change with only its status byte, so both give sparse rows.
    return {
        event(1, "note_on", 0, {0x90, 0x3C, 0x64}),
        event(2, "note_on", 4, {0x94, 0x40, 0x64}, "Pads", "Synth"),
        event(3, "control_change", 0, {0xB0, 0x07, 0x64}),
        event(4, "sysex", std::nullopt, {0xF0, 0x41, 0x10, 0xF7}),
        event(5, "clock", std::nullopt, {0xF8}, "Clock Box"),
        event(6, "active_sensing", std::nullopt, {0xFE}, "Clock Box"),
        event(7, "start", std::nullopt, {0xFA}, "Clock Box"),
        event(8, "song_position", std::nullopt, {0xF2, 0x00, 0x00}, "Clock Box"),
        event(9, "unknown", std::nullopt, {}, ""),
        event(10, "program_change", 1, {0xC1, 0x05}, "Pads", "Synth"),
        event(11, "pitch_bend", 2, {0xE2, 0x00, 0x40}, "Pads"),
        event(12, "channel_pressure", 0, {0xD0, 0x40}),
        event(13, "control_change", 0, {0xB0}),
    };
}
} // namespace

class MonitorFiltersTest : public MonitorTest
{
protected:
    // The list is walked in reverse so that the log, like the buffer, is newest first. The events
    // carry no times.
    void openMixed()
    {
        MidiLog log;
        const QList<RecordedEvent> events = mixedEvents();
        for (auto it = events.crbegin(); it != events.crend(); ++it)
            log.events.append(LoggedEvent{*it, std::nullopt});
        state().buffer().viewFile(QStringLiteral("mixed.midilog"), log);
        // Processing events lets the table model catch up with the newly viewed file before the
        // test reads it.
        QCoreApplication::processEvents();
    }

    // The sequence numbers the state and the table show, newest first.
    QList<std::int64_t> shownSeqs()
    {
        // The filtered list comes from the state, and the rows come from the table model. The two
        // must agree before the sequence numbers are returned.
        QList<std::int64_t> seqs;
        for (const RecordedEvent *shown : state().filterModel().filteredEvents())
            seqs.append(shown->seq);
        QList<std::int64_t> rows;
        for (int row = 0; row < model().rowCount(); ++row)
            rows.append(model().eventAt(row)->seq);
        EXPECT_EQ(rows, seqs) << "the table shows what the state filtered";
        return seqs;
    }
};

// Both the kind and the first byte decide the type. For example, active sensing counts as clock,
// stop counts as system, and an unknown event with no bytes also falls under system.
TEST_F(MonitorFiltersTest, EventTypesByKindThenFirstByte)
{
    const std::vector<std::pair<RecordedEvent, EventType>> cases{
        {event(1, "note_off", 0, {0x80, 1, 0}), EventType::note},
        {event(1, "poly_aftertouch", 0, {0xA0, 1, 2}), EventType::aftertouch},
        {event(1, "pitch_bend", 0, {0xE0, 0, 0x40}), EventType::pb},
        {event(1, "program_change", 0, {0xC0, 1}), EventType::pc},
        {event(1, "clock", std::nullopt, {0xF8}), EventType::clock},
        {event(1, "active_sensing", std::nullopt, {0xFE}), EventType::clock},
        {event(1, "stop", std::nullopt, {0xFC}), EventType::system},
        {event(1, "unknown", std::nullopt, {}), EventType::system},
    };
    for (const auto &[recorded, type] : cases)
        EXPECT_EQ(eventTypeOf(recorded), type) << recorded.kind.toStdString();
}

TEST_F(MonitorFiltersTest, EachFilterShowsItsEvents)
{
    startPanel();
    openMixed();
    using Seqs = QList<std::int64_t>;
    struct Case {
        const char *name;
        std::function<void(MonitorFilterModel &)> set;
        Seqs shown;
    };
    // For example, turning channel 1 off hides seqs 1, 3, 12 and 13, which are all on channel
    // index 0. The channel-less seqs 4 to 9 stay.
    const std::vector<Case> cases{
        {"no filter", [](auto &) {}, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"channel 1 off keeps channel-less messages", [](auto &s) { s.setChannelEnabled(1, false); },
         {11, 10, 9, 8, 7, 6, 5, 4, 2}},
        {"clock off hides clock and active sensing", [](auto &s) { s.setTypeEnabled(EventType::clock, false); },
         {13, 12, 11, 10, 9, 8, 7, 4, 3, 2, 1}},
        {"system off keeps clock", [](auto &s) { s.setTypeEnabled(EventType::system, false); },
         {13, 12, 11, 10, 6, 5, 4, 3, 2, 1}},
        {"aftertouch only",
         [](auto &s) {
             for (EventType type : allEventTypes)
                 s.setTypeEnabled(type, type == EventType::aftertouch);
         },
         {12}},
        {"hex search, trimmed and lower case", [](auto &s) { s.setSearchQuery(QStringLiteral("  90 3C ")); }, {1}},
        {"single byte", [](auto &s) { s.setSearchQuery(QStringLiteral("3c")); }, {1}},
        {"controller name", [](auto &s) { s.setSearchQuery(QStringLiteral("volume")); }, {3}},
        {"note name", [](auto &s) { s.setSearchQuery(QStringLiteral("c4")); }, {1}},
        {"source name", [](auto &s) { s.setSearchQuery(QStringLiteral("clock box")); }, {8, 7, 6, 5}},
        {"no bytes or no description", [](auto &s) { s.setSearchQuery(QStringLiteral("\u2014")); }, {13, 9}},
        {"All unchecked then channel 5",
         [](auto &s) {
             s.setAllChannels(false);
             s.setChannelEnabled(5, true);
         },
         {9, 8, 7, 6, 5, 4, 2}},
        {"All unchecked then checked", [](auto &s) {
             s.setAllChannels(false);
             s.setAllChannels(true);
         },
         {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"source", [](auto &s) { s.setColumnFilter(FilterColumn::source, QStringLiteral("Pads")); }, {11, 10, 2}},
        {"destination", [](auto &s) { s.setColumnFilter(FilterColumn::destination, QStringLiteral("Synth")); },
         {10, 2}},
        {"a value no longer in the buffer hides everything",
         [](auto &s) { s.setColumnFilter(FilterColumn::source, QStringLiteral("Gone")); }, {}},
        {"filters combine",
         [](auto &s) {
             s.setColumnFilter(FilterColumn::source, QStringLiteral("Pads"));
             s.setChannelEnabled(5, false);
         },
         {11, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Filters are cleared before each case so that no case inherits the filters of the one
        // before.
        state().filterModel().clearAllFilters();
        c.set(state().filterModel());
        QCoreApplication::processEvents();
        EXPECT_EQ(shownSeqs(), c.shown);
    }
    // The values are sorted, and the empty source of seq 9 is left out.
    EXPECT_EQ(state().filterModel().uniqueValues(FilterColumn::source),
              (QStringList{QStringLiteral("Clock Box"), QStringLiteral("Keys"), QStringLiteral("Pads")}));
    EXPECT_EQ(state().filterModel().uniqueValues(FilterColumn::destination), QStringList{QStringLiteral("Synth")});
}

TEST_F(MonitorFiltersTest, ActiveCountAndResetAndFiltersSurviveClear)
{
    startPanel();
    openMixed();
    // Turning three channels off counts as one active filter. Together with the note type and the
    // search, that makes 3.
    for (int channel : {2, 3, 4})
        state().filterModel().setChannelEnabled(channel, false);
    state().filterModel().setTypeEnabled(EventType::note, false);
    state().filterModel().setSearchQuery(QStringLiteral(" CC "));
    // The stored query is trimmed and lower-cased, so " CC " becomes "cc".
    EXPECT_EQ(state().filterModel().filters().searchQuery, QStringLiteral("cc"));
    EXPECT_EQ(state().filterModel().activeFilterCount(), 3);
    state().filterModel().setColumnFilter(FilterColumn::source, QStringLiteral("Keys"));
    EXPECT_EQ(state().filterModel().activeFilterCount(), 4);
    EXPECT_TRUE(state().filterModel().hasActiveFilters());

    state().buffer().closeFile();
    // Clearing the events, after the file is closed, leaves all four filters in place.
    state().clearAll();
    EXPECT_EQ(state().filterModel().activeFilterCount(), 4) << "only the reset clears filters";

    state().setFiltersExpanded(true);
    state().filterModel().clearAllFilters();
    EXPECT_EQ(state().filterModel().activeFilterCount(), 0);
    EXPECT_FALSE(state().filterModel().hasActiveFilters());
    // The reset restores the same filters as MonitorFilters::all().
    EXPECT_EQ(state().filterModel().filters(), MonitorFilters::all());
    EXPECT_TRUE(state().filtersExpanded()) << "the reset leaves the section as it is";
}

// Two pairs asked for under one name are named apart by the engine ("Twin",
// "Twin 2"), so each is its own entry in the source filter.
TEST_F(MonitorFiltersTest, LiveEventsEnterFilteredAndEachSourceIsAnEntry)
{
    // The outputs are listed before the pairs are created, so only the new virtual outputs are
    // picked out below.
    const QList<PortInfo> before = awaitTask(client.listOutputs());
    const LoopbackPair first = awaitTask(client.createLoopback(QStringLiteral("Twin")));
    // The second pair asks for the same name as the first.
    const LoopbackPair second = awaitTask(client.createLoopback(QStringLiteral("Twin")));
    loopbacks.push_back(first.id);
    loopbacks.push_back(second.id);
    QList<PortId> outputs;
    for (const PortInfo &port : awaitTask(client.listOutputs())) {
        if (port.isVirtual && !before.contains(port))
            outputs.append(port.id);
    }
    ASSERT_EQ(outputs.size(), 2) << "the two pairs' sending sides";
    awaitTask(client.connectInput(first.id));
    awaitTask(client.connectInput(second.id));
    for (const PortId &output : outputs)
        awaitTask(client.connectOutput(output));
    startPanel();

    // Control changes are hidden before anything is sent, so the filter must apply to events as
    // they arrive, not only when they are re-filtered.
    state().filterModel().setTypeEnabled(EventType::cc, false);
    // Each Twin output sends one note and one control change, and the test loopback sends one
    // note, which makes five events. With control changes hidden, three rows show.
    for (const PortId &output : outputs) {
        awaitTask(client.send({0x90, 60, 100}, output));
        awaitTask(client.send({0xB0, 7, 100}, output));
    }
    send({0x91, 62, 100});
    awaitRecorded(5);
    poll();

    QSet<QString> sources;
    for (const RecordedEvent &recorded : state().buffer())
        sources.insert(recorded.source);
    ASSERT_EQ(sources.size(), 3) << "two Twin pairs and the test loopback";
    EXPECT_EQ(state().filterModel().uniqueValues(FilterColumn::source),
              (QStringList{QStringLiteral("Monitor Test"), QStringLiteral("Twin"), QStringLiteral("Twin 2")}));
    EXPECT_EQ(model().rowCount(), 3) << "new events enter through the filters";

    // The filter is set by the name "Twin". The one row left is a note whose source equals the
    // first pair's id value.
    state().filterModel().setColumnFilter(FilterColumn::source, QStringLiteral("Twin"));
    QCoreApplication::processEvents();
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(model().eventAt(0)->kind, QStringLiteral("note_on"));
    EXPECT_EQ(model().eventAt(0)->source, first.id.value);
}

TEST_F(MonitorFiltersTest, FilterBarSearchesCountsResetsAndNarrows)
{
    startPanel(1000, 700);
    openMixed();
    MonitorFilterBar &bar = panel->filterBar();
    QLineEdit &field = bar.searchField();
    // The widgets are found by their object names. The reset and the count stay hidden until some
    // filter is active.
    auto *reset = bar.findChild<QWidget *>(QStringLiteral("monitor-reset-filters"));
    auto *count = bar.findChild<ThemedLabel *>(QStringLiteral("monitor-filter-count"));
    ASSERT_TRUE(reset && count);
    EXPECT_FALSE(reset->isVisible()) << "no reset without active filters";
    EXPECT_FALSE(count->isVisible());
    // The field's size is given in theme pixels, so the check holds at any scale.
    EXPECT_LE(field.width(), AppTheme::current().px(340));
    EXPECT_EQ(field.height(), AppTheme::current().px(28));

    panel->activateWindow();
    actions.find();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &field) << "the find command focuses the search";
    // The typed text has spaces and upper case. The stored query is "90 3c", which matches only
    // seq 1.
    QTest::keyClicks(&field, QStringLiteral("  90 3C "));
    EXPECT_EQ(state().filterModel().filters().searchQuery, QStringLiteral("90 3c"));
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_TRUE(reset->isVisible());
    EXPECT_TRUE(count->isVisible());
    EXPECT_TRUE(count->text().contains(QStringLiteral("1")));

    // Expanding the section and then resetting shows that the reset empties the search field but
    // leaves the section expanded.
    QTest::mouseClick(bar.findChild<QWidget *>(QStringLiteral("monitor-filter-toggle")), Qt::LeftButton);
    EXPECT_TRUE(state().filtersExpanded());
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(field.text(), QString()) << "the reset empties the field";
    EXPECT_EQ(state().filterModel().activeFilterCount(), 0);
    EXPECT_EQ(model().rowCount(), 13);
    EXPECT_FALSE(reset->isVisible());
    EXPECT_TRUE(state().filtersExpanded());

    auto *live = bar.findChild<QWidget *>(QStringLiteral("monitor-live-toggle"));
    EXPECT_TRUE(state().liveViewShown());
    // The live toggle flips the state's live view flag.
    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_FALSE(state().liveViewShown());

    auto *notes = bar.findChild<QWidget *>(QStringLiteral("monitor-active-notes"));
    auto *liveLabel = bar.findChild<QWidget *>(QStringLiteral("monitor-live-label"));
    // The active notes and the live label hide at a width of 500 and come back at 800.
    const std::vector<std::pair<int, bool>> widths{{1000, true}, {500, false}, {800, true}};
    for (const auto &[width, wide] : widths) {
        panel->resize(width, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(notes->isVisible(), wide) << width;
        EXPECT_EQ(liveLabel->isVisible(), wide) << width;
    }
}

TEST_F(MonitorFiltersTest, FilterSectionTogglesChannelsAndTypesAndWraps)
{
    startPanel(1000, 700);
    openMixed();
    MonitorFilterSection &section = panel->filterSection();
    EXPECT_FALSE(section.isVisible()) << "collapsed at first";
    state().setFiltersExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(section.isVisible());
    // A channel toggle is a square 20 theme pixels on a side.
    EXPECT_EQ(section.channelToggle(1).size(), QSize(AppTheme::current().px(20), AppTheme::current().px(20)));

    // Unchecking All empties the set of enabled channels. Checking channel 5 then leaves seq 2 and
    // the channel-less seqs 4 to 9, which is 7 rows.
    QTest::mouseClick(&section.allChannels(), Qt::LeftButton, {}, QPoint(5, section.allChannels().height() / 2));
    EXPECT_FALSE(section.allChannels().isChecked());
    EXPECT_TRUE(state().filterModel().filters().enabledChannels.isEmpty());
    QTest::mouseClick(&section.channelToggle(5), Qt::LeftButton);
    EXPECT_EQ(state().filterModel().filters().enabledChannels, QSet<int>{5});
    EXPECT_EQ(model().rowCount(), 7) << "channel 5 and the channel-less messages";
    QTest::mouseClick(&section.allChannels(), Qt::LeftButton, {}, QPoint(5, section.allChannels().height() / 2));
    // Checking All again enables all 16 channels.
    EXPECT_EQ(state().filterModel().filters().enabledChannels.size(), 16);
    EXPECT_TRUE(section.channelToggle(1).isChecked());

    QTest::mouseClick(&section.typeChip(EventType::clock), Qt::LeftButton);
    EXPECT_FALSE(state().filterModel().filters().enabledTypes.contains(EventType::clock));
    EXPECT_FALSE(section.typeChip(EventType::clock).isChecked());
    // With the clock chip off, 11 rows remain: 13 minus clock 5 and active sensing 6.
    EXPECT_EQ(model().rowCount(), 11);
    state().filterModel().clearAllFilters();
    EXPECT_TRUE(section.typeChip(EventType::clock).isChecked());

    // At a width of 620 the type chips wrap below the row of channel toggles. At 1100 they do not.
    const std::vector<std::pair<int, bool>> widths{{1100, false}, {620, true}};
    for (const auto &[width, wrapped] : widths) {
        panel->resize(width, 700);
        QCoreApplication::processEvents();
        const int channelsTop = section.channelToggle(1).mapTo(&section, QPoint()).y();
        const int eventsTop = section.typeChip(EventType::note).mapTo(&section, QPoint()).y();
        EXPECT_EQ(eventsTop > channelsTop + section.channelToggle(1).height(), wrapped) << width;
    }
}

TEST_F(MonitorFiltersTest, ColumnFilterHeadersOfferAllAndTheBufferValues)
{
    startPanel(1100, 700);
    openMixed();
    auto *source = qobject_cast<MonitorColumnFilter *>(panel->headerRow().cellWidget(MonitorEventModel::source));
    auto *destination = qobject_cast<MonitorColumnFilter *>(panel->headerRow().cellWidget(MonitorEventModel::dest));
    ASSERT_TRUE(source && destination);
    EXPECT_TRUE(source->showsIcon()) << "no filter: the icon";
    // The label's colour without a filter, used to tell a filtered column from an unfiltered one.
    const QColor muted = source->label().textColor();
    EXPECT_TRUE(source->selector().toolTip().contains(source->label().text()));

    MonitorFilterCombo &selector = source->selector();
    selector.showPopup();
    QStringList entries;
    for (int i = 0; i < selector.count(); ++i)
        entries.append(selector.itemText(i));
    selector.hidePopup();
    // The first entry is All, followed by the sorted sources found in the buffer.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("All"), QStringLiteral("Clock Box"), QStringLiteral("Keys"),
                                    QStringLiteral("Pads")}));

    // Index 3 is "Pads", which shows seqs 11, 10 and 2.
    emit selector.activated(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(state().filterModel().filters().columnFilters.value(FilterColumn::source), QStringLiteral("Pads"));
    EXPECT_EQ(model().rowCount(), 3);
    EXPECT_FALSE(source->showsIcon());
    EXPECT_EQ(selector.currentText(), QStringLiteral("Pads"));
    EXPECT_NE(source->label().textColor(), muted) << "a filtered column's label is in the primary colour";

    // A value that is missing from the buffer hides every row and brings back the icon.
    state().filterModel().setColumnFilter(FilterColumn::source, QStringLiteral("Gone"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(source->showsIcon()) << "a value no longer in the buffer: the filled icon";
    EXPECT_EQ(model().rowCount(), 0);

    selector.showPopup();
    selector.hidePopup();
    // Index 0, "All", removes the source filter entirely rather than storing a value.
    emit selector.activated(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state().filterModel().filters().columnFilters.contains(FilterColumn::source))
        << "All removes the filter";
    EXPECT_EQ(model().rowCount(), 13);
    EXPECT_EQ(source->label().textColor(), muted);
    EXPECT_TRUE(destination->showsIcon());
}

TEST_F(MonitorFiltersTest, ColumnValuesFollowTheEventsAsTheyEnterAndLeave)
{
    startPanel();
    // The source filter is set before any events exist, so its value is not in the buffer yet.
    state().filterModel().setColumnFilter(FilterColumn::source, QStringLiteral("builtin:take-a"));
    std::int64_t seq = 1;
    // Prepends `count` clock events with consecutive sequence numbers, all sharing the same source
    // and destination.
    const auto enter = [&](const QString &source, const QString &destination, int count) {
        QList<RecordedEvent> events;
        for (int i = 0; i < count; ++i, ++seq)
            events.append(RecordedEvent{.seq = seq, .kind = QStringLiteral("clock"), .raw = {0xF8},
                                        .source = source, .destination = destination});
        state().buffer().prependLive(events);
    };
    // What a scan of the whole buffer finds.
    const auto scanned = [&](FilterColumn column) {
        QSet<QString> values;
        for (const RecordedEvent &event : state().buffer()) {
            const QString value = column == FilterColumn::source ? event.source : event.destination;
            if (!value.isEmpty())
                values.insert(value);
        }
        QStringList sorted(values.cbegin(), values.cend());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    struct Step {
        const char *source, *destination;
        int count;
        QStringList sources, destinations;
    };
    // The first three steps add 3000, 1500 and 1000 events. The fourth step's 2500 must push out
    // every take A event while some of the 1500 sent to builtin:out remain. The fifth step's 2500
    // must push out all of take B.
    const Step steps[] = {
        {"builtin:take-a", "", 3000, {"builtin:take-a"}, {}},
        {"builtin:take-b", "builtin:out", 1500, {"builtin:take-a", "builtin:take-b"}, {"builtin:out"}},
        {"builtin:take-b", "", 1000, {"builtin:take-a", "builtin:take-b"}, {"builtin:out"}},
        // The buffer is full: every event of take A leaves, and then those sent out.
        {"builtin:take-c", "", 2500, {"builtin:take-b", "builtin:take-c"}, {"builtin:out"}},
        {"builtin:take-c", "", 2500, {"builtin:take-c"}, {}},
    };
    for (const Step &step : steps) {
        enter(QString::fromLatin1(step.source), QString::fromLatin1(step.destination), step.count);
        const MonitorFilterModel &filters = state().filterModel();
        EXPECT_EQ(filters.uniqueValues(FilterColumn::source), step.sources) << step.source << " " << step.count;
        EXPECT_EQ(filters.uniqueValues(FilterColumn::destination), step.destinations) << step.source;
        EXPECT_EQ(filters.uniqueValues(FilterColumn::source), scanned(FilterColumn::source)) << step.source;
        EXPECT_EQ(filters.uniqueValues(FilterColumn::destination), scanned(FilterColumn::destination));
        // hasValue must follow the values as events leave: take A counts as present only while one
        // of its events is still buffered.
        EXPECT_EQ(filters.hasValue(FilterColumn::source, "builtin:take-a"), step.sources.contains("builtin:take-a"));
    }
    // Replaced as a whole: counted anew.
    openMixed();
    EXPECT_EQ(state().filterModel().uniqueValues(FilterColumn::source), scanned(FilterColumn::source));
    EXPECT_FALSE(state().filterModel().hasValue(FilterColumn::source, "builtin:take-c"));
}
