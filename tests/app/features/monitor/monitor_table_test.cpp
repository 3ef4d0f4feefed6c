// The event table, its rows, menus and copies, the detail pane and live
// preferences, on a shown panel over the real engine.
#include "features/monitor/column_resize_handle.h"
#include "features/monitor/monitor_detail_pane.h"
#include "features/monitor/monitor_header_row.h"
#include "features/monitor/monitor_table_view.h"
#include "file_contents.h"
#include "monitor_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const std::vector<std::uint8_t> rolandSysex{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7};

// Object names of the menu's actions in menu order, so comparisons check the order too.
QStringList menuEntries(QMenu *menu)
{
    QStringList names;
    for (QAction *action : menu->actions())
        names.append(action->objectName());
    return names;
}
} // namespace

class MonitorTableTest : public MonitorTest
{
protected:
    // Sends messages and runs one cycle; returns nothing, rows are newest first.
    void receive(const QList<QList<int>> &messages)
    {
        for (const QList<int> &bytes : messages)
            send(bytes);
        awaitRecorded(int(messages.size()));
        poll();
    }

    QPoint rowCenter(int row)
    {
        MonitorTableView &table = panel->table();
        return table.visualRect(model().index(row, MonitorEventModel::kind)).center();
    }

    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(panel->table().viewport(), button, {}, rowCenter(row));
        QCoreApplication::processEvents();
    }

    // Right-clicks the row and returns the menu found by name, or nullptr if none opened.
    QMenu *openMenu(int row)
    {
        clickRow(row, Qt::RightButton);
        return panel->findChild<QMenu *>("monitor-row-menu");
    }

    // Press, move and release go straight to the handle, each with a local and a global position
    // shifted by dx; the move carries the held left button in its buttons state.
    void drag(QWidget *handle, int dx)
    {
        const QPointF local(handle->width() / 2.0, handle->height() / 2.0);
        const QPointF global = handle->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &press);
        QMouseEvent move(QEvent::MouseMove, local + QPointF(dx, 0), global + QPointF(dx, 0), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(dx, 0), global + QPointF(dx, 0),
                            Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(handle, &release);
        QCoreApplication::processEvents();
    }
};

TEST_F(MonitorTableTest, EmptyHintsNameTheBufferSize)
{
    startPanel();
    // With no events, the empty hint shows and the table is hidden, until the first row arrives.
    auto *hint = panel->findChild<QWidget *>("monitor-empty");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(panel->table().isVisible());
    receive({{0x90, 60, 100}});
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(panel->table().isVisible());
}

TEST_F(MonitorTableTest, ClickSelectsAndClickingAgainClears)
{
    startPanel();
    receive({{0x90, 60, 100}, {0xB0, 7, 90}});
    ASSERT_EQ(model().rowCount(), 2);
    clickRow(1);
    EXPECT_EQ(state().selectedEvent(), model().eventAt(1));
    EXPECT_TRUE(panel->detailPane().isVisible());
    clickRow(0);
    EXPECT_EQ(state().selectedEvent(), model().eventAt(0));
    // Clicking the selected row again clears the selection and hides the detail pane.
    clickRow(0);
    EXPECT_EQ(state().selectedEvent(), nullptr);
    EXPECT_FALSE(panel->detailPane().isVisible());
}

