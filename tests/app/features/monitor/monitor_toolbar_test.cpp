// The Monitor's toolbar on a shown panel over the real engine: the status
// line in each of its states, the freeze toggle and its Back-to-live side,
// the compact form, the commands' tooltips and the Save menu.
#include "features/monitor/monitor_toolbar.h"
#include "l10n/app_localizations.h"
#include "monitor_fixture.h"
#include "platform/platform_info.h"
#include "theme/app_theme.h"
#include "theme/contrast.h"
#include "theme/header_action.h"
#include "theme/icon_button.h"
#include "theme/icon_view.h"
#include "theme/panel_header.h"
#include "theme/themed_label.h"

#include <QDir>
#include <QMenu>
#include <QRegularExpression>

class MonitorToolbarTest : public MonitorTest
{
protected:
    MonitorToolbar &toolbar() { return panel->toolbar(); }
    // The header is looked up by its object name and dereferenced unchecked, so it may only be
    // called after startPanel has built the panel.
    PanelHeader &header() { return *panel->findChild<PanelHeader *>("monitor-toolbar"); }

    // Sends each message, waits until the engine has recorded as many as were sent, and only then
    // polls, so the panel reads figures that already include them; polling first could show the
    // previous counts.
    void receive(const QList<QList<int>> &messages)
    {
        for (const QList<int> &bytes : messages)
            send(bytes);
        awaitRecorded(int(messages.size()));
        poll();
    }

    // Gives the header itself exactly `width` logical pixels.
    void setHeaderWidth(int width)
    {
        // Whatever the panel spends outside the header is kept, so the header lands on exactly
        // `width`: a 1280 panel with a 1256 header has 24 to spare, and width 700 resizes the
        // panel to 724.
        const int margins = panel->width() - header().width();
        panel->resize(width + margins, panel->height());
        // Lets the layout apply the resize before the header's width is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(header().width(), width);
    }

    // The accent colour marks both a status message and the viewed-file status below.
    QColor accent() const { return readable::accentText(AppTheme::current().palette()); }
};

TEST_F(MonitorToolbarTest, StatusLineFollowsItsOrderOfStates)
{
    startPanel();
    ThemedLabel &status = toolbar().statusLabel();
    EXPECT_EQ(header().title(), "Monitor");
    EXPECT_EQ(header().subtitle(), "Incoming MIDI events live");
    // Before the first poll the status shows the waiting text.
    EXPECT_EQ(status.text(), "waiting for engine…") << "Clear drops the statistics until the next poll";

    // Statistics, then with a clock running the tempo, then with filters their count.
    receive({{0x90, 60, 100}, {0xB0, 7, 90}, {0x91, 62, 80}});
    // The expected line is built from the engine's own counts, so the test doesn't depend on how
    // many drops or notes the engine reckons.
    const EngineStats stats = awaitTask(client.stats());
    const QString figures = QStringLiteral("received %1 · dropped %2 · notes %3")
                                .arg(stats.received)
                                .arg(stats.dropped)
                                .arg(stats.notes);
    EXPECT_EQ(status.text(), figures);
    EXPECT_EQ(status.textColor(), AppTheme::current().palette().textSecondary);
    // The status icon stays hidden while live figures are shown; it appears only for a viewed
    // file.
    EXPECT_FALSE(toolbar().statusIcon().isVisible());

    // Twelve clock bytes 20 ms apart give the feed enough intervals to compute a tempo and its
    // jitter.
    for (int i = 0; i < 12; ++i) {
        send({0xF8});
        QThread::msleep(20);
    }
    awaitRecorded(12);
    poll();
    const std::optional<ClockSteadiness> clock = state().feed().clock();
    ASSERT_TRUE(clock.has_value()) << "twelve clocks 20 ms apart give a tempo";
    const QString tempo = QStringLiteral(" · ♩ ") + QString::number(clock->bpm, 'f', 1) + QStringLiteral(" BPM ± ")
                          + QString::number(clock->jitterMs, 'f', 1) + QStringLiteral(" ms");
    EXPECT_TRUE(status.text().endsWith(tempo)) << status.text().toStdString();
    // The measured values vary from run to run, so the pattern only checks the shape: both numbers
    // with one decimal.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(" · ♩ \\d+\\.\\d BPM ± \\d+\\.\\d ms$")).match(status.text()).hasMatch());
    EXPECT_TRUE(status.toolTip().startsWith(QStringLiteral("♩ "))) << "the tooltip gives the shortest and longest interval";

    state().filterModel().setTypeEnabled(EventType::clock, false);
    state().filterModel().setChannelEnabled(2, false);
    // Total 15 is the three messages plus twelve clocks; hiding clocks leaves three, and hiding
    // channel 2 drops the 0x91 note, leaving 2.
    const auto shown = qint64(state().filterModel().filteredEvents().size());
    const auto total = qint64(state().buffer().size());
    ASSERT_EQ(shown, 2);
    ASSERT_EQ(total, 15);
    EXPECT_TRUE(status.text().endsWith(tempo + QStringLiteral(" · filtered: %1/%2").arg(shown).arg(total)))
        << status.text().toStdString();
    state().filterModel().clearAllFilters();
    EXPECT_TRUE(status.text().endsWith(tempo)) << "no filters, no count";

    // A message hides the figures until Clear; a viewed file wins over both.
    panel->copySelected();
    // With no row selected Copy does nothing, so the statistics stay.
    EXPECT_TRUE(status.text().startsWith("received")) << "nothing selected, nothing copied";
    state().selection().select(&state().buffer().front());
    panel->copySelected();
    EXPECT_EQ(status.text(), "Copied to the clipboard");
    EXPECT_EQ(status.textColor(), accent());
    // A poll after the message must not replace it with figures.
    poll();
    EXPECT_EQ(status.text(), "Copied to the clipboard") << "polling keeps the message";

    // The log is built in memory; three clock events give the "3 events" count, and no file on
    // disk is needed.
    MidiLog log;
    for (int i = 0; i < 3; ++i) {
        LoggedEvent logged;
        logged.event.seq = i + 1;
        logged.event.kind = "clock";
        logged.event.raw = {0xF8};
        log.events.append(logged);
    }
    state().buffer().viewFile("take.midilog", log);
    QCoreApplication::processEvents();
    EXPECT_EQ(status.text(), "File: take.midilog · 3 events");
    EXPECT_EQ(status.textColor(), accent());
    EXPECT_TRUE(toolbar().statusIcon().isVisible());
    EXPECT_EQ(toolbar().statusIcon().icon(), Icon::document);
    state().setStatusMessage(QStringLiteral("No events to save"));
    // A message while a file is viewed is appended after the file part.
    EXPECT_EQ(status.text(), "File: take.midilog · 3 events · No events to save") << "the file comes first";

    state().buffer().closeFile();
    // Closing the file returns to the live view but keeps the pending message.
    EXPECT_EQ(status.text(), "No events to save") << "back to live keeps the message";
    // Clear empties the buffer and drops both the message and the statistics; the next poll brings
    // the figures back.
    QTest::mouseClick(&toolbar().clearButton(), Qt::LeftButton);
    EXPECT_EQ(status.text(), "waiting for engine…");
    EXPECT_TRUE(state().buffer().empty());
    poll();
    EXPECT_TRUE(status.text().startsWith("received ")) << status.text().toStdString();
}

