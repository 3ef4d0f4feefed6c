// What the table and its header fit to: long port names in the column
// filter's list, long sequence numbers in the # column, and the live keys on
// the section's own background; on a shown panel over the real engine.
#include "core/midi/midi_kind.h"
#include "features/monitor/key_tile.h"
#include "features/monitor/live_keys.h"
#include "features/monitor/monitor_column_filter.h"
#include "features/monitor/monitor_header_row.h"
#include "features/monitor/monitor_live_section.h"
#include "features/monitor/monitor_row_delegate.h"
#include "features/monitor/monitor_table_view.h"
#include "monitor_fixture.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>

namespace {
// A log whose events come from these sources with these sequence numbers.
MidiLog logOf(const QList<std::pair<std::int64_t, QString>> &events)
{
    MidiLog log;
    for (const auto &[seq, source] : events) {
        LoggedEvent logged;
        logged.event.seq = seq;
        logged.event.kind = QStringLiteral("note_on");
        logged.event.channel = 0;
        logged.event.raw = {0x90, 60, 100};
        logged.event.source = source;
        log.events.append(logged);
    }
    return log;
}

// One event of every kind whose label is long, and a short one.
MidiLog everyLongLabel()
{
    MidiLog log;
    std::int64_t seq = 1;
    for (const std::vector<std::uint8_t> &raw : std::vector<std::vector<std::uint8_t>>{
             {0xA0, 60, 10}, {0xD0, 90}, {0xC0, 5}, {0xB0, 7, 1}, {0xF1, 0x10}, {0xFE}, {0xF2, 5, 0}, {0x90, 60, 1}}) {
        LoggedEvent logged;
        logged.event.seq = seq++;
        logged.event.kind = QString::fromLatin1(kindOfMessage(raw).kind);
        logged.event.raw = raw;
        logged.event.source = QStringLiteral("Keys");
        log.events.append(logged);
    }
    return log;
}
} // namespace

TEST_F(MonitorTest, ColumnFilterListIsAsWideAsItsLongestNameWithinTheWindow)
{
    const QString longName =
        QStringLiteral("USB MIDI Interface with a rather long product name from a maker that likes long names, port 4");
    struct Case {
        int panelWidth;
        bool fitsWhole;
    };
    // Drawn by the application's style, as the program draws it.
    AppTheme::light().apply();
    for (const Case c : {Case{1200, true}, Case{560, false}}) {
        startPanel(c.panelWidth, 600);
        state().buffer().viewFile(QStringLiteral("ports.midilog"), logOf({{2, longName}, {1, QStringLiteral("Keys")}}));
        QCoreApplication::processEvents();
        auto *filter = qobject_cast<MonitorColumnFilter *>(panel->headerRow().cellWidget(MonitorEventModel::source));
        ASSERT_NE(filter, nullptr);
        MonitorFilterCombo &selector = filter->selector();
        selector.showPopup();
        QCoreApplication::processEvents();
        QWidget *list = selector.view()->window();
        const int nameWidth = QFontMetrics(selector.view()->font()).horizontalAdvance(longName);
        EXPECT_LT(selector.width(), nameWidth) << "the column itself is narrower than the name";
        if (c.fitsWhole) {
            EXPECT_GE(selector.view()->viewport()->width(), selector.view()->sizeHintForColumn(0))
                << "the longest entry whole, as the list draws it";
            EXPECT_GE(selector.view()->viewport()->width(), nameWidth) << c.panelWidth;
        }
        EXPECT_LE(list->width(), panel->window()->width()) << c.panelWidth;
        EXPECT_GT(list->width(), selector.width()) << c.panelWidth;
        // Drawn like every drop-down list: rows as tall as menu items, and a
        // frame whose corners are its own colour, with no marks beside them.
        EXPECT_GE(selector.view()->visualRect(selector.model()->index(0, 0)).height(), AppTheme::current().px(30));
        const QImage picture = list->grab().toImage();
        for (const QPoint corner : {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
                                    QPoint(picture.width() - 1, picture.height() - 1)}) {
            const QPoint along(picture.width() / 2, corner.y()); // the middle of the same edge
            EXPECT_EQ(picture.pixelColor(corner), picture.pixelColor(along)) << corner.x() << "," << corner.y();
        }
        QDir().mkpath(QStringLiteral(TONOSCOPE_SCREENS_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral(TONOSCOPE_SCREENS_DIR "/monitor-source-list-%1.png").arg(c.panelWidth)));
        selector.hidePopup();
    }
}