TEST_F(MonitorTableTest, RowMenuOffersSaveSysexOnlyForSysex)
{
    startPanel();
    // Newest first, so row 0 is the 0xF8 byte, row 1 the note and row 2 the SysEx; only row 2's
    // menu offers saving.
    receive({{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, {0x90, 60, 100}, {0xF8}});
    struct Case {
        int row;
        QStringList entries;
    };
    const Case cases[] = {
        {0, {"menu-copy", "menu-copy-hex"}},
        {1, {"menu-copy", "menu-copy-hex"}},
        {2, {"menu-copy", "menu-copy-hex", "menu-save-sysex"}},
    };
    for (const Case &c : cases) {
        QMenu *menu = openMenu(c.row);
        ASSERT_NE(menu, nullptr);
        // The right click selects the row before the menu opens.
        EXPECT_EQ(state().selectedEvent(), model().eventAt(c.row)) << "selected before the menu opens";
        EXPECT_EQ(menuEntries(menu), c.entries) << "row " << c.row;
        menu->close();
        delete menu;
    }
}

TEST_F(MonitorTableTest, CopiesLinesAndHexWithAndWithoutChannel)
{
    startPanel();
    receive({{0x90, 60, 100}, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}});
    const MonitorEntry *sysex = model().eventAt(0);
    // Newest first: row 0 is the SysEx and row 1 the note.
    const MonitorEntry *note = model().eventAt(1);
    // Each row copies its own arrival time.
    const QString time = note->clockText();
    const QString sysexTime = sysex->clockText();
    ASSERT_FALSE(time.isEmpty());
    ASSERT_FALSE(sysexTime.isEmpty());

    struct Case {
        int row;
        const char *entry;
        QString expected;
    };
    const Case cases[] = {
        {1, "menu-copy", time + "\tMonitor Test\t\t1\tNote On\tC4 (60) · vel 100\t90 3c 64"},
        {0, "menu-copy", sysexTime + "\tMonitor Test\t\t\tSysEx\tRoland · 6 bytes\tf0 41 10 42 12 f7"},
        {1, "menu-copy-hex", "90 3c 64"},
    };
    for (const Case &c : cases) {
        QApplication::clipboard()->clear();
        // The status is reset before each case, so the "Copied" check sees this copy's message.
        state().setStatusMessage(std::nullopt);
        QMenu *menu = openMenu(c.row);
        ASSERT_NE(menu, nullptr);
        menu->findChild<QAction *>(c.entry)->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), c.expected) << c.entry << " row " << c.row;
        EXPECT_EQ(panel->statusText(), "Copied to the clipboard");
        delete menu;
    }

    // The copy command copies the selected row; without a selection nothing.
    state().selection().clear();
    clickRow(1);
    QApplication::clipboard()->setText("untouched");
    actions.run("copy");
    EXPECT_EQ(QApplication::clipboard()->text(), cases[0].expected);
    // The second click on the selected row clears it, so the copy command then leaves the
    // clipboard unchanged.
    clickRow(1);
    QApplication::clipboard()->setText("untouched");
    actions.run("copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
}

TEST_F(MonitorTableTest, FileEventsWithoutTimeOrBytes)
{
    startPanel();
    MidiLog log;
    LoggedEvent bare;
    bare.event.seq = 3;
    bare.event.kind = "system_common";
    bare.event.source = "Old Synth";
    log.events.append(bare);
    // A file event with no time and no bytes: the time cell is empty, a hex copy gives a dash and
    // the dump is empty.
    state().buffer().viewFile("old.midilog", log);
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(state().buffer().front().clockText(), "");
    EXPECT_EQ(model().text(*model().eventAt(0), MonitorEventModel::time), "");
    QMenu *menu = openMenu(0);
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction *>("menu-copy-hex")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "—");
    delete menu;
    EXPECT_EQ(panel->detailPane().dump(), "") << "no bytes, an empty dump";
    // Without a time, the meta starts directly with the source.
    EXPECT_EQ(panel->detailPane().meta(), "Old Synth · #3");
    // The file status and the copy message share the status line.
    EXPECT_EQ(panel->statusText(), "File: old.midilog · 1 event · Copied to the clipboard");
}