TEST_F(MonitorToolbarTest, FreezeToggleTurnsIntoBackToLiveWhileAFileIsViewed)
{
    startPanel();
    receive({{0x90, 60, 100}});
    HeaderAction &toggle = toolbar().freezeToggle();
    const Palette &palette = AppTheme::current().palette();
    // One face of the toggle: object name, label, tooltip and icon.
    struct Side {
        const char *key, *label, *tooltip;
        Icon icon;
    };
    // Freeze and Unfreeze share one object name; Back to live has its own.
    const Side freeze{"monitor-freeze", "Freeze", "Freeze the event list (inspect without scrolling)", Icon::pause};
    const Side unfreeze{"monitor-freeze", "Unfreeze", "Resume the event list", Icon::play};
    const Side backToLive{"monitor-close-file", "Back to live", "Close the file and show live MIDI again",
                          Icon::broadcast};
    // `when` labels each failure with the state being checked.
    auto expectSide = [&](const Side &side, const char *when) {
        EXPECT_EQ(toggle.objectName(), side.key) << when;
        EXPECT_EQ(toggle.text(), side.label) << when;
        EXPECT_EQ(toggle.toolTip(), side.tooltip) << when;
        EXPECT_EQ(toggle.icon(), side.icon) << when;
        EXPECT_EQ(toggle.actionStyle(), HeaderActionStyle::outlined) << when;
        EXPECT_TRUE(toggle.isEnabled()) << when;
    };

    expectSide(freeze, "live");
    EXPECT_EQ(toggle.contentColor(), palette.text);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(state().buffer().frozen());
    expectSide(unfreeze, "frozen");
    EXPECT_EQ(toggle.contentColor(), readable::warningText(palette)) << "Unfreeze is written in amber";

    // Frozen, no new rows; unfrozen, only what arrives afterwards.
    receive({{0x90, 62, 100}});
    EXPECT_EQ(state().buffer().size(), 1u);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    expectSide(freeze, "unfrozen");
    // After unfreezing only this note is added; the one sent while frozen does not come back, so
    // the size is 2.
    receive({{0x90, 64, 100}});
    EXPECT_EQ(state().buffer().size(), 2u);

    // Frozen, then a file: Back to live, which returns not frozen.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    MidiLog log;
    // A single default event is enough to enter the file view.
    log.events.append(LoggedEvent{});
    state().buffer().viewFile("old.midilog", log);
    expectSide(backToLive, "viewing a file");
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(state().buffer().viewedFileName().has_value());
    EXPECT_FALSE(state().buffer().frozen());
    expectSide(freeze, "back to live");
    // The two live rows survive the file view.
    EXPECT_EQ(state().buffer().size(), 2u) << "the live rows are back";

    // The compact form keeps the state visible: the play icon in amber.
    state().buffer().setFrozen(true);
    // 700 is below the 860 threshold the next test checks, so the toggle turns compact.
    setHeaderWidth(700);
    ASSERT_TRUE(toggle.isCompact());
    EXPECT_EQ(toggle.contentColor(), readable::warningText(palette));
    // With no label in compact form, the tooltip still names the action.
    EXPECT_EQ(toggle.toolTip(), "Resume the event list");
}

