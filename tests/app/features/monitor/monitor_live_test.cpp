// The live section: sounding notes, controller meters and counts by kind,
// fed by the real engine through loopback ports and polled by the panel.
#include "core/midi/midi_display.h"
#include "features/monitor/event_labels.h"
#include "features/monitor/cc_meters.h"
#include "features/monitor/key_tile.h"
#include "features/monitor/kind_histogram.h"
#include "features/monitor/live_keys.h"
#include "features/monitor/monitor_filter_bar.h"
#include "features/monitor/monitor_live_section.h"
#include "features/monitor/monitor_toolbar.h"
#include "theme/header_action.h"
#include "l10n/app_localizations.h"
#include "monitor_fixture.h"
#include "theme/app_theme.h"
#include "theme/event_colors.h"
#include "theme/themed_label.h"

#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QScrollArea>
#include <QToolTip>

namespace {
class MonitorLiveTest : public MonitorTest
{
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // Notes left sounding by earlier tests would show as tiles.
        awaitTask(client.panic());
    }

    MonitorLiveSection &section() { return panel->liveSection(); }
    LiveKeys &keys() { return section().keys(); }
    CcMeters &meters() { return section().meters(); }
    KindHistogram &histogram() { return section().histogram(); }

    void sendAndPoll(const QList<QList<int>> &messages)
    {
        for (const QList<int> &bytes : messages)
            send(bytes);
        awaitRecorded(int(messages.size()));
        poll();
    }

    struct Tile {
        int channel, note;
        const char *name, *nameC3;
    };
    void expectTiles(const QList<Tile> &expected, const char *when)
    {
        const QList<KeyTile *> tiles = keys().tiles();
        ASSERT_EQ(tiles.size(), expected.size()) << when;
        for (int i = 0; i < tiles.size(); ++i) {
            const Tile &want = expected[i];
            EXPECT_EQ(tiles[i]->note(), (ActiveNote{want.channel, want.note})) << when << " tile " << i;
            EXPECT_EQ(tiles[i]->label(),
                      QString::fromLatin1(state().prefs().middleC3 ? want.nameC3 : want.name))
                << when << " tile " << i;
            EXPECT_EQ(tiles[i]->borderColor(), EventColors::channel(want.channel + 1)) << when << " tile " << i;
            EXPECT_EQ(tiles[i]->toolTip(), QStringLiteral("ch%1").arg(want.channel + 1)) << when;
            EXPECT_TRUE(tiles[i]->isVisible()) << when << " tile " << i;
        }
        for (int i = 1; i < tiles.size(); ++i)
            EXPECT_LT(tiles[i - 1]->x(), tiles[i]->x()) << when << ": shown left to right in order";
        EXPECT_EQ(keys().emptyText().isVisible(), expected.isEmpty()) << when;
    }

    // The colour painted at a point of a widget, as the user sees it.
    static QColor pixel(QWidget &widget, QPointF at)
    {
        const QImage image = widget.grab().toImage();
        return image.pixelColor(at.toPoint());
    }
};

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

TEST_F(MonitorLiveTest, KeyTilesFollowTheSoundingNotesSortedByChannelThenNote)
{
    startPanel();
    poll();
    expectTiles({}, "at start");
    EXPECT_EQ(keys().emptyText().text(), l10n(panel.get()).monitorNoActiveNotes());

    // Middle C on channels 2 and 1, E4 on channel 3, C3 and C#4 on channel 1,
    // sent out of order.
    sendAndPoll({{0x91, 60, 90}, {0x92, 64, 90}, {0x90, 60, 90}, {0x90, 48, 90}, {0x90, 61, 90}});
    const QList<Tile> held = {
        {0, 48, "C3", "C2"}, {0, 60, "C4", "C3"}, {0, 61, "C#4", "C#3"}, {1, 60, "C4", "C3"}, {2, 64, "E4", "E3"}};
    expectTiles(held, "five notes held");

    // Note names follow the middle C preference without new tiles.
    const QList<KeyTile *> before = keys().tiles();
    MonitorPrefs prefs = state().prefs();
    prefs.middleC3 = true;
    awaitTask(preferences->setMonitor(prefs));
    QCoreApplication::processEvents();
    expectTiles(held, "middle C as C3");
    EXPECT_EQ(keys().tiles(), before) << "held notes keep their tiles";

    // Frozen, the table stands still but the keys go on.
    state().buffer().setFrozen(true);
    const std::size_t rows = state().buffer().size();
    sendAndPoll({{0x80, 61, 0}, {0x91, 60, 0}});
    EXPECT_EQ(state().buffer().size(), rows);
    expectTiles({{0, 48, "C3", "C2"}, {0, 60, "C4", "C3"}, {2, 64, "E4", "E3"}}, "two released while frozen");

    sendAndPoll({{0x80, 48, 0}, {0x80, 60, 0}, {0x82, 64, 0}});
    expectTiles({}, "all released");
}

