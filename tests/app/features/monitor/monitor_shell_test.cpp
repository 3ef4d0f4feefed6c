// Clear and Copy reach the Monitor panel from the shell's shortcuts and menu.
#include "features/monitor/monitor_panel.h"
#include "features/monitor/monitor_table_view.h"
#include "features/shell/shell.h"
#include "monitor_fixture.h"

#include <QApplication>
#include <QClipboard>

TEST_F(MonitorTest, ShortcutsAndMenuRunClearAndCopy)
{
    Shell shell(Shell::Services{client, windows, uiChannel, *preferences, nullptr, log, false, &dialogs});
    shell.resize(1000, 700);
    shell.show();
    auto *monitor = qobject_cast<MonitorPanel *>(shell.panelAt(1));
    ASSERT_NE(monitor, nullptr) << "the shell shows the real Monitor panel";
    send({0x90, 60, 100});
    MonitorEventModel &rows = monitor->model();
    for (int i = 0; i < 1000 && (rows.rowCount() == 0 || rows.eventAt(0)->source != loop.input.value); ++i)
        QTest::qWait(10);
    ASSERT_GT(rows.rowCount(), 0) << "the panel polls on its own";
    ASSERT_EQ(rows.eventAt(0)->source, loop.input.value);

    QTest::keyClick(&shell, Qt::Key_2, Qt::ControlModifier);
    MonitorTableView &table = monitor->table();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(rows.index(0, MonitorEventModel::kind)).center());
    ASSERT_TRUE(monitor->state().selectedSeq().has_value());
    QApplication::clipboard()->clear();
    QTest::keyClick(&shell, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("\tNote On\tC4 (60) · vel 100\t90 3c 64"))
        << QApplication::clipboard()->text().toStdString();

    QTest::keyClick(&shell, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(monitor->state().buffer().empty());
    EXPECT_EQ(rows.rowCount(), 0);

    // The host's File menu runs the same commands by name.
    send({0x90, 62, 100});
    for (int i = 0; i < 1000 && rows.rowCount() == 0; ++i)
        QTest::qWait(10);
    ASSERT_GT(rows.rowCount(), 0);
    awaitTask(shell._onNativeCall(MethodCall{"menuAction", QVariantMap{{"name", "clear"}}}));
    EXPECT_EQ(rows.rowCount(), 0);
}