TEST_F(MonitorToolbarTest, CompactBelow860AndStatusFrom420)
{
    // A 1280 panel leaves room for the widest case of 1200.
    startPanel(1280);
    struct Case {
        int width;
        bool compact, summary;
    };
    // The cases bracket both thresholds: 860 full and 859 compact; 420 still shows the summary and
    // 419 hides it.
    const Case cases[] = {{1200, false, true}, {860, false, true}, {859, true, true},
                          {420, true, true},   {419, true, false}};
    const QList<HeaderAction *> actions = {&toolbar().freezeToggle(), &toolbar().panicButton(),
                                           &toolbar().clearButton()};
    for (const Case &c : cases) {
        setHeaderWidth(c.width);
        EXPECT_EQ(header().isCompact(), c.compact) << c.width;
        EXPECT_EQ(header().isSummaryShown(), c.summary) << c.width;
        for (HeaderAction *action : actions) {
            EXPECT_EQ(action->isCompact(), c.compact) << c.width << " " << action->objectName().toStdString();
            // A compact action shows no label at all, not a shortened one.
            EXPECT_EQ(action->displayedLabel().isEmpty(), c.compact) << c.width;
            EXPECT_TRUE(action->isVisible());
            // No action may reach past the header's right edge at any width.
            EXPECT_LE(action->geometry().right(), header().width()) << c.width << " inside the header";
        }
        EXPECT_TRUE(toolbar().saveButton().isVisible()) << "icon buttons in every form";
        EXPECT_TRUE(toolbar().openButton().isVisible());
        // At full size each label must be shown whole, not elided.
        if (!c.compact) {
            for (HeaderAction *action : actions)
                EXPECT_EQ(action->displayedLabel(), action->text()) << c.width << " label cut";
        }
    }
}