TEST_F(MonitorLiveTest, PanicWithNoOutputLeavesTheHeldNotesShown)
{
    startPanel();
    sendAndPoll({{0x90, 60, 100}, {0x91, 64, 90}});
    const QList<Tile> held = {{0, 60, "C4", "C3"}, {1, 64, "E4", "E3"}};
    expectTiles(held, "two notes held");

    // Nothing is connected to send Note Off to: nothing ends.
    awaitTask(client.disconnectOutput(loop.output));
    QTest::mouseClick(&panel->toolbar().panicButton(), Qt::LeftButton);
    for (int i = 0; i < 100 && !state().statusMessage(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(panel->statusText(), "Panic sent: 0 messages");
    poll();
    expectTiles(held, "after a panic that sent nothing");
    EXPECT_FALSE(keys().emptyText().isVisible());

    // Connected again, the same panic ends them.
    awaitTask(client.connectOutput(loop.output));
    state().setStatusMessage(std::nullopt);
    QTest::mouseClick(&panel->toolbar().panicButton(), Qt::LeftButton);
    for (int i = 0; i < 100 && !state().statusMessage(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(panel->statusText(), "Panic sent: 2 messages");
    poll();
    expectTiles({}, "after a panic that reached an output");
}

TEST_F(MonitorLiveTest, KeyTileSurfacesTellBlackKeysInTheDarkThemeOnly)
{
    const struct {
        bool dark;
        bool differ;
    } themes[] = {{false, false}, {true, true}};
    for (const auto &theme : themes) {
        (theme.dark ? AppTheme::dark() : AppTheme::light()).apply();
        KeyTile white({0, 60}, false), black({0, 61}, false);
        white.show();
        black.show();
        QTest::qWait(KeyTile::animationMs + 60);
        EXPECT_EQ(white.surfaceColor() != black.surfaceColor(), theme.differ) << "dark " << theme.dark;
        if (!theme.dark) {
            EXPECT_EQ(white.surfaceColor(), QColor(Qt::white));
        }
        // What is painted: the tile's middle, beside its name, and its border.
        const AppTheme &current = AppTheme::current();
        const QPointF inside(current.dp(KeyTile::sideSpace + KeyTile::borderWidth + 1), white.height() / 2.0);
        EXPECT_TRUE(near(pixel(white, inside), white.surfaceColor(), 6))
            << "dark " << theme.dark << " " << pixel(white, inside).name().toStdString();
        EXPECT_TRUE(near(pixel(black, inside), black.surfaceColor(), 6))
            << "dark " << theme.dark << " " << pixel(black, inside).name().toStdString();
        const QPointF edge(white.width() / 2.0, current.dp(KeyTile::sideSpace + 0.25));
        EXPECT_TRUE(near(pixel(white, edge), EventColors::channel(1), 40))
            << "dark " << theme.dark << " " << pixel(white, edge).name().toStdString();
    }
    AppTheme::light().apply();
}

TEST_F(MonitorLiveTest, MetersShowTheLastControllerValuesAndDashesAfterClear)
{
    startPanel();
    poll();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(meters().valueText(i), QStringLiteral("\u2014"));
        EXPECT_EQ(meters().meterGeometry(i).fill.width(), 0.0);
    }

    // Volume from two channels (the last wins), Mod at full, Pan at zero;
    // controller 74 has no meter.
    sendAndPoll({{0xB4, 7, 30}, {0xB0, 7, 100}, {0xB0, 1, 127}, {0xB9, 10, 0}, {0xB0, 74, 50}});
    const struct {
        const char *label;
        std::optional<int> value;
    } expected[] = {{"Mod", 127}, {"Vol", 100}, {"Pan", 0}, {"Expr", std::nullopt}};
    const QColor ccColor = EventColors::of(QStringLiteral("control_change"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(CcMeters::meters[std::size_t(i)].label, expected[i].label);
        EXPECT_EQ(meters().value(i), expected[i].value) << expected[i].label;
        const CcMeters::Geometry g = meters().meterGeometry(i);
        const double share = expected[i].value ? *expected[i].value / 127.0 : 0.0;
        EXPECT_NEAR(g.fill.width(), g.track.width() * share, 0.01) << expected[i].label;
        EXPECT_EQ(meters().valueText(i),
                  expected[i].value ? QString::number(*expected[i].value) : QStringLiteral("\u2014"));
        EXPECT_GT(g.track.width(), 20.0) << "the bar has room";
        EXPECT_LE(g.value.right(), g.cell.right());
    }
    // Painted: the Vol bar is filled in the control-change colour up to 100/127.
    const CcMeters::Geometry vol = meters().meterGeometry(1);
    const QImage image = meters().grab().toImage();
    const QPointF filled(vol.track.left() + vol.track.width() * 0.7, vol.track.center().y());
    const QPointF empty(vol.track.left() + vol.track.width() * 0.9, vol.track.center().y());
    EXPECT_TRUE(near(image.pixelColor(filled.toPoint()), ccColor));
    EXPECT_FALSE(near(image.pixelColor(empty.toPoint()), ccColor));

    // The label tells the controller's name on hover.
    const QPoint hover = meters().meterGeometry(1).label.center().toPoint();
    QHelpEvent help(QEvent::ToolTip, hover, meters().mapToGlobal(hover));
    QCoreApplication::sendEvent(&meters(), &help);
    EXPECT_EQ(QToolTip::text(), ccName(7));
    QToolTip::hideText();

    state().clearAll();
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(meters().valueText(i), QStringLiteral("\u2014")) << "after Clear";
        EXPECT_EQ(meters().meterGeometry(i).fill.width(), 0.0) << "after Clear";
    }
    EXPECT_FALSE(histogram().isVisible()) << "no statistics after Clear";
    EXPECT_FALSE(keys().emptyText().isHidden());
}

TEST(CcMetersFill, ValueOver127FillsAndNegativeEmpties)
{
    const struct {
        int value;
        double share;
    } cases[] = {{0, 0.0}, {1, 1 / 127.0}, {64, 64 / 127.0}, {127, 1.0}, {200, 1.0}, {-3, 0.0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(CcMeters::fillFraction(c.value), c.share) << c.value;
}

TEST(KindHistogramOrder, LargestFirstAndTiesKeepTheEngineOrder)
{
    const QList<KindCount> engine = {
        {"note_off", 5}, {"clock", 10000}, {"sysex", 1}, {"note_on", 5}, {"control_change", 1}, {"start", 5}};
    const QList<KindCount> shown = KindHistogram::sorted(engine);
    const QStringList order = {"clock", "note_off", "note_on", "start", "sysex", "control_change"};
    ASSERT_EQ(shown.size(), order.size());
    for (int i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].kind, order[i]) << i;

    const struct {
        std::int64_t count, max;
        double fraction;
    } bars[] = {{10000, 10000, 1.0}, {1, 10000, 0.02}, {5000, 10000, 0.5}, {0, 0, 0.02}, {3, 0, 1.0}};
    for (const auto &bar : bars)
        EXPECT_DOUBLE_EQ(KindHistogram::barFraction(bar.count, bar.max), bar.fraction) << bar.count << "/" << bar.max;
}

TEST_F(MonitorLiveTest, HistogramBarsFollowTheEngineCountsAndWrap)
{
    KindHistogram histogram;
    histogram.setCounts({{"note_on", 1}, {"clock", 10000}, {"control_change", 1}});
    histogram.resize(1000, histogram.heightForWidth(1000));
    histogram.show();
    const AppTheme &theme = AppTheme::current();
    const QList<KindHistogram::Entry> &entries = histogram.entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].count.kind, QStringLiteral("clock"));
    EXPECT_DOUBLE_EQ(entries[0].fill.width(), theme.dp(KindHistogram::barWidth));
    for (int i = 1; i < 3; ++i)
        EXPECT_NEAR(entries[i].fill.width(), 0.02 * theme.dp(KindHistogram::barWidth), 1e-9) << "a sliver of 48";
    EXPECT_EQ(entries[1].count.kind, QStringLiteral("note_on")) << "ties keep the engine's order";
    for (const KindHistogram::Entry &entry : entries)
        EXPECT_EQ(entry.label, eventLabel(entry.count.kind, {}));
    const int oneLine = histogram.heightForWidth(1000);
    EXPECT_EQ(entries[0].box.top(), entries[2].box.top()) << "one line when wide";

    // Narrow: entries wrap onto more lines and each stays inside the width.
    const int narrow = int(entries[0].box.width() + entries[1].box.width());
    histogram.resize(narrow, histogram.heightForWidth(narrow));
    EXPECT_GT(histogram.heightForWidth(narrow), oneLine);
    for (const KindHistogram::Entry &entry : histogram.entries())
        EXPECT_LE(entry.box.right(), narrow) << entry.count.kind.toStdString();
    EXPECT_GT(histogram.entries()[2].box.top(), histogram.entries()[0].box.top());

    // Every kind the engine counts shows its name whole, at the normal and at double scale.
    const QStringList kinds = {"note_on",          "note_off", "control_change", "program_change",
                               "pitch_bend",       "poly_aftertouch", "channel_pressure", "sysex",
                               "mtc_quarter_frame", "song_position", "active_sensing",  "unknown"};
    QList<KindCount> all;
    for (const QString &kind : kinds)
        all.append({kind, 1});
    for (const double scale : {2.0, 1.0}) {
        AppTheme::light().withScale(scale).apply();
        histogram.setCounts({});
        histogram.setCounts(all);
        for (const KindHistogram::Entry &entry : histogram.entries())
            EXPECT_EQ(entry.label, eventLabel(entry.count.kind, {})) << "scale " << scale;
    }

    // A longer name is cut where the widest known one would end, with an
    // ellipsis; the tooltip holds it all.
    histogram.setCounts({{"song_position_pointer_and_more", 3}});
    const KindHistogram::Entry &longOne = histogram.entries()[0];
    EXPECT_TRUE(longOne.label.endsWith(u'\u2026'));
    EXPECT_LE(longOne.text.width(), std::max<qreal>(theme.dp(KindHistogram::labelMaxWidth),
                                                    widestEventLabel(theme.font(11))));
    EXPECT_TRUE(longOne.tooltip.startsWith(eventLabel(QStringLiteral("song_position_pointer_and_more"), {})));

    // The panel's histogram over the engine: its counts, sorted.
    startPanel();
    sendAndPoll({{0x90, 60, 1}, {0xF8}, {0xF8}, {0xB0, 7, 1}});
    ASSERT_TRUE(state().feed().statistics());
    ASSERT_TRUE(this->histogram().isVisible());
    const QList<KindCount> expected = KindHistogram::sorted(state().feed().statistics()->kinds);
    const QList<KindHistogram::Entry> &shown = this->histogram().entries();
    ASSERT_EQ(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].count.kind, expected[i].kind);
        EXPECT_EQ(shown[i].count.count, expected[i].count);
        EXPECT_LE(shown[i].box.right(), this->histogram().width());
    }
}

