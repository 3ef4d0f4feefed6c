// Selecting rows with the mouse and the keys, copying them, and what a
// selection means when two events share a sequence number or a file is
// opened, on a shown panel over the real engine.
#include "features/monitor/monitor_detail_pane.h"
#include "features/monitor/monitor_filter_bar.h"
#include "features/monitor/monitor_table_view.h"
#include "file_contents.h"
#include "monitor_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <functional>

namespace {
// Fixture log the tests below expect to open as three rows, with row 2 carrying sequence number
// 1637 and only one row matching the search "take two".
const QString twoTakes = QStringLiteral(TONOSCOPE_MONITOR_FIXTURES "/two_takes.midilog");
} // namespace

// Helpers turn row indices into viewport points and read the selection from the panel state rather
// than from the view, so tests compare selections as plain row lists.
class MonitorSelectionTest : public MonitorTest
{
protected:
    // Middle of the row's kind cell, in viewport coordinates as visualRect gives them, which is
    // what mouse events sent to the viewport expect.
    QPoint rowCenter(int row)
    {
        return panel->table().visualRect(model().index(row, MonitorEventModel::kind)).center();
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(panel->table().viewport(), button, modifiers, rowCenter(row));
        // Lets queued reactions to the click, such as selection and detail pane updates, run
        // before the caller checks them.
        QCoreApplication::processEvents();
    }

    // The rows highlighted as selected, top to bottom.
    QList<int> selectedRows()
    {
        // Walks every row top to bottom, so the result comes back in row order whatever order the
        // selection set holds its events in.
        QList<int> rows;
        for (int row = 0; row < model().rowCount(); ++row) {
            if (state().selection().contains(*model().eventAt(row)))
                rows.append(row);
        }
        return rows;
    }

    // The current row is the row of the selected event; after a Shift move or Shift click it is
    // the row that was moved to, not the anchor.
    int currentRow() { return model().rowOf(state().selectedEvent()); }

    // Builds the expected clipboard text in the given row order, one line per row; with hex it
    // uses the hex column's text instead of the event line.
    QString lines(const QList<int> &rows, bool hex = false)
    {
        QStringList texts;
        for (int row : rows) {
            const MonitorEntry &event = *model().eventAt(row);
            texts.append(hex ? model().text(event, MonitorEventModel::hex) : state().eventLine(event));
        }
        return texts.join(u'\n');
    }
};

// Each case first gives focus to another widget; the row click must take focus back to the table,
// or the Ctrl+C below would reach the line edit or the text edit instead.
TEST_F(MonitorSelectionTest, ClickedRowTakesTheFocusFromTheSearchFieldAndTheHexDumpSoTheCopyKeyCopiesIt)
{
    startPanel();
    sendNotes(3);
    poll();
    QWidget &search = panel->filterBar().searchField();
    auto *dump = panel->detailPane().findChild<QPlainTextEdit *>("detail-hex");
    ASSERT_NE(dump, nullptr);
    struct Case {
        const char *focused;
        QWidget *widget;
        int row;
    };
    const Case cases[] = {{"search field", &search, 2}, {"hex dump", dump, 0}};
    // A first row is selected before the loop, and each case clicks a different row, because
    // clicking the already selected row would clear the selection instead.
    clickRow(1);
    for (const Case &c : cases) {
        c.widget->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(c.widget->hasFocus()) << c.focused;
        clickRow(c.row);
        EXPECT_EQ(QApplication::focusWidget(), &panel->table()) << c.focused;
        // Seeding the clipboard shows that the copy really wrote it, not that it already held the
        // expected text.
        QApplication::clipboard()->setText("untouched");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), lines({c.row})) << "after the " << c.focused << " had focus";
    }
}