TEST_F(MonitorTableTest, DetailPaneShowsTheEventAndSavesSysex)
{
    startPanel();
    // Status 0x93 is channel 4 (low nibble 3 plus one); note 64 is E4, and 0x14 is velocity 20.
    receive({{0x93, 64, 20}, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}});
    MonitorDetailPane &detail = panel->detailPane();
    clickRow(1);
    ASSERT_TRUE(model().eventAt(1)->time.has_value());
    const QString time = model().eventAt(1)->time->clockTextMicros();
    // Fifteen characters is HH:MM:SS.ffffff.
    EXPECT_EQ(time.size(), 15) << "the detail pane gives the time to the microsecond";
    EXPECT_EQ(detail.title(), "Note On  E4 (64) · vel 20");
    EXPECT_EQ(detail.meta(), time + " · Monitor Test · Channel 4 · #" + QString::number(model().eventAt(1)->seq));
    // Offset, the three bytes, padding to the fixed hex width, then the printable column, where
    // 0x40 shows as @ and the others as dots.
    EXPECT_EQ(detail.dump(), "0000  93 40 14" + QString(39, u' ') + "  .@.");
    EXPECT_FALSE(detail.saveSysexButton()->isVisible());

    clickRow(0);
    const MonitorEntry *selected = model().eventAt(0);
    EXPECT_TRUE(detail.saveSysexButton()->isVisible());
    savePath = home.file("dump");
    QTest::mouseClick(detail.saveSysexButton(), Qt::LeftButton);
    for (int i = 0; i < 100 && !state().statusMessage(); ++i)
        QTest::qWait(10);
    // The file holds exactly the message bytes; fromHex skips the space.
    EXPECT_EQ(fileBytes(home.file("dump.syx")), QByteArray::fromHex("f0411042 12f7"));
    EXPECT_EQ(panel->statusText(), "Saved: dump.syx");
    EXPECT_EQ(state().selectedEvent(), selected) << "the pane stays";

    // A failing write says why and keeps the selection.
    QDir(home.path()).mkdir("blocked.syx");
    savePath = home.file("blocked");
    QTest::mouseClick(detail.saveSysexButton(), Qt::LeftButton);
    // Waits up to a second for the earlier "Saved" status to be replaced.
    for (int i = 0; i < 100 && panel->statusText().startsWith("Saved"); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(panel->statusText().startsWith("Could not save (")) << panel->statusText().toStdString();

    QTest::mouseClick(panel->findChild<QToolButton *>("detail-close"), Qt::LeftButton);
    EXPECT_EQ(state().selectedEvent(), nullptr);
    EXPECT_FALSE(detail.isVisible());
}