TEST_F(MonitorLiveTest, KeysAndMetersSitSideBySideFrom640PixelsAndStackBelow)
{
    startPanel(900, 700);
    QCoreApplication::processEvents();
    // What the panel adds around the section, so the section itself is sized exactly.
    const int around = panel->width() - section().width();
    const struct {
        int width;
        bool wide;
    } cases[] = {{639, false}, {640, true}, {1100, true}, {400, false}};
    for (const auto &c : cases) {
        panel->resize(c.width + around, 700);
        // The top area fits its new content on the next turn of the loop.
        QTest::qWait(20);
        ASSERT_EQ(section().width(), c.width);
        EXPECT_EQ(section().isWide(), c.wide) << c.width;
        const QRect k = keys().geometry(), m = meters().geometry();
        const int margin = AppTheme::current().px(MonitorLiveSection::marginH);
        EXPECT_EQ(k.left(), margin) << c.width;
        EXPECT_EQ(std::max(k.right(), m.right()), c.width - margin - 1) << c.width;
        if (c.wide) {
            EXPECT_EQ(k.top(), m.top()) << c.width;
            EXPECT_EQ(m.left() - k.right() - 1, AppTheme::current().px(MonitorLiveSection::columnGap)) << c.width;
            EXPECT_NEAR(double(k.width()) / m.width(), 5.0 / 6.0, 0.02) << c.width;
        } else {
            EXPECT_GT(m.top(), k.bottom()) << c.width;
            EXPECT_EQ(k.width(), m.width()) << c.width;
        }
    }
}

