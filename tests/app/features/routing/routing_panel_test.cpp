#include "../panel_layout_check.h"
#include "app_services.h"
#include "await_task.h"
#include "features/monitor/monitor_filter_section.h"
#include "features/routing/route_editor_dialog.h"
#include "features/routing/route_tile.h"
#include "loopback_sides.h"
#include "features/routing/routing_panel.h"
#include "features/shell/port_change_notifier.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/contrast.h"
#include "theme/count_badge.h"
#include "theme/empty_hint.h"
#include "theme/form_group.h"
#include "theme/icon_button.h"
#include "theme/icon_view.h"
#include "theme/panel_header.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
const AppLocalizations &en = AppLocalizations::fallback();

// A Routing panel over the real engine (in-process backend); its ports are
// loopback pairs, whose output sides are routing targets.
class RoutingPanelTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    AppServices appServices;
    TempHome &home = appServices.home(); // whatever the panel reads of HOME is the test's own
    EngineClient &client = appServices.client();
    PortChangeNotifier portChanges;
    QStringList uncaught;
    std::unique_ptr<RoutingPanel> panel;
    QList<PortId> loopbacks;

    void TearDown() override
    {
        panel.reset();
        window.reset();
        for (const RouteInfo &route : awaitTask(client.listRoutes()))
            awaitTask(client.removeRoute(route.id));
        const QList<PortInfo> inputs = awaitTask(client.listInputs());
        for (const PortId &id : std::as_const(loopbacks)) {
            if (std::any_of(inputs.begin(), inputs.end(), [&](const PortInfo &p) { return p.id == id; }))
                awaitTask(client.removeLoopback(id));
        }
        EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
    }

    // The input and output side of a new pair.
    std::pair<PortInfo, PortInfo> makeLoopback(const QString &name)
    {
        return makeLoopbackSides(client, name, loopbacks);
    }

    RoutingPanelState &state() { return panel->state(); }

    std::unique_ptr<QWidget> window; // the language scope a panel is made in

    void open(const QString &language = QStringLiteral("en"))
    {
        panel.reset();
        window = std::make_unique<QWidget>();
        setL10nScope(window.get(), language);
        panel = std::make_unique<RoutingPanel>(RoutingPanelServices{
                                                   .client = client,
                                                   .portChanges = portChanges,
                                                   .onUncaught = [this](const QString &error) { uncaught << error; },
                                               },
                                               window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel.get());
        window->resize(900, 700);
        window->show();
        EXPECT_TRUE(state().loading());
        EXPECT_TRUE(panel->findChild<QProgressBar *>("routing-progress")->isVisible());
        awaitTask(state().load());
        EXPECT_FALSE(panel->findChild<QProgressBar *>("routing-progress")->isVisible());
    }

    void choose(QComboBox *dropdown, const QString &name)
    {
        // The engine's own ports read "Name · loopback".
        int index = dropdown->findText(name);
        if (index < 0)
            index = dropdown->findText(name + QStringLiteral(" · "), Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << name.toStdString();
        dropdown->setCurrentIndex(index);
        emit dropdown->activated(index);
    }

    template <typename Condition>
    void waitFor(Condition condition, const char *what)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 10000)) << what;
    }

    QString summary() { return state().header()->summary()->property("text").toString(); }
};
} // namespace

TEST_F(RoutingPanelTest, WithoutPortsBothRowsShowHintsAndAddIsDisabled)
{
    open();
    EXPECT_EQ(state().sourceDropdown(), nullptr);
    ASSERT_NE(state().sourceHint(), nullptr);
    EXPECT_EQ(state().sourceHint()->text(), en.devicesNoInputs());
    EXPECT_EQ(state().targetHint()->text(), en.devicesNoOutputs());
    EXPECT_FALSE(state().addButton()->isEnabled());
    EXPECT_EQ(state().messageLabel()->text(), en.routingHelp());
    EXPECT_EQ(summary(), en.routingCount(0));
    ASSERT_EQ(state().routesGroup()->rows().size(), 1);
    EXPECT_EQ(qobject_cast<EmptyHint *>(state().routesGroup()->rows().first())->label()->text(), en.routingEmpty());
}

