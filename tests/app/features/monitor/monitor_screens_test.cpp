// The panel with rows of every kind, rendered in both themes, in English
// and German, and narrow with large compact rows, into the build folder
// (screens/monitor-*.png) for review.
// Every header label must fit its column at the default widths.
#include "features/monitor/monitor_header_row.h"
#include "features/monitor/monitor_table_view.h"
#include "l10n/app_localizations.h"
#include "features/monitor/monitor_column_filter.h"
#include "monitor_fixture.h"
#include "theme/app_theme.h"
#include "theme/themed_label.h"

#include <QDir>

TEST_F(MonitorTest, EveryKindRendersInBothThemesAndLanguages)
{
    // One message of each kind plus a note at the top of the value ranges; the row count check
    // below expects one row for each.
    const QList<QList<int>> messages = {
        {0x90, 60, 100}, {0x81, 62, 0},  {0xB2, 7, 100},  {0xC3, 5},       {0xE4, 0, 64}, {0xA5, 60, 30},
        {0xD6, 40},      {0xF8},         {0xFA},          {0xFE},          {0xF2, 8, 0},  {0xF3, 2},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, {0x9F, 127, 127},
    };
    const QString folder = QStringLiteral(TONOSCOPE_SCREENS_DIR);
    QDir().mkpath(folder);
    struct Screen {
        const char *language;
        bool dark;
        int width;
        double fontSize;
        bool compact;
        const char *name;
    };
    // Four wide screens cover both themes in both languages; the last one is narrow, with double
    // font size and compact rows.
    const Screen screens[] = {
        {"en", false, 1100, 1.0, false, "light-en"}, {"en", true, 1100, 1.0, false, "dark-en"},
        {"de", false, 1100, 1.0, false, "light-de"}, {"de", true, 1100, 1.0, false, "dark-de"},
        {"de", true, 620, 2.0, true, "dark-de-narrow-large"},
    };
    for (const Screen &screen : screens) {
        (screen.dark ? AppTheme::dark() : AppTheme::light()).apply();
        // Each screen gets a fresh root, so the language scope and widgets of the previous screen
        // do not carry over.
        root = std::make_unique<QWidget>();
        setL10nScope(root.get(), QString::fromLatin1(screen.language));
        MonitorPrefs prefs;
        prefs.showHex = true;
        prefs.showDelta = true;
        prefs.fontSize = screen.fontSize;
        prefs.compact = screen.compact;
        // Preferences are stored before startPanel, so the panel starts with hex bytes and deltas
        // shown at this font size.
        awaitTask(preferences->setMonitor(prefs));
        startPanel(screen.width, 640, root.get());
        for (const QList<int> &bytes : messages)
            send(bytes);
        awaitRecorded(int(messages.size()));
        poll();
        ASSERT_EQ(model().rowCount(), messages.size());
        // Forces a repaint and then processes events, so the grab shows the current rows and
        // selection.
        panel->table().viewport()->update();
        // Select the SysEx row so the detail pane shows too.
        state().selection().select(model().eventAt(1));
        QCoreApplication::processEvents();

        // Each header cell is either a filter widget holding a label or a plain label. Its
        // visibility must follow the table column, and a visible label must show its whole text,
        // not a shortened one.
        for (int column = 0; column < MonitorEventModel::columnCount_; ++column) {
            QWidget *cell = panel->headerRow().cellWidget(column);
            auto *filter = qobject_cast<MonitorColumnFilter *>(cell);
            auto *label = filter ? &filter->label() : qobject_cast<ThemedLabel *>(cell);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(cell->isVisible(), !panel->table().isColumnHidden(column)) << screen.name << " " << column;
            if (label->isVisible()) {
                EXPECT_EQ(label->displayedText(), label->text()) << screen.name << " header cut: " << column;
            }
        }
        const QString file = folder + QStringLiteral("/monitor-%1.png").arg(QString::fromLatin1(screen.name));
        EXPECT_TRUE(root->grab().save(file)) << file.toStdString();
        // The same screen with the filter section open and some filters set.
        state().setFiltersExpanded(true);
        // Disabling channel 3 and clock events and searching for "c4" leave two rows on every
        // screen.
        state().filterModel().setChannelEnabled(3, false);
        state().filterModel().setTypeEnabled(EventType::clock, false);
        state().filterModel().setSearchQuery(QStringLiteral("c4"));
        // Lets the filtering and repaint settle before the rows are counted.
        QTest::qWait(50);
        EXPECT_EQ(model().rowCount(), 2) << screen.name;
        const QString filtered = folder + QStringLiteral("/monitor-%1-filters.png").arg(QString::fromLatin1(screen.name));
        EXPECT_TRUE(root->grab().save(filtered)) << filtered.toStdString();
        // The panel is released before the root widget it was shown in.
        panel.reset();
        root.reset();
    }
    AppTheme::light().apply();
}