TEST_F(MonitorSelectionTest, KeysMoveTheSelectionAndTheDetailPaneFollows)
{
    // Forty rows in a 420-pixel-high panel overflow the viewport, so the scroll checks below mean
    // something.
    startPanel(900, 420);
    sendNotes(40);
    poll();
    ASSERT_EQ(model().rowCount(), 40);
    struct Case {
        int clicked;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QList<int> selected;
        int current;
    };
    // Up on row 0 and Down on row 39 stay put; with Shift the range runs from the clicked row to
    // the moved-to row, for example clicking 37 and pressing Shift+End selects 37, 38 and 39 with
    // 39 current.
    const Case cases[] = {
        {5, Qt::Key_Down, {}, {6}, 6},
        {5, Qt::Key_Up, {}, {4}, 4},
        {0, Qt::Key_Up, {}, {0}, 0},
        {39, Qt::Key_Down, {}, {39}, 39},
        {5, Qt::Key_End, {}, {39}, 39},
        {30, Qt::Key_Home, {}, {0}, 0},
        {5, Qt::Key_Down, Qt::ShiftModifier, {5, 6}, 6},
        {5, Qt::Key_Up, Qt::ShiftModifier, {4, 5}, 4},
        {37, Qt::Key_End, Qt::ShiftModifier, {37, 38, 39}, 39},
        {2, Qt::Key_Home, Qt::ShiftModifier, {0, 1, 2}, 0},
    };
    for (const Case &c : cases) {
        // Each case starts from a plain click, and its expected rows assume that click leaves only
        // the clicked row selected.
        clickRow(c.clicked);
        QTest::keyClick(&panel->table(), c.key, c.modifiers);
        EXPECT_EQ(selectedRows(), c.selected) << "from row " << c.clicked << " key " << c.key;
        EXPECT_EQ(currentRow(), c.current) << "from row " << c.clicked << " key " << c.key;
        // The detail pane follows the current row, not the whole range; its meta ends with that
        // event's sequence number.
        EXPECT_TRUE(panel->detailPane().meta().endsWith("#" + QString::number(model().eventAt(c.current)->seq)))
            << panel->detailPane().meta().toStdString();
        // Scrolled so the current row is in view, also after End.
        EXPECT_TRUE(panel->table().viewport()->rect().contains(rowCenter(c.current))) << "row " << c.current;
    }

    // A page is more than a row and less than the rows shown, both ways.
    clickRow(0);
    // The page size is measured, not assumed: the first PageDown moves from row 0 to row page.
    QTest::keyClick(&panel->table(), Qt::Key_PageDown);
    const int page = currentRow();
    EXPECT_GT(page, 1);
    EXPECT_TRUE(panel->table().viewport()->rect().contains(rowCenter(page)));
    QTest::keyClick(&panel->table(), Qt::Key_PageDown);
    // A second PageDown moves by the same page again.
    EXPECT_EQ(currentRow(), 2 * page);
    // Shift+PageUp from row 2*page back to row page selects both ends and everything between; with
    // a page of 8 that is rows 8 through 16, nine rows.
    QTest::keyClick(&panel->table(), Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows().size(), page + 1);
    EXPECT_EQ(currentRow(), page);
}

TEST_F(MonitorSelectionTest, ShiftClickSelectsARangeThatCopiesAsLinesNewestFirst)
{
    startPanel();
    // Rows are newest first, so after these five sends row 0 is the Note Off, row 1 the pitch
    // bend, row 2 the SysEx, row 3 the Control Change and row 4 the Note On.
    send({0x90, 60, 100});
    send({0xB0, 7, 90});
    send({0xF0, 0x41, 0x10, 0xF7});
    send({0xE0, 0, 64});
    send({0x80, 60, 0});
    // Waits until the engine has recorded all five, so one poll brings every row in at once.
    awaitRecorded(5);
    poll();
    clickRow(3);
    // The Shift click extends from the clicked row 3 to row 1 and makes row 1 current.
    clickRow(1, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(currentRow(), 1);

    QTest::keyClick(&panel->table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), lines({1, 2, 3}));
    QApplication::clipboard()->setText("untouched");
    // The named copy command must give the same text as Ctrl+C on the table.
    actions.run("copy");
    EXPECT_EQ(QApplication::clipboard()->text(), lines({1, 2, 3})) << "the copy command too";

    // The menu of a row inside the selection keeps it; Copy hex copies every row's bytes.
    clickRow(2, {}, Qt::RightButton);
    auto *menu = panel->findChild<QMenu *>("monitor-row-menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3}));
    menu->findChild<QAction *>("menu-copy-hex")->trigger();
    // Newest first: row 1's pitch bend (0x40 is 64), then the SysEx, then the Control Change (0x5a
    // is 90).
    EXPECT_EQ(QApplication::clipboard()->text(), "e0 00 40\nf0 41 10 f7\nb0 07 5a");
    EXPECT_EQ(QApplication::clipboard()->text(), lines({1, 2, 3}, true));
    // A used menu stays a child of the panel; deleting it keeps the next findChild for the same
    // name from returning this one.
    delete menu;

    // Ctrl+click takes one row out; a menu outside the selection selects only its row.
    clickRow(2, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{1, 3}));
    // Row 4 lies outside the selection, so its menu replaces the selection with row 4 alone.
    clickRow(4, {}, Qt::RightButton);
    delete panel->findChild<QMenu *>("monitor-row-menu");
    EXPECT_EQ(selectedRows(), (QList<int>{4}));
}