TEST_F(RoutingPanelTest, AddRefuseToggleAndRemove)
{
    const auto [keysIn, keysOut] = makeLoopback("Keys");
    const auto [synthIn, synthOut] = makeLoopback("Synth");
    open();
    ASSERT_TRUE(state().sourceDropdown() && state().targetDropdown());
    EXPECT_EQ(state().source(), keysIn) << "the first input is chosen";
    choose(state().targetDropdown(), "Synth");
    EXPECT_EQ(state().target(), synthOut);
    EXPECT_TRUE(awaitTask(client.listRoutes()).isEmpty()) << "choosing sends nothing";

    QTest::mouseClick(state().addButton(), Qt::LeftButton);
    waitFor([&] { return state().routes().size() == 1; }, "route added");
    EXPECT_EQ(summary(), en.routingCount(1));
    EXPECT_EQ(state().routesGroup()->badge()->count(), 1);
    ASSERT_EQ(state().routeTiles().size(), 1);
    RouteTile *tile = state().routeTiles().first();
    EXPECT_EQ(tile->namesLabel()->text(), "Keys · loopback → Synth · loopback");
    EXPECT_EQ(tile->summaryLabel(), nullptr) << "routes made here carry no options";
    EXPECT_TRUE(tile->toggle()->isChecked());
    EXPECT_EQ(tile->icon()->color(), AppTheme::current().palette().accent);
    EXPECT_EQ(state().source(), keysIn) << "the choice stays after adding";
    EXPECT_EQ(state().target(), synthOut);

    // The same route again: the engine's refusal replaces the help text, in the error colour.
    QTest::mouseClick(state().addButton(), Qt::LeftButton);
    waitFor([&] { return state().errorText().has_value(); }, "refusal shown");
    EXPECT_TRUE(state().errorText()->contains("already exists")) << state().errorText()->toStdString();
    EXPECT_EQ(state().messageLabel()->text(), state().shownErrorText());
    EXPECT_EQ(state().messageLabel()->textColor(), readable::errorText(AppTheme::current().palette()));
    EXPECT_EQ(state().routes().size(), 1);

    // A loop through the engine's own pairs is refused with the engine's reason.
    choose(state().sourceDropdown(), "Synth");
    choose(state().targetDropdown(), "Keys");
    awaitTask(state().addRoute());
    EXPECT_TRUE(state().errorText()->contains("loop")) << state().errorText()->toStdString();

    // Toggling clears the error when it starts and shows the engine's state after the reload.
    state().routeTiles().first()->toggle()->click();
    EXPECT_FALSE(state().errorText().has_value());
    waitFor([&] { return !state().routes().first().enabled; }, "route switched off");
    EXPECT_EQ(state().messageLabel()->text(), en.routingHelp());
    tile = state().routeTiles().first();
    EXPECT_FALSE(tile->toggle()->isChecked());
    EXPECT_EQ(tile->icon()->color(), AppTheme::current().palette().borderStrong);
    EXPECT_FALSE(awaitTask(client.listRoutes()).first().enabled);

    QTest::mouseClick(tile->deleteButton(), Qt::LeftButton);
    waitFor([&] { return state().routes().isEmpty(); }, "route removed without confirmation");
    EXPECT_TRUE(awaitTask(client.listRoutes()).isEmpty());
    EXPECT_EQ(summary(), en.routingCount(0));
    EXPECT_NE(qobject_cast<EmptyHint *>(state().routesGroup()->rows().first()), nullptr);
}

TEST_F(RoutingPanelTest, ReloadKeepsTheChoiceWhileListedAndFallsBackToTheFirstPort)
{
    const auto [aIn, aOut] = makeLoopback("A");
    const auto [bIn, bOut] = makeLoopback("B");
    open();
    choose(state().sourceDropdown(), "B");
    choose(state().targetDropdown(), "B");
    portChanges.increment();
    awaitTask(state().load());
    EXPECT_EQ(state().source(), bIn);
    EXPECT_EQ(state().sourceDropdown()->currentText(), "B · loopback");

    awaitTask(client.removeLoopback(bIn.id));
    awaitTask(state().load());
    EXPECT_EQ(state().source(), aIn);
    EXPECT_EQ(state().target(), aOut);
    EXPECT_EQ(state().sourceDropdown()->count(), 1);
}