TEST_F(MonitorLiveTest, TheLiveToggleShowsAndHidesTheSection)
{
    startPanel();
    EXPECT_TRUE(section().isVisible());
    QWidget *toggle = panel->findChild<QWidget *>(QStringLiteral("monitor-live-toggle"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(state().liveViewShown());
    EXPECT_FALSE(section().isVisible());
    // Hidden, it catches up when shown again.
    sendAndPoll({{0x90, 62, 100}, {0xB0, 1, 64}});
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(section().isVisible());
    expectTiles({{0, 62, "D4", "D3"}}, "shown again");
    EXPECT_EQ(meters().value(0), 64);
    send({0x80, 62, 0});
    awaitRecorded(1);
    poll();
}

TEST_F(MonitorLiveTest, LiveViewsRenderInBothThemesAndLanguages)
{
    const QString folder = QStringLiteral(TONOSCOPE_SCREENS_DIR);
    QDir().mkpath(folder);
    const struct {
        const char *language;
        bool dark;
        int width;
        const char *name;
    } screens[] = {
        {"en", false, 1100, "light-en"}, {"en", true, 1100, "dark-en"}, {"de", false, 1100, "light-de"},
        {"de", true, 1100, "dark-de"},   {"de", true, 560, "dark-de-narrow"}, {"en", false, 560, "light-en-narrow"},
    };
    for (const auto &screen : screens) {
        (screen.dark ? AppTheme::dark() : AppTheme::light()).apply();
        root = std::make_unique<QWidget>();
        setL10nScope(root.get(), QString::fromLatin1(screen.language));
        startPanel(screen.width, 640, root.get());
        awaitTask(client.panic());
        poll();
        state().clearAll();
        sendAndPoll({{0x90, 60, 100}, {0x90, 64, 100}, {0x90, 67, 100}, {0x93, 61, 90}, {0x99, 36, 120},
                     {0x99, 42, 80},  {0xB0, 7, 100},  {0xB0, 1, 40},   {0xB1, 10, 64}, {0xF8},
                     {0xF8},          {0xF8},          {0xE0, 0, 64},   {0xC0, 5},      {0xD0, 30},
                     {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}});
        QTest::qWait(KeyTile::animationMs + 60);
        EXPECT_EQ(keys().tiles().size(), 6) << screen.name;
        EXPECT_EQ(section().height(), section().heightForWidth(section().width())) << screen.name;
        ASSERT_TRUE(histogram().isVisible()) << screen.name;
        EXPECT_EQ(keys().emptyText().text(), l10n(panel.get()).monitorNoActiveNotes()) << screen.name;
        for (const KindHistogram::Entry &entry : histogram().entries())
            EXPECT_LE(entry.box.right(), histogram().width()) << screen.name;
        const QString file = folder + QStringLiteral("/monitor-live-%1.png").arg(QString::fromLatin1(screen.name));
        EXPECT_TRUE(root->grab().save(file)) << file.toStdString();

        // Released and cleared: the empty texts, in the screen's language.
        awaitTask(client.panic());
        poll();
        state().clearAll();
        // The top area refits to the smaller section on the next turn of the loop.
        QTest::qWait(50);
        EXPECT_TRUE(keys().emptyText().isVisible()) << screen.name;
        EXPECT_EQ(section().height(), section().heightForWidth(section().width())) << screen.name;
        const QString empty = folder + QStringLiteral("/monitor-live-%1-empty.png").arg(QString::fromLatin1(screen.name));
        EXPECT_TRUE(root->grab().save(empty)) << empty.toStdString();
        panel.reset();
        root.reset();
    }
    AppTheme::light().apply();
}
