// The Sender panel over the real engine (in-process backend): what it sends
// arrives on a loopback pair's input side and is read back from the engine.
#include "bridge_fixture.h"
#include "core/midi/engine_errors.h"
#include "features/sender/sender_panel.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "file_contents.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/form_row.h"
#include "theme/panel_header.h"
#include "theme/snack_bar.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

QList<int> bytesOf(const RecordedEvent &event)
{
    return QList<int>(event.raw.begin(), event.raw.end());
}

class SenderPanelTest : public BridgeTest
{
protected:
    AppLog &log = appServices.log();
    PreferencesController &preferences = appServices.preferences();
    MethodChannel &hostChannel = appServices.hostChannel();
    RealWindowService &windows = appServices.windows();
    QStringList hostCalls;
    PortChangeNotifier portChanges;
    std::unique_ptr<VirtualSourceController> source;
    std::unique_ptr<SenderPanel> panel;
    std::int64_t cursor = 0;

    void SetUp() override
    {
        BridgeTest::SetUp();
        AppTheme::light().apply();
        hostChannel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
            hostCalls.append(call.method);
            co_return MethodReply::success();
        });
        ASSERT_TRUE(awaitTask(client.listOutputs()).isEmpty()) << "an earlier test left output ports behind";
    }

    void TearDown() override
    {
        panel.reset();
        if (source && source->isActive())
            awaitTask(source->setActive(false, false));
        source.reset();
        BridgeTest::TearDown();
    }

    void start(MIDIClient &engine)
    {
        source = std::make_unique<VirtualSourceController>(engine, preferences, log);
        panel = std::make_unique<SenderPanel>(SenderPanel::Services{engine, portChanges, windows, *source, log});
        panel->resize(760, 900);
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
        QCoreApplication::processEvents();
    }
    void start() { start(client); }

    template <typename T> T *find(const char *key) const
    {
        T *widget = panel->findChild<T *>(QString::fromLatin1(key));
        EXPECT_NE(widget, nullptr) << key;
        return widget;
    }
    void click(const char *key) { QTest::mouseClick(find<QPushButton>(key), Qt::LeftButton); }
    void choose(const char *key, int index) { find<QComboBox>(key)->setCurrentIndex(index); }
    QString summary() const
    {
        auto *header = panel->findChild<PanelHeader *>();
        auto *label = header ? header->summary() : nullptr;
        return label ? qobject_cast<QLabel *>(label)->text() : QString();
    }

    // The messages that reached the loopback since the last call.
    QList<RecordedEvent> received(int count)
    {
        QList<RecordedEvent> events = eventsAfter(cursor, count);
        if (!events.isEmpty())
            cursor = events.last().seq;
        return events;
    }
    QList<QList<int>> receivedBytes(int count)
    {
        QList<QList<int>> bytes;
        for (const RecordedEvent &event : received(count))
            bytes.append(bytesOf(event));
        return bytes;
    }
    void expectNothingMore()
    {
        QTest::qWait(100);
        EXPECT_TRUE(awaitTask(client.lastEvents(cursor, 100)).isEmpty());
    }
    // Later reads see only what was sent after this.
    void markStart()
    {
        const QList<RecordedEvent> all = awaitTask(client.lastEvents(0, 100000));
        cursor = all.isEmpty() ? 0 : all.last().seq;
    }
};

// A client whose publishing always fails, with the real engine for everything else.
class RefusingClient : public EngineClient
{
public:
    using EngineClient::EngineClient;
    QCoro::Task<PortId> publishSource(QString) override
    {
        throw EngineError(QStringLiteral("no virtual ports on this system"));
        co_return PortId{};
    }
};

} // namespace