TEST_F(RoutingPanelTest, FitsItsWidthInBothThemesAndLanguages)
{
    const auto [keysIn, keysOut] = makeLoopback("Keystation 88 MK3 MIDI 1 — a very long port name that has to be cut");
    const auto [synthIn, synthOut] = makeLoopback("Synth");
    const auto [drumsIn, drumsOut] = makeLoopback("Drums");
    awaitTask(client.addRoute(keysIn.id, synthOut.id));
    const QString off = awaitTask(client.addRoute(synthIn.id, drumsOut.id));
    awaitTask(client.setRouteEnabled(off, false));
    const struct {
        bool dark;
        const char *language;
        int width;
    } cases[] = {{false, "en", 900}, {true, "en", 1200}, {false, "de", 560}, {true, "de", 900}, {false, "ja", 420}};
    for (const auto &c : cases) {
        (c.dark ? AppTheme::dark() : AppTheme::light()).apply();
        open(QString::fromLatin1(c.language));
        window->resize(c.width, 640);
        QTest::qWait(50);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.dark ? "dark" : "light", c.language).arg(c.width).toStdString());
        EXPECT_EQ(state().routeTiles().size(), 2);
        const QStringList problems = layoutProblems(panel.get());
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        savePanelPicture(panel.get(), QStringLiteral("routing-%1-%2-%3").arg(c.dark ? "dark" : "light", c.language).arg(c.width));
    }
    AppTheme::light().apply();
}

TEST_F(RoutingPanelTest, TheEditorShapesTheRouteAndItsRowSumsItUp)
{
    const auto [keysIn, keysOut] = makeLoopback("Keys");
    const auto [drumsIn, drumsOut] = makeLoopback("Drums");
    awaitTask(client.addRoute(keysIn.id, drumsOut.id));
    open();
    ASSERT_EQ(state().routeTiles().size(), 1);

    // Cancel changes nothing.
    QTest::mouseClick(state().routeTiles().first()->editButton(), Qt::LeftButton);
    auto *editor = state().findChild<RouteEditorDialog *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    QTest::mouseClick(editor->typeChip(RouteType::cc), Qt::LeftButton);
    QTest::mouseClick(editor->findChild<QPushButton *>("route-editor-cancel"), Qt::LeftButton);
    waitFor([&] { return state().findChild<RouteEditorDialog *>() == nullptr; }, "editor closed");
    EXPECT_TRUE(awaitTask(client.listRoutes()).first().options.isPlain());

    // Notes only, channels 1–4 moved to 10, an octave up, at half velocity: as a user clicks it.
    QTest::mouseClick(state().routeTiles().first()->editButton(), Qt::LeftButton);
    editor = state().findChild<RouteEditorDialog *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    for (RouteType type : allRouteTypeList) {
        EXPECT_TRUE(editor->typeChip(type)->isChecked()) << "a plain route passes every type";
        if (type != RouteType::note)
            QTest::mouseClick(editor->typeChip(type), Qt::LeftButton);
    }
    for (int channel = 5; channel <= 16; ++channel)
        QTest::mouseClick(editor->channelToggle(channel), Qt::LeftButton);
    editor->toChannel()->setCurrentIndex(editor->toChannel()->findText("10"));
    editor->transposeBox()->setFocus();
    editor->transposeBox()->selectAll();
    QTest::keyClicks(editor->transposeBox(), "12");
    editor->velocityMode()->setCurrentIndex(int(RouteVelocityMode::percent));
    EXPECT_EQ(editor->velocityBox()->maximum(), 200);
    editor->velocityBox()->setValue(50);
    QTest::mouseClick(editor->doneButton(), Qt::LeftButton);

    const RouteOptions expected{.types = RouteOptions::typeBit(RouteType::note),
                                .channels = 0x000F,
                                .toChannel = 10,
                                .velocityMode = RouteVelocityMode::percent,
                                .velocity = 50};
    waitFor([&] { return awaitTask(client.listRoutes()).first().options == expected; }, "options reach the engine");
    EXPECT_EQ(awaitTask(client.listRoutes()).first().transpose, 12);
    waitFor([&] { return state().routeTiles().first()->summaryLabel() != nullptr; }, "row shows a summary");
    EXPECT_EQ(state().routeTiles().first()->summaryLabel()->text(), "Ch 1–4 → 10 · Note only · +12 · vel 50 %");

    // What a Note On on channel 3 becomes on its way, seen where the route ends.
    awaitTask(client.connectInput(drumsIn.id));
    const QList<RecordedEvent> before = awaitTask(client.lastEvents(0, 100000));
    const std::int64_t since = before.isEmpty() ? 0 : before.last().seq;
    awaitTask(client.send({0x92, 60, 100}, keysOut.id));
    awaitTask(client.send({0xB2, 7, 100}, keysOut.id));
    QList<RecordedEvent> forwarded;
    waitFor(
        [&] {
            forwarded.clear();
            for (const RecordedEvent &e : awaitTask(client.lastEvents(since, 100)))
                if (e.source == drumsIn.id.value)
                    forwarded << e;
            return !forwarded.isEmpty();
        },
        "forwarded note");
    QTest::qWait(100);
    forwarded.clear();
    for (const RecordedEvent &e : awaitTask(client.lastEvents(since, 100)))
        if (e.source == drumsIn.id.value)
            forwarded << e;
    ASSERT_EQ(forwarded.size(), 1) << "the CC stays behind";
    EXPECT_EQ(forwarded.first().raw, (std::vector<std::uint8_t>{0x99, 72, 50}));

    // The editor opens on what the route holds now.
    QTest::mouseClick(state().routeTiles().first()->editButton(), Qt::LeftButton);
    editor = state().findChild<RouteEditorDialog *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->options(), expected);
    EXPECT_EQ(editor->transpose(), 12);
    editor->reject();
}

