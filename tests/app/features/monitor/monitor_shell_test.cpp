// Clear and Copy reach the Monitor panel from the shell's shortcuts and menu.
#include "features/monitor/monitor_panel.h"
#include "features/monitor/monitor_table_view.h"
#include "features/shell/shell.h"
#include "monitor_fixture.h"

#include <QApplication>
#include <QClipboard>

TEST_F(MonitorTest, ShortcutsAndMenuRunClearAndCopy)
{
    // A real shell built on the fixture's services; panel 1 is the Monitor.
    Shell shell(Shell::Services{client, windows, uiChannel, *preferences, nullptr, log, false, &dialogs});
    shell.resize(1000, 700);
    shell.show();
    auto *monitor = qobject_cast<MonitorPanel *>(shell.panelAt(1));
    ASSERT_NE(monitor, nullptr) << "the shell shows the real Monitor panel";
    send({0x90, 60, 100});
    MonitorEventModel &rows = monitor->model();
    // No poll is called here; this waits up to ten seconds until row 0 is an event from the
    // fixture's loop input rather than just any row.
    for (int i = 0; i < 1000 && (rows.rowCount() == 0 || rows.eventAt(0)->source != loop.input.value); ++i)
        QTest::qWait(10);
    ASSERT_GT(rows.rowCount(), 0) << "the panel polls on its own";
    ASSERT_EQ(rows.eventAt(0)->source, loop.input.value);

    // Ctrl+2 shows panel 1 before the row click.
    QTest::keyClick(&shell, Qt::Key_2, Qt::ControlModifier);
    MonitorTableView &table = monitor->table();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(rows.index(0, MonitorEventModel::kind)).center());
    ASSERT_NE(monitor->state().selectedEvent(), nullptr);
    // Cleared first, so leftover clipboard text cannot satisfy the check below.
    QApplication::clipboard()->clear();
    // Sent to the shell, not the table, so the shell's shortcut has to reach the Monitor's copy.
    QTest::keyClick(&shell, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("\tNote On\tC4 (60) · vel 100\t90 3c 64"))
        << QApplication::clipboard()->text().toStdString();

    // Ctrl+K clears both the buffer and the model's rows.
    QTest::keyClick(&shell, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(monitor->state().buffer().empty());
    EXPECT_EQ(rows.rowCount(), 0);

    // The host's File menu runs the same commands by name.
    send({0x90, 62, 100});
    for (int i = 0; i < 1000 && rows.rowCount() == 0; ++i)
        QTest::qWait(10);
    ASSERT_GT(rows.rowCount(), 0);
    // The same clear arrives as a native method call naming the command.
    awaitTask(shell.handleNativeCall(MethodCall{"menuAction", QVariantMap{{"name", "clear"}}}));
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(MonitorTest, ShortcutsAndMenuRunSaveAndOpenFromAnyPanel)
{
    Shell shell(Shell::Services{client, windows, uiChannel, *preferences, nullptr, log, false, &dialogs});
    shell.resize(1000, 700);
    shell.show();
    auto *monitor = qobject_cast<MonitorPanel *>(shell.panelAt(1));
    ASSERT_NE(monitor, nullptr);
    send({0x90, 60, 100});
    for (int i = 0; i < 1000 && monitor->state().buffer().empty(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(monitor->state().buffer().empty());
    // Waits up to three seconds and returns the last status, so a failure prints what the panel
    // actually said.
    auto waitForStatus = [&](const QString &text) {
        for (int i = 0; i < 300 && monitor->statusText() != text; ++i)
            QTest::qWait(10);
        return monitor->statusText();
    };

    struct Case {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char *menuName;
        const char *file, *status;
    };
    const Case cases[] = {
        {Qt::ControlModifier, Qt::Key_S, "saveLog", "keys", "Saved: keys.midilog"},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S, "saveCsv", "keys", "Saved: keys.csv"},
    };
    for (const Case &c : cases) {
        // Each case starts from panel 0, so the command must switch to the Monitor by itself.
        QTest::keyClick(&shell, Qt::Key_1, Qt::ControlModifier);
        ASSERT_EQ(shell.selectedPanel(), 0);
        // The command adds the extension to this base name, giving keys.midilog or keys.csv.
        savePath = home.file(c.file);
        QTest::keyClick(&shell, c.key, c.modifiers);
        EXPECT_EQ(shell.selectedPanel(), 1) << c.menuName << ": the shell shows the monitor first";
        EXPECT_EQ(waitForStatus(c.status), c.status) << "keys: " << c.menuName;
        // Adding 7 skips the "Saved: " prefix, so "Saved: keys.csv" yields the file name
        // "keys.csv".
        EXPECT_TRUE(QFile::exists(home.file(c.status + 7)));

        QTest::keyClick(&shell, Qt::Key_1, Qt::ControlModifier);
        savePath = home.file(QStringLiteral("menu"));
        awaitTask(shell.handleNativeCall(MethodCall{"menuAction", QVariantMap{{"name", c.menuName}}}));
        // The menu run saves under the base name "menu", so its expected status swaps in that
        // name.
        const QString fromMenu = QString::fromLatin1(c.status).replace("keys", "menu");
        EXPECT_EQ(waitForStatus(fromMenu), fromMenu) << "menu: " << c.menuName;
        EXPECT_EQ(shell.selectedPanel(), 1);
    }

    openPath = home.file("keys.midilog");
    QTest::keyClick(&shell, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(&shell, Qt::Key_O, Qt::ControlModifier);
    // The saved log holds the one note sent above, hence "1 event".
    EXPECT_EQ(waitForStatus("File: keys.midilog · 1 event"), "File: keys.midilog · 1 event");
    EXPECT_EQ(shell.selectedPanel(), 1);
    // Goes back to live before opening the second file through the menu.
    monitor->state().buffer().closeFile();
    openPath = home.file("menu.midilog");
    awaitTask(shell.handleNativeCall(MethodCall{"menuAction", QVariantMap{{"name", "openLog"}}}));
    EXPECT_EQ(waitForStatus("File: menu.midilog · 1 event"), "File: menu.midilog · 1 event");
}