TEST_F(SenderPanelTest, ShowsProgressUntilLoadedThenTheFormWithItsTarget)
{
    openLoopback();
    source = std::make_unique<VirtualSourceController>(client, preferences, log);
    panel = std::make_unique<SenderPanel>(SenderPanel::Services{client, portChanges, windows, *source, log});
    EXPECT_TRUE(panel->isLoading());
    EXPECT_NE(panel->findChild<QWidget *>("sender-loading"), nullptr);
    EXPECT_EQ(panel->findChild<QWidget *>("sender-content"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
    panel->resize(760, 900);
    panel->show();
    QCoreApplication::processEvents();

    ASSERT_TRUE(panel->target());
    // The engine's own ports say what they are.
    EXPECT_EQ(summary(), "→ Tonoscope · loopback");
    EXPECT_EQ(find<QComboBox>("sender-output")->currentText(), "Tonoscope · loopback");
    EXPECT_EQ(find<QComboBox>("sender-output")->toolTip(), l10n(panel.get()).senderOutputTooltip());
    EXPECT_TRUE(find<QPushButton>("sender-send-note")->isEnabled());
    EXPECT_EQ(find<QComboBox>("sender-note")->currentText(), "C4  (60)");
    EXPECT_EQ(find<QComboBox>("sender-controller")->currentText(), "CC 7 · Volume");
    EXPECT_EQ(find<QComboBox>("sender-program")->currentText(), "1");
    EXPECT_EQ(find<QComboBox>("sender-channel")->currentText(), "1");
    EXPECT_EQ(find<QLineEdit>("sender-sysex")->text(), "F0 7E 7F 06 01 F7");
    EXPECT_EQ(find<QLabel>("sender-pitch-value")->text(), "0");
    EXPECT_EQ(find<QLabel>("sender-velocity-value")->text(), "100");
    // The builtin engine supports loopback ports, so the source switch is there.
    EXPECT_NE(panel->findChild<ToggleSwitch *>("sender-source-switch"), nullptr);
    for (FormRow *row : panel->findChildren<FormRow *>())
        EXPECT_EQ(row->labelColumn()->width(), AppTheme::current().px(SenderPanel::labelWidth)) << row->label()->text().toStdString();
    const auto labels = panel->findChildren<FormRow *>();
    EXPECT_EQ(labels.first()->label()->text(), "Send to");

    // The rows line up: the three sliders end at one x, and the source
    // switch sits at its row's end, as the Send buttons do.
    const auto rightOf = [&](const QWidget *widget) { return widget->mapTo(panel.get(), QPoint(widget->width(), 0)).x(); };
    const int sliderEnd = rightOf(find<QSlider>("sender-velocity"));
    EXPECT_EQ(rightOf(find<QSlider>("sender-cc-value")), sliderEnd);
    EXPECT_EQ(rightOf(find<QSlider>("sender-pitch")), sliderEnd);
    EXPECT_EQ(rightOf(panel->findChild<ToggleSwitch *>("sender-source-switch")), rightOf(find<QPushButton>("sender-send-note")));
}

TEST_F(SenderPanelTest, WithoutOutputsSaysSoAndSendsNothing)
{
    start();
    EXPECT_FALSE(panel->target());
    EXPECT_EQ(summary(), "No target");
    EXPECT_TRUE(find<QLabel>("sender-no-outputs")->isVisible());
    EXPECT_FALSE(find<QComboBox>("sender-output")->isVisible());
    for (const char *key : {"sender-send-note", "sender-send-program", "sender-send-cc", "sender-send-pitch",
                            "sender-send-sysex"})
        EXPECT_FALSE(find<QPushButton>(key)->isEnabled()) << key;
    // Enter still checks the text.
    find<QLineEdit>("sender-sysex")->setText("F0 80 F7");
    QTest::keyClick(find<QLineEdit>("sender-sysex"), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->sysexError().has_value(); }, 2000));
    EXPECT_EQ(*panel->sysexError(), l10n(panel.get()).senderSysexFrame());
}

TEST_F(SenderPanelTest, EachSendButtonSendsItsMessageOnTheChosenChannel)
{
    openLoopback();
    start();
    markStart();
    choose("sender-channel", 15);
    choose("sender-program", 0);
    click("sender-send-program");
    EXPECT_EQ(receivedBytes(1), QList<QList<int>>({{0xCF, 0x00}}));

    choose("sender-controller", 10);
    find<QSlider>("sender-cc-value")->setValue(100);
    expectNothingMore(); // moving a slider sends nothing
    click("sender-send-cc");
    EXPECT_EQ(receivedBytes(1), QList<QList<int>>({{0xBF, 10, 100}}));

    find<QSlider>("sender-pitch")->setValue(-8192);
    EXPECT_EQ(find<QLabel>("sender-pitch-value")->text(), "-8192");
    click("sender-send-pitch");
    EXPECT_EQ(receivedBytes(1), QList<QList<int>>({{0xEF, 0x00, 0x00}}));
    find<QSlider>("sender-pitch")->setValue(8191);
    EXPECT_EQ(find<QLabel>("sender-pitch-value")->text(), "+8191");
    click("sender-pitch-center");
    EXPECT_EQ(receivedBytes(1), QList<QList<int>>({{0xEF, 0x00, 0x40}}));
    EXPECT_EQ(find<QSlider>("sender-pitch")->value(), 0);

    click("sender-send-sysex");
    EXPECT_EQ(receivedBytes(1), QList<QList<int>>({{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}));
}

TEST_F(SenderPanelTest, ReleasingASliderSendsItsValue)
{
    openLoopback();
    start();
    markStart();
    const std::pair<const char *, QList<int>> cases[] = {
        {"sender-cc-value", {0xB0, 7, 64}},
        {"sender-pitch", {0xE0, 0x00, 0x60}}, // 4096 + 8192 = 12288 = 0x60 << 7
    };
    for (const auto &[key, bytes] : cases) {
        auto *slider = find<QSlider>(key);
        slider->setSliderDown(true);
        slider->setValue(slider->minimum() < 0 ? 4096 : 64);
        expectNothingMore();
        slider->setSliderDown(false);
        EXPECT_EQ(receivedBytes(1), QList<QList<int>>({bytes})) << key;
    }
}

TEST_F(SenderPanelTest, NoteOffFollowsAfter300MsWithTheChannelAndNoteSelectedThen)
{
    openLoopback();
    start();
    markStart();
    find<QSlider>("sender-velocity")->setValue(90);
    click("sender-send-note");
    choose("sender-channel", 1);
    choose("sender-note", 62);
    const QList<RecordedEvent> events = received(2);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(bytesOf(events[0]), QList<int>({0x90, 60, 90}));
    EXPECT_EQ(bytesOf(events[1]), QList<int>({0x81, 62, 0}));
    EXPECT_GE(events[1].deltaMs, 250) << "the Note Off waits its 300 ms";

    // Two notes overlap: each gets its own Note Off.
    click("sender-send-note");
    QTest::qWait(100);
    choose("sender-note", 64);
    click("sender-send-note");
    EXPECT_EQ(receivedBytes(4),
              QList<QList<int>>({{0x91, 62, 90}, {0x91, 64, 90}, {0x81, 64, 0}, {0x81, 64, 0}}));
}

TEST_F(SenderPanelTest, SysexErrorsStayUntilTheNextSend)
{
    openLoopback();
    start();
    markStart();
    auto *field = find<QLineEdit>("sender-sysex");
    const AppLocalizations &texts = l10n(panel.get());
    const std::pair<const char *, QString> refused[] = {
        {"F0 7E7F F7", texts.senderSysexInvalid("7E7F")},
        {"F0 0x F7", texts.senderSysexInvalid("0x")},
        {"F0 -1 F7", texts.senderSysexInvalid("-1")},
        {"F0 80 F7", texts.senderSysexFrame()},
        {"F0", texts.senderSysexFrame()},
    };
    for (const auto &[text, error] : refused) {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->sysexError() == error; }, 2000)) << text;
        EXPECT_TRUE(find<QLabel>("sender-sysex-error")->isVisible());
        EXPECT_EQ(find<QLabel>("sender-sysex-error")->text(), error);
        EXPECT_TRUE(field->property("error").toBool());
    }
    expectNothingMore();
    field->setText("f0,0x7e,7f,06,01,f7");
    EXPECT_TRUE(panel->sysexError().has_value()) << "editing keeps the error";
    click("sender-send-sysex");
    EXPECT_EQ(receivedBytes(1), QList<QList<int>>({{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}));
    EXPECT_FALSE(panel->sysexError().has_value());
    EXPECT_FALSE(find<QLabel>("sender-sysex-error")->isVisible());
}