TEST_F(MonitorSelectionTest, DoubleClickOpensTheDetailPane)
{
    startPanel();
    sendNotes(3);
    poll();
    MonitorDetailPane &detail = panel->detailPane();
    // A double click includes a first click; on the already selected row, that click must not
    // count as the second click that clears the selection and hides the pane.
    for (int round = 0; round < 2; ++round) {
        // Once on a row not selected, once on the selected row.
        QTest::mouseDClick(panel->table().viewport(), Qt::LeftButton, {}, rowCenter(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(selectedRows(), (QList<int>{1})) << "round " << round;
        EXPECT_TRUE(detail.isVisible()) << "round " << round;
    }
}

TEST_F(MonitorSelectionTest, EventsOfOneNumberKeepTheirOwnTimesSelectionAndSearchThroughASave)
{
    startPanel();
    openLog(twoTakes);
    ASSERT_EQ(model().rowCount(), 3);
    // File row order: the table shows each event's own time to the millisecond.
    const QStringList times{"18:31:05.500", "14:02:10.125", "14:02:09.875"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model().text(*model().eventAt(row), MonitorEventModel::time), times[row]) << "row " << row;

    clickRow(2);
    EXPECT_EQ(selectedRows(), (QList<int>{2})) << "one click, one event";
    // The detail pane shows the same time to the microsecond, followed by that event's take.
    EXPECT_TRUE(panel->detailPane().meta().startsWith("14:02:09.875000 · Take One")) << panel->detailPane().meta().toStdString();
    EXPECT_EQ(panel->detailPane().title(), "Note On  C4 (60) · vel 100");

    // The search matches one event only, so it works per event, not per shared sequence number.
    state().filterModel().setSearchQuery("take two");
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(model().text(*model().eventAt(0), MonitorEventModel::kind), "Control Change");
    // Restores all three rows before the save.
    state().filterModel().clearAllFilters();

    savePath = home.file("joined");
    actions.run("saveLog");
    // Saving finishes asynchronously; this waits up to two seconds for the status to report it.
    for (int i = 0; i < 200 && !panel->statusText().contains("Saved"); ++i)
        QTest::qWait(10);
    // Both files are parsed and compared event by event, so the save must keep order, sequence
    // numbers and each event's own time.
    const MidiLog original = MidiLog::fromJsonString(fileBytes(twoTakes).toStdString());
    const MidiLog saved = MidiLog::fromJsonString(fileBytes(home.file("joined.midilog")).toStdString());
    ASSERT_EQ(saved.events.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        ASSERT_TRUE(saved.events[i].time.has_value()) << i;
        EXPECT_EQ(saved.events[i].event.seq, original.events[i].event.seq) << i;
        EXPECT_EQ(saved.events[i].time->toIsoString(), original.events[i].time->toIsoString()) << i;
    }
    // Reopening the saved file must show the same times as the original.
    openLog(home.file("joined.midilog"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model().text(*model().eventAt(row), MonitorEventModel::time), times[row]) << "reopened, row " << row;
}

TEST_F(MonitorSelectionTest, OpeningAFileGoingBackToLiveAndClearDropTheSelection)
{
    startPanel();
    sendNotes(2);
    poll();
    // Another log that also holds #1637, an unrelated event.
    MidiLog other;
    LoggedEvent unrelated;
    unrelated.event.seq = 1637;
    unrelated.event.kind = "program_change";
    unrelated.event.raw = {0xC0, 5};
    other.events.append(unrelated);
    const QString otherPath = home.file("other.midilog");
    QFile file(otherPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(other.toJsonString()));
    file.close();

    struct Case {
        const char *action;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"opening another file", [&] { openLog(otherPath); }},
        {"going back to live", [&] { state().buffer().closeFile(); }},
        {"Clear", [&] { actions.run("clear"); }},
    };
    for (const Case &c : cases) {
        // Each round reopens the fixture and reselects row 2, because the previous action dropped
        // both; closing the file also needs a file to be open.
        openLog(twoTakes);
        clickRow(2);
        // Guards the premise that the selected event carries the shared number.
        ASSERT_EQ(state().selectedEvent()->seq, 1637);
        c.run();
        QCoreApplication::processEvents();
        // Each action must empty the selection, the selected event, the detail pane and the
        // highlighted rows.
        EXPECT_TRUE(state().selection().isEmpty()) << c.action;
        EXPECT_EQ(state().selectedEvent(), nullptr) << c.action;
        EXPECT_FALSE(panel->detailPane().isVisible()) << c.action;
        EXPECT_TRUE(selectedRows().isEmpty()) << c.action;
    }
}
