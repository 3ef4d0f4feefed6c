// Typing into the search field narrows the shown events step by step; every
// step must show exactly what a fresh look at the whole buffer shows.
#include "features/monitor/monitor_filter_bar.h"
#include "monitor_fixture.h"

#include <QLineEdit>

namespace {
QList<std::int64_t> seqs(const QList<const MonitorEntry *> &events)
{
    // Reduces entries to their sequence numbers, so the lists compare by value.
    QList<std::int64_t> out;
    for (const RecordedEvent *event : events)
        out.append(event->seq);
    return out;
}
} // namespace

TEST_F(MonitorTest, TypingNarrowsTheShownEventsExactlyAsAFreshSearch)
{
    startPanel();
    const QList<QList<int>> messages = {
        {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 7, 100}, {0xB3, 1, 64}, {0x90, 61, 90}, {0xF8},
        {0xC0, 5},       {0xE0, 0, 64}, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {0x93, 60, 10},
    };
    for (const QList<int> &bytes : messages)
        send(bytes);
    awaitRecorded(int(messages.size()));
    poll();
    // The channel filter is set before typing starts, so every step combines it with the search
    // text.
    state().filterModel().setChannelEnabled(4, false);

    QLineEdit &field = panel->filterBar().searchField();
    // The text grows, shrinks back, and jumps to unrelated queries, so both narrowing and widening
    // are covered; it ends with a query that matches nothing.
    const QStringList typed = {"n", "no", "not", "note", "note ", "note o", "note on", "note o", "note", "",
                               "9", "90", "90 ", "90 3", "90 3c", "9", "c", "cc", "cc 7", "cc", "3c", "3c 6", "qz"};
    for (const QString &text : typed) {
        field.setText(text);
        QList<std::int64_t> fresh;
        // The reference result checks every buffer entry against the current filters from scratch.
        for (const MonitorEntry &event : state().buffer()) {
            if (state().filterModel().passesFilters(event))
                fresh.append(event.seq);
        }
        EXPECT_EQ(seqs(state().filterModel().filteredEvents()), fresh)
            << "after typing \"" << text.toStdString() << "\"";
        EXPECT_EQ(model().rowCount(), fresh.size()) << text.toStdString();
    }
    EXPECT_TRUE(state().filterModel().filteredEvents().isEmpty()) << "nothing holds a qz";

    // A filter change after typing looks at the whole buffer again.
    field.setText(QStringLiteral("note"));
    const qsizetype notes = state().filterModel().filteredEvents().size();
    state().filterModel().setChannelEnabled(4, true);
    EXPECT_EQ(state().filterModel().filteredEvents().size(), notes + 1) << "the note on channel 4 comes back";
}

TEST_F(MonitorTest, SearchTellsApartFileEventsThatShareASequenceNumber)
{
    startPanel();
    // A log put together from two sessions can repeat a number.
    RecordedEvent volume;
    volume.seq = 7;
    volume.kind = QStringLiteral("control_change");
    volume.channel = 0;
    volume.raw = {0xB0, 7, 100};
    volume.source = QStringLiteral("Faders");
    // The copy keeps sequence number 7 and the channel, so the two entries differ only in kind,
    // bytes and source.
    RecordedEvent note = volume;
    note.kind = QStringLiteral("note_on");
    note.raw = {0x90, 60, 100};
    note.source = QStringLiteral("Keys");
    MidiLog log;
    log.events = {LoggedEvent{volume, std::nullopt}, LoggedEvent{note, std::nullopt}};
    // Shows the joined log as a file view in place of the live rows.
    state().buffer().viewFile(QStringLiteral("joined.midilog"), log);

    const struct {
        const char *query;
        const char *kind;
    } cases[] = {{"volume", "control_change"}, {"note on", "note_on"}, {"b0 07", "control_change"},
                 {"90 3c", "note_on"}, {"keys", "note_on"}, {"faders", "control_change"}};
    for (const auto &c : cases) {
        panel->filterBar().searchField().setText(QString::fromLatin1(c.query));
        const QList<const MonitorEntry *> &shown = state().filterModel().filteredEvents();
        ASSERT_EQ(shown.size(), 1) << c.query;
        EXPECT_EQ(shown.front()->kind, QString::fromLatin1(c.kind)) << c.query;
        // The field is cleared between cases, so each query starts from the full list.
        panel->filterBar().searchField().clear();
    }
}