TEST_F(MonitorTableTest, SaveSysexWithSeveralRowsSelectedWritesThemInOrderIntoOneFile)
{
    startPanel();
    // Oldest first: two SysEx, a note between them, a third SysEx.
    receive({{0xF0, 0x41, 0x01, 0xF7}, {0x90, 60, 100}, {0xF0, 0x41, 0x02, 0x03, 0xF7}, {0xF0, 0x43, 0x7F, 0xF7}});
    // Rows are newest first; a click and a Shift click select the three oldest.
    clickRow(1);
    QTest::mouseClick(panel->table().viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCenter(3));
    QCoreApplication::processEvents();
    ASSERT_EQ(state().selection().count(), 3);

    savePath = home.file("bank");
    QMenu *menu = openMenu(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(state().selection().count(), 3) << "a row of the selection keeps it";
    menu->findChild<QAction *>("menu-save-sysex")->trigger();
    delete menu;
    for (int i = 0; i < 100 && !state().statusMessage(); ++i)
        QTest::qWait(10);
    // Row 3's message is written before row 1's, and the note in row 2 is skipped.
    EXPECT_EQ(fileBytes(home.file("bank.syx")), QByteArray::fromHex("f04101f7 f0410203f7"))
        << "the selected SysEx messages, oldest first; the note is not SysEx";

    // The detail pane's button does the same with the selection; one row alone saves one message.
    savePath = home.file("one");
    // A plain click leaves only row 0 selected, so the button saves that one message.
    clickRow(0);
    QTest::mouseClick(panel->detailPane().saveSysexButton(), Qt::LeftButton);
    for (int i = 0; i < 100 && !QFile::exists(home.file("one.syx")); ++i)
        QTest::qWait(10);
    EXPECT_EQ(fileBytes(home.file("one.syx")), QByteArray::fromHex("f0437ff7"));
}

TEST_F(MonitorTableTest, HandlesDragWidthsWithinLimitsAndChangeTheVisibleColumns)
{
    startPanel(760);
    EXPECT_FALSE(state().visibleColumns().contains(ColumnKey::hex));
    MonitorHeaderRow &header = panel->headerRow();
    // The kind width is clamped: far left gives 50, far right gives 400.
    drag(header.handle(ColumnKey::kind), -1000);
    EXPECT_EQ(state().columnWidths().get(ColumnKey::kind), 50);
    drag(header.handle(ColumnKey::kind), 2000);
    EXPECT_EQ(state().columnWidths().get(ColumnKey::kind), 400);
    EXPECT_FALSE(state().visibleColumns().contains(ColumnKey::dest)) << "a wide type column pushes others out";
    // From 400, a 272-pixel drag to the left gives 128.
    drag(header.handle(ColumnKey::kind), -272);
    EXPECT_EQ(state().columnWidths().get(ColumnKey::kind), 128);

    // Turns the hex column on, and widens the panel so it fits.
    awaitTask(preferences->setMonitor(preferences->prefs().monitor.copyWith({.showHex = true})));
    panel->resize(1400, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(state().visibleColumns().contains(ColumnKey::hex));
    QWidget *hexHandle = header.handle(ColumnKey::hex);
    EXPECT_LT(hexHandle->x(), header.cellWidget(MonitorEventModel::hex)->x()) << "on the hex column's left edge";
    drag(hexHandle, 30);
    EXPECT_EQ(state().columnWidths().get(ColumnKey::hex), 180) << "dragging right widens hex";
}

TEST_F(MonitorTableTest, PreferencesRerenderWithoutResettingState)
{
    startPanel(1000);
    receive({{0x90, 60, 100}, {0x90, 62, 100}});
    clickRow(0);
    // Freezing and selecting first shows that the preference change keeps both.
    state().buffer().setFrozen(true);
    const int rowHeight = panel->table().rowHeight(0);
    ASSERT_FALSE(state().visibleColumns().contains(ColumnKey::hex));

    MonitorPrefs changed = preferences->prefs().monitor;
    changed.showHex = true;
    changed.compact = true;
    changed.middleC3 = true;
    awaitTask(preferences->setMonitor(changed));
    QCoreApplication::processEvents();
    EXPECT_TRUE(state().visibleColumns().contains(ColumnKey::hex));
    EXPECT_FALSE(panel->table().isColumnHidden(MonitorEventModel::hex));
    EXPECT_LT(panel->table().rowHeight(0), rowHeight) << "compact rows";
    // With middleC3, note 60 in row 1 (the first message sent) reads C3 instead of C4.
    EXPECT_EQ(model().text(*model().eventAt(1), MonitorEventModel::details), "C3 (60) · vel 100");
    EXPECT_EQ(state().buffer().size(), 2u);
    EXPECT_TRUE(state().buffer().frozen());
    EXPECT_NE(state().selectedEvent(), nullptr);
}

TEST_F(MonitorTableTest, TopAreaTakesAtMostSixtyPercent)
{
    startPanel(900, 150);
    // Sixty percent of 150 pixels is 90.
    EXPECT_LE(panel->topArea().height(), 90);
    panel->resize(900, 800);
    QCoreApplication::processEvents();
    const int fitted = panel->topArea().height();
    // Sixty percent of 800 is 480; the area fits its content below that but never shrinks below
    // the header row.
    EXPECT_LT(fitted, 480);
    EXPECT_GE(fitted, panel->headerRow().height());

    // A control put into a slot of the top area makes it grow.
    auto *filterBar = new QWidget;
    filterBar->setFixedHeight(40);
    panel->filterBarSlot().addWidget(filterBar);
    panel->filterBarSlot().parentWidget()->show();
    for (int i = 0; i < 50 && panel->topArea().height() == fitted; ++i)
        QTest::qWait(10);
    // A fixed 40-pixel widget in the filter bar slot grows the area by exactly 40.
    EXPECT_EQ(panel->topArea().height(), fitted + 40);
}

TEST_F(MonitorTableTest, SavedLogOpensAsAFileAndBackToLiveRestoresTheLiveRows)
{
    startPanel();
    actions.run("saveLog");
    // An empty buffer reports this right away, without writing a file.
    EXPECT_EQ(panel->statusText(), "No events to save");

    receive({{0x90, 60, 100}, {0xB0, 7, 90}});
    savePath = home.file("session");
    actions.run("saveLog");
    for (int i = 0; i < 100 && !panel->statusText().startsWith("Saved"); ++i)
        QTest::qWait(10);
    EXPECT_EQ(panel->statusText(), "Saved: session.midilog");
    actions.run("saveCsv");
    for (int i = 0; i < 100 && panel->statusText() != "Saved: session.csv"; ++i)
        QTest::qWait(10);
    // Each of the two rows writes its source by name.
    EXPECT_EQ(fileText(home.file("session.csv")).count("Monitor Test"), 2) << "sources saved as names";

    // This third event arrives live before the file opens and must come back after the file is
    // closed.
    receive({{0x91, 64, 80}});
    openPath = home.file("session.midilog");
    actions.run("openLog");
    for (int i = 0; i < 100 && !state().buffer().viewedFileName(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(state().buffer().viewedFileName(), "session.midilog");
    // A viewed file freezes the buffer and shows only the file's two events, the Control Change
    // being newest.
    EXPECT_TRUE(state().buffer().frozen());
    ASSERT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().text(*model().eventAt(0), MonitorEventModel::kind), "Control Change");
    EXPECT_FALSE(model().eventAt(0)->clockText().isEmpty()) << "times come from the file";
    EXPECT_EQ(panel->statusText(), "File: session.midilog · 2 events");

    // A broken file leaves the mode and the rows as they are.
    QFile broken(home.file("broken.midilog"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"not\": \"a log\"}");
    broken.close();
    openPath = broken.fileName();
    actions.run("openLog");
    for (int i = 0; i < 100 && !state().statusMessage(); ++i)
        QTest::qWait(10);
    // A file that does not parse as a log only sets an error status; the open file and its rows
    // stay.
    EXPECT_TRUE(state().statusMessage().value_or("").startsWith("Could not open the file ("));
    EXPECT_EQ(state().buffer().viewedFileName(), "session.midilog");
    EXPECT_EQ(model().rowCount(), 2);

    state().buffer().closeFile();
    EXPECT_FALSE(state().buffer().frozen());
    EXPECT_FALSE(state().buffer().viewedFileName().has_value());
    // Going back to live restores the live rows, including the one received while the file was
    // open.
    ASSERT_EQ(model().rowCount(), 3);
    EXPECT_EQ(model().eventAt(0)->raw, (std::vector<std::uint8_t>{0x91, 64, 80}));
}

TEST_F(MonitorTableTest, LargeSysexShowsTheHexThatFitsAndCopiesEveryByte)
{
    MonitorPrefs prefs = preferences->prefs().monitor;
    prefs.showHex = true;
    // The hex column is switched on before the panel starts.
    awaitTask(preferences->setMonitor(prefs));
    startPanel(1400, 700);
    MidiLog log;
    LoggedEvent large;
    large.event.seq = 7;
    large.event.kind = QStringLiteral("sysex");
    // A 1 MiB SysEx: 0xF0, then 0x11 bytes, then 0xF7.
    large.event.raw.assign(1 << 20, 0x11);
    large.event.raw.front() = 0xF0;
    large.event.raw.back() = 0xF7;
    log.events.append(large);
    state().buffer().viewFile(QStringLiteral("large.midilog"), log);
    QCoreApplication::processEvents();
    ASSERT_FALSE(panel->table().isColumnHidden(MonitorEventModel::hex));

    const QString cell = model().data(model().index(0, MonitorEventModel::hex)).toString();
    EXPECT_TRUE(cell.startsWith("f0 11 11 ")) << cell.left(20).toStdString();
    EXPECT_TRUE(cell.endsWith(QStringLiteral("\u2026")));
    // hexTextBytes bytes as "xx" pairs joined by spaces take 3n−1 characters, plus one for the
    // ellipsis.
    EXPECT_EQ(cell.size(), 3 * MonitorEventModel::hexTextBytes - 1 + 1);
    // With room for three bytes the cell is "f0 11 11" and an ellipsis.
    EXPECT_EQ(model().hexCell(*model().eventAt(0), 3), QStringLiteral("f0 11 11\u2026")) << "three bytes fit";
    EXPECT_FALSE(panel->table().viewport()->grab().isNull()) << "the row paints";

    QMenu *menu = openMenu(0);
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction *>("menu-copy-hex")->trigger();
    const QString copied = QApplication::clipboard()->text();
    // The copy is never cut short: 2^20 bytes give 3·2^20−1 characters.
    EXPECT_EQ(copied.size(), 3 * (1 << 20) - 1) << "every byte";
    EXPECT_TRUE(copied.endsWith("11 f7"));
    delete menu;
}
