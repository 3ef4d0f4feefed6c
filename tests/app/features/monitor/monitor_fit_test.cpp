// What the table and its header fit to: long port names in the column
// filter's list, long sequence numbers in the # column, and the live keys on
// the section's own background; on a shown panel over the real engine.
#include "features/monitor/key_tile.h"
#include "features/monitor/live_keys.h"
#include "features/monitor/monitor_column_filter.h"
#include "features/monitor/monitor_header_row.h"
#include "features/monitor/monitor_live_section.h"
#include "features/monitor/monitor_row_delegate.h"
#include "features/monitor/monitor_table_view.h"
#include "monitor_fixture.h"
#include "theme/app_theme.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFontMetrics>
#include <QImage>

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
} // namespace

TEST_F(MonitorTest, ColumnFilterListIsAsWideAsItsLongestNameWithinTheWindow)
{
    const QString longName =
        QStringLiteral("USB MIDI Interface with a rather long product name from a maker that likes long names, port 4");
    struct Case {
        int panelWidth;
        bool fitsWhole;
    };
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
        QDir().mkpath(QStringLiteral(TONOSCOPE_SCREENS_DIR));
        EXPECT_TRUE(list->grab().save(QStringLiteral(TONOSCOPE_SCREENS_DIR "/monitor-source-list-%1.png").arg(c.panelWidth)));
        selector.hidePopup();
    }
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