TEST_F(RoutingPanelTest, TheEditorAndTheSummaryFitInBothThemesLanguagesAndScales)
{
    const auto [keysIn, keysOut] = makeLoopback("Keys");
    const auto [drumsIn, drumsOut] = makeLoopback("Drums");
    const RouteOptions options{.types = std::uint8_t(RouteOptions::typeBit(RouteType::note) | RouteOptions::typeBit(RouteType::cc)),
                               .channels = 0x020F,
                               .toChannel = 10,
                               .velocityMode = RouteVelocityMode::fixed,
                               .velocity = 100};
    awaitTask(client.addRoute(keysIn.id, drumsOut.id, -12, options));
    const struct {
        bool dark;
        double scale;
        const char *language;
        int width;
        const char *summary; // empty: not compared
    } cases[] = {{false, 1.0, "en", 900, "Ch 1–4, 10 → 10 · Note, CC only · −12 · vel 100"},
                 {true, 1.0, "en", 900, ""},
                 {false, 2.0, "de", 1400, "Kanal 1–4, 10 → 10 · nur Note, CC · −12 · Anschlag 100"},
                 {true, 2.0, "en", 1400, ""},
                 {false, 1.0, "ja", 700, ""}};
    for (const auto &c : cases) {
        const AppTheme theme = AppTheme::forMode(c.dark ? ThemeModePref::dark : ThemeModePref::light, c.scale);
        theme.apply();
        open(QString::fromLatin1(c.language));
        window->resize(c.width, 900);
        QTest::qWait(50);
        const QString name = QStringLiteral("%1-%2-%3").arg(c.dark ? "dark" : "light", c.language).arg(c.scale);
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(state().routeTiles().size(), 1);
        ThemedLabel *summaryLabel = state().routeTiles().first()->summaryLabel();
        ASSERT_NE(summaryLabel, nullptr);
        if (*c.summary) {
            EXPECT_EQ(summaryLabel->text(), QString::fromUtf8(c.summary));
        }
        EXPECT_TRUE(layoutProblems(panel.get()).isEmpty()) << layoutProblems(panel.get()).join('\n').toStdString();
        savePanelPicture(panel.get(), QStringLiteral("routing-options-") + name);

        QTest::mouseClick(state().routeTiles().first()->editButton(), Qt::LeftButton);
        auto *editor = state().findChild<RouteEditorDialog *>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        QTest::qWait(50);
        EXPECT_EQ(editor->windowTitle(), l10n(panel.get()).routingEditTitle());
        EXPECT_TRUE(layoutProblems(editor).isEmpty()) << layoutProblems(editor).join('\n').toStdString();
        savePanelPicture(editor, QStringLiteral("route-editor-") + name);
        editor->reject();
        QTest::qWait(20);
    }
    AppTheme::light().apply();
}