TEST_F(MonitorTest, TypeColumnShowsEveryLabelWholeWhileTheDetailsHaveRoom)
{
    // The panel of a 1280-pixel window, and narrow ones where the details keep only their reserve.
    struct Case {
        const char *language;
        int panelWidth;
        double fontSize;
    };
    for (const Case c : {Case{"en", 1183, 1.0}, Case{"de", 1183, 1.0}, Case{"ja", 1183, 1.0}, Case{"en", 1183, 2.0},
                         Case{"de", 700, 1.0}, Case{"en", 560, 1.0}}) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.panelWidth) + " at " +
                     std::to_string(c.fontSize));
        MonitorPrefs prefs = preferences->prefs().monitor;
        prefs.fontSize = c.fontSize;
        awaitTask(preferences->setMonitor(prefs));
        root = std::make_unique<QWidget>();
        setL10nScope(root.get(), QString::fromLatin1(c.language));
        startPanel(c.panelWidth, 600, root.get());
        state().buffer().viewFile(QStringLiteral("kinds.midilog"), everyLongLabel());
        QCoreApplication::processEvents();
        const MonitorTableView &table = panel->table();
        const MonitorRowDelegate &rows = table.rowDelegate();
        // The type style: 13 points at the text scale, weight 600.
        const QFontMetrics type(AppTheme::current().font(13 * textScale(c.fontSize), fontWeightSemibold));
        bool whole = true;
        for (int row = 0; row < model().rowCount(); ++row) {
            const QString label = model().text(*model().eventAt(row), MonitorEventModel::kind);
            const QRect text = rows.typeTextRect(table.visualRect(model().index(row, MonitorEventModel::kind)));
            if (type.elidedText(label, Qt::ElideRight, text.width()) != label)
                whole = false;
        }
        const QRect details = table.visualRect(model().index(0, MonitorEventModel::details));
        if (!whole) {
            // Cut only where the details are down to their reserve.
            EXPECT_LE(AppTheme::current().logical(details.width()), detailsReserve + rowMarginRight + 1);
        }
        if (c.panelWidth >= 1183 && c.fontSize == 1.0) {
            EXPECT_TRUE(whole) << "every label whole at 1280 pixels";
        }
        // The header's Type cell lines up with the rows' type column.
        const QWidget *header = panel->headerRow().cellWidget(MonitorEventModel::kind);
        ASSERT_NE(header, nullptr);
        const QRect typeCell = table.visualRect(model().index(0, MonitorEventModel::kind));
        EXPECT_NEAR(header->mapTo(panel.get(), QPoint(header->width(), 0)).x(),
                    table.viewport()->mapTo(panel.get(), typeCell.topRight()).x(), AppTheme::current().px(8));
        QDir().mkpath(QStringLiteral(TONOSCOPE_SCREENS_DIR));
        EXPECT_TRUE(root->grab().save(QStringLiteral(TONOSCOPE_SCREENS_DIR "/monitor-type-column-%1-%2-%3.png")
                                          .arg(QString::fromLatin1(c.language))
                                          .arg(c.panelWidth)
                                          .arg(c.fontSize)));
        panel.reset();
    }
    MonitorPrefs prefs = preferences->prefs().monitor;
    prefs.fontSize = 1.0;
    awaitTask(preferences->setMonitor(prefs));

    // A width the user chose is kept, however short it cuts the labels.
    startPanel(1183, 600);
    state().buffer().viewFile(QStringLiteral("kinds.midilog"), everyLongLabel());
    state().resizeColumn(ColumnKey::kind, -40);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->table().columnWidth(MonitorEventModel::kind),
              AppTheme::current().px(128 - 40 + cellGap));
}