TEST_F(MonitorToolbarTest, CommandsCarryTheirTooltipsAndRun)
{
    startPanel();
    // The shortcut text comes from shortcutLabel, which on this platform gives Ctrl+S.
    EXPECT_EQ(toolbar().saveButton().toolTip(), "Save the event list as a file (" + shortcutLabel("S") + ")");
    EXPECT_EQ(shortcutLabel("S"), "Ctrl+S");
    EXPECT_EQ(toolbar().openButton().toolTip(), "Open a saved log file (" + shortcutLabel("O") + ")");
    EXPECT_EQ(toolbar().clearButton().toolTip(), "Clear the event list (" + shortcutLabel("K") + ")");
    EXPECT_EQ(toolbar().panicButton().toolTip(), "Send Note Off for all active notes (emergency)");
    EXPECT_EQ(toolbar().panicButton().text(), "Panic");
    EXPECT_EQ(toolbar().panicButton().actionStyle(), HeaderActionStyle::danger);
    EXPECT_EQ(toolbar().clearButton().text(), "Clear");
    EXPECT_EQ(toolbar().saveButton().glyph(), Icon::save);
    EXPECT_EQ(toolbar().openButton().glyph(), Icon::open);

    // Save opens its menu of two tall entries; each runs its save.
    QTest::mouseClick(&toolbar().saveButton(), Qt::LeftButton);
    QMenu &menu = toolbar().saveMenu();
    // The menu may appear after the click returns, so it is polled for up to 100 × 10 ms.
    for (int i = 0; i < 100 && !menu.isVisible(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(menu.isVisible());
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "Tonoscope log (.midilog)");
    EXPECT_EQ(menu.actions()[1]->text(), "CSV table (.csv)");
    for (QAction *entry : menu.actions())
        EXPECT_GE(menu.actionGeometry(entry).height(), AppTheme::current().px(48))
            << entry->text().toStdString() << " " << menu.styleSheet().toStdString();
    // The menu's top must not lie above the button's top in global coordinates.
    EXPECT_GE(menu.geometry().top(), toolbar().saveButton().mapToGlobal(QPoint()).y()) << "below the button";
    menu.close();

    receive({{0x90, 60, 100}});
    // The path has no extension; the status lines below show that each format adds its own.
    savePath = home.file("take");
    menu.actions()[1]->trigger();
    for (int i = 0; i < 100 && !state().statusMessage(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(panel->statusText(), "Saved: take.csv");
    menu.actions()[0]->trigger();
    // Waits until the status moves on from the CSV message, so the second check sees the .midilog
    // save.
    for (int i = 0; i < 100 && state().statusMessage() == QStringLiteral("Saved: take.csv"); ++i)
        QTest::qWait(10);
    EXPECT_EQ(panel->statusText(), "Saved: take.midilog");

    // Opens the log just saved; it holds the one note received above, hence "1 event".
    openPath = home.file("take.midilog");
    QTest::mouseClick(&toolbar().openButton(), Qt::LeftButton);
    for (int i = 0; i < 100 && !state().buffer().viewedFileName(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(panel->statusText(), "File: take.midilog · 1 event");
    // In the file view this click is Back to live, so Panic runs on the live view.
    QTest::mouseClick(&toolbar().freezeToggle(), Qt::LeftButton);

    // Panic answers with the number of Note Offs the engine sent.
    QTest::mouseClick(&toolbar().panicButton(), Qt::LeftButton);
    // Waits up to 200 × 10 ms for a status that begins with "Panic".
    for (int i = 0; i < 200 && !state().statusMessage().value_or("").startsWith("Panic"); ++i)
        QTest::qWait(10);
    const QRegularExpressionMatch sent =
        QRegularExpression(QStringLiteral("^Panic sent: (\\d+) messages$")).match(panel->statusText());
    ASSERT_TRUE(sent.hasMatch()) << panel->statusText().toStdString();
    // The Note On sent earlier got no Note Off, so the engine has at least one note to silence.
    EXPECT_GE(sent.captured(1).toInt(), 1) << "the note on channel 1 was still sounding";
}

TEST_F(MonitorToolbarTest, RendersInBothThemesLanguagesAndWidths)
{
    const QString folder = QStringLiteral(TONOSCOPE_SCREENS_DIR);
    QDir().mkpath(folder);
    struct Screen {
        const char *language;
        bool dark;
        int width;
        bool frozen, file;
    };
    // Six screens mixing theme, language, width, freeze and file view.
    const Screen screens[] = {
        {"en", false, 1280, false, false}, {"en", true, 1280, true, false}, {"de", false, 1280, true, false},
        {"de", true, 1280, false, true},   {"en", false, 800, true, false}, {"de", true, 800, false, true},
    };
    for (const Screen &screen : screens) {
        (screen.dark ? AppTheme::dark() : AppTheme::light()).apply();
        root = std::make_unique<QWidget>();
        // The root carries the language, and the panel built inside it speaks it.
        setL10nScope(root.get(), QString::fromLatin1(screen.language));
        startPanel(screen.width, 360, root.get());
        send({0x90, 60, 100});
        awaitRecorded(1);
        poll();
        state().buffer().setFrozen(screen.frozen);
        if (screen.file) {
            MidiLog log;
            log.events.append(LoggedEvent{});
            state().buffer().viewFile(QStringLiteral("Tonoscope 2026-01-31 14-03.midilog"), log);
        }
        QCoreApplication::processEvents();
        // In either language, no label at full size may be cut.
        for (HeaderAction *action : header().actions()) {
            if (!action->isCompact()) {
                EXPECT_EQ(action->displayedLabel(), action->text()) << screen.language << " label cut";
            }
        }
        // For instance the dark German 800-wide file screen becomes
        // monitor-toolbar-dark-de-800-file.png.
        const QString name = QStringLiteral("%1/monitor-toolbar-%2-%3-%4%5%6.png")
                                 .arg(folder, QString::fromLatin1(screen.dark ? "dark" : "light"),
                                      QString::fromLatin1(screen.language))
                                 .arg(screen.width)
                                 .arg(QString::fromLatin1(screen.frozen ? "-frozen" : ""),
                                      QString::fromLatin1(screen.file ? "-file" : ""));
        // Only the top 90 pixels are grabbed, the toolbar's strip.
        EXPECT_TRUE(root->grab(QRect(0, 0, screen.width, 90)).save(name)) << name.toStdString();
        // Both are dropped so the next screen starts with fresh widgets in its own theme and
        // language.
        panel.reset();
        root.reset();
    }
    // Restores the light theme for the tests that follow.
    AppTheme::light().apply();
}