TEST_F(SenderPanelTest, KeepsItsTargetAcrossReloadsAndFollowsThePublishedSource)
{
    openLoopback();
    start();
    openLoopback();
    portChanges.increment();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QComboBox>("sender-output")->count() == 2; }, 5000));
    choose("sender-output", 1);
    const PortId chosen = panel->target()->id;
    EXPECT_EQ(chosen, panel->outputs()[1].id);
    portChanges.increment();
    QTest::qWait(200);
    EXPECT_EQ(panel->target()->id, chosen) << "a reload keeps the target by id";

    auto *toggle = find<ToggleSwitch>("sender-source-switch");
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->isActive() && panel->target() && panel->target()->id == *source->port(); }, 5000));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(summary(), "→ Tonoscope · virtual source");
    bool activeDescription = false;
    for (FormRow *row : panel->findChildren<FormRow *>())
        activeDescription |= row->description() && row->description()->text() == l10n(panel.get()).senderPublishActive();
    EXPECT_TRUE(activeDescription);
}

TEST_F(SenderPanelTest, AFailedSourceShowsTheControllersErrorInASnackBar)
{
    RefusingClient refusing{binding};
    start(refusing);
    QTest::mouseClick(find<ToggleSwitch>("sender-source-switch"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(panel.get()) != nullptr; }, 5000));
    EXPECT_EQ(SnackBar::current(panel.get())->message(),
              l10n(panel.get()).senderMidiSourceError("no virtual ports on this system"));
    EXPECT_FALSE(source->isActive());
}

TEST_F(SenderPanelTest, FocusOnTheSysexFieldActivatesTheApp)
{
    start();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(find<QLineEdit>("sender-sysex"), &focusIn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostCalls.contains("activateApp"); }, 2000));
}

TEST_F(SenderPanelTest, AHostThatDeclinesToActivateLeavesAWarning)
{
    hostChannel.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodReply> {
        co_return MethodReply::failure(QStringLiteral("declined"), QStringLiteral("another window keeps the focus"));
    });
    start();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(find<QLineEdit>("sender-sysex"), &focusIn);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fileText(log.path()).contains("[sender] activateApp for the SysEx field FAILED: "); }, 2000));
    const QString text = fileText(log.path());
    EXPECT_TRUE(text.contains("another window keeps the focus"));
    EXPECT_FALSE(text.contains("ERROR")) << text.toStdString();
}

TEST_F(SenderPanelTest, DropDownListsOpenAtMost360PixelsHigh)
{
    start();
    for (const char *key : {"sender-note", "sender-controller", "sender-program"}) {
        auto *combo = find<QComboBox>(key);
        combo->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 2000)) << key;
        EXPECT_LE(combo->view()->window()->height(), AppTheme::current().px(SenderPanel::dropdownMaxHeight)) << key;
        combo->hidePopup();
    }
}