TEST_F(MonitorTest, SearchHintFitsItsFieldInEveryLanguage)
{
    // The panels of a 1280- and a 700-pixel window at scale 1, and of the
    // least window at 2.0.
    struct Size {
        int panelWidth;
        double scale;
    };
    for (const QString &language : supportedLanguageCodes()) {
        for (const Size size : {Size{1183, 1.0}, Size{603, 1.0}, Size{1086, 2.0}}) {
            SCOPED_TRACE(language.toStdString() + " " + std::to_string(size.panelWidth) + " at " +
                         std::to_string(size.scale));
            AppTheme::light().withScale(size.scale).apply();
            root = std::make_unique<QWidget>();
            setL10nScope(root.get(), language);
            startPanel(size.panelWidth, 600, root.get());
            auto *field = panel->findChild<QLineEdit *>(QStringLiteral("monitor-search"));
            ASSERT_NE(field, nullptr);
            const QString hint = field->placeholderText();
            EXPECT_TRUE(field->toolTip().startsWith(hint + u'\n')) << "the tooltip holds the whole hint";
            // Typed as text, the hint fits when the field need not scroll
            // to show its end: its first character stays where text starts.
            // (The clear button then takes room the hint itself keeps.)
            field->setText(hint);
            field->setCursorPosition(0);
            field->repaint();
            const int middle = field->height() / 2;
            int second = 0; // where the second character begins
            while (second < field->width() && field->cursorPositionAt(QPoint(second, middle)) < 1)
                ++second;
            field->setCursorPosition(int(hint.size()));
            field->repaint(); // the field scrolls as it paints
            EXPECT_LE(field->cursorPositionAt(QPoint(second, middle)), 1)
                << "the hint " << hint.toStdString() << " is cut in a field " << field->width() << " wide";
            panel.reset();
        }
    }
    AppTheme::light().apply();
}

TEST_F(MonitorTest, SeqColumnFitsTheWidestNumberShown)
{
    startPanel(1100, 600);
    const QFont mono = panel->table().rowDelegate().monoFont();
    const int defaultWidth = panel->table().columnWidth(MonitorEventModel::seq);
    for (const std::int64_t seq : {std::int64_t(999), std::int64_t(1000000), std::int64_t(123456789012)}) {
        state().buffer().viewFile(QStringLiteral("numbers.midilog"), logOf({{seq, QStringLiteral("Keys")}}));
        QCoreApplication::processEvents();
        ASSERT_EQ(model().rowCount(), 1);
        const QString text = model().text(*model().eventAt(0), MonitorEventModel::seq);
        const int needed = QFontMetrics(mono).horizontalAdvance(text);
        const int shown = panel->table().columnWidth(MonitorEventModel::seq);
        EXPECT_GE(shown, needed) << text.toStdString() << " fits whole";
        if (seq < 100000) {
            EXPECT_EQ(shown, defaultWidth) << "short numbers keep the usual width";
        }
    }
    QDir().mkpath(QStringLiteral(TONOSCOPE_SCREENS_DIR));
    EXPECT_TRUE(panel->grab().save(QStringLiteral(TONOSCOPE_SCREENS_DIR "/monitor-long-numbers.png")));
    // Live events with long numbers widen it as they arrive; the header follows the rows.
    state().buffer().closeFile();
    state().clearAll();
    state().buffer().prependLive({RecordedEvent{.seq = 98765432109, .kind = QStringLiteral("clock"), .raw = {0xF8}}});
    QCoreApplication::processEvents();
    EXPECT_GE(panel->table().columnWidth(MonitorEventModel::seq),
              QFontMetrics(mono).horizontalAdvance(QStringLiteral("98765432109")));
}

TEST_F(MonitorTest, TheLiveSectionShowsThroughBehindTheKeyTiles)
{
    awaitTask(client.panic());
    for (const bool dark : {false, true}) {
        (dark ? AppTheme::dark() : AppTheme::light()).apply();
        startPanel(1100, 640);
        send({0x90, 60, 100});
        awaitRecorded(1);
        poll();
        QTest::qWait(KeyTile::animationMs + 60);
        MonitorLiveSection &section = panel->liveSection();
        const QList<KeyTile *> tiles = section.keys().tiles();
        ASSERT_EQ(tiles.size(), 1);
        // Beside the only tile, inside the keys' row.
        const QPoint beside = tiles.front()->mapTo(&section, QPoint(tiles.front()->width() + 12, tiles.front()->height() / 2));
        ASSERT_TRUE(QRect(section.keys().mapTo(&section, QPoint()), section.keys().size()).contains(beside))
            << "a point of the keys' row";
        const QImage picture = section.grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        const QColor band = AppTheme::current().palette().surfaceHover;
        EXPECT_EQ(picture.pixelColor(beside * scale).name(), band.name()) << (dark ? "dark" : "light");
        EXPECT_EQ(picture.pixelColor(QPoint(2, 2) * scale).name(), band.name()) << "the section's own corner";
        send({0x80, 60, 0});
        awaitRecorded(1);
        poll();
        panel.reset();
    }
    AppTheme::light().apply();
}
