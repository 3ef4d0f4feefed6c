// The virtual keyboard over the real engine (in-process backend): notes go to
// a loopback pair and are read back from its input side; mouse and keys are
// real QTest events on the panel and its piano.
#include "bridge_fixture.h"
#include "core/diagnostics/app_log.h"
#include "core/midi/engine_errors.h"
#include "features/keyboard/keyboard_panel.h"
#include "features/keyboard/keyboard_target_dialog.h"
#include "features/keyboard/piano_layout.h"
#include "features/keyboard/piano_widget.h"
#include "file_contents.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Copies the raw bytes of a recorded event into a list of ints, so a whole run of messages can be
// compared against brace literals such as {0x90, 60, 100}.
QList<int> bytesOf(const RecordedEvent &event)
{
    return QList<int>(event.raw.begin(), event.raw.end());
}

using Bytes = QList<QList<int>>;

// Fixture that builds a KeyboardPanel over the engine, drives it with real mouse and key events,
// and reads back what the loopback's input side recorded.
class KeyboardPanelTest : public BridgeTest
{
protected:
    // The panel writes its warnings to this log; the refused-questions test reads its file back.
    AppLog &log = appServices.log();
    std::unique_ptr<KeyboardPanel> panel;
    // Sequence number of the last recorded event already consumed. Only events after it count as
    // sent by the current step.
    std::int64_t cursor = 0;

    // The light theme is applied before any panel is built. No output port may be left over,
    // because several tests count the outputs the panel lists, for example exactly two after two
    // loopbacks.
    void SetUp() override
    {
        BridgeTest::SetUp();
        AppTheme::light().apply();
        ASSERT_TRUE(awaitTask(client.listOutputs()).isEmpty()) << "an earlier test left output ports behind";
    }
    // The panel goes first because it holds the client and may still be asking it. Panic then
    // silences any note a failed test left sounding before the bridge is torn down.
    void TearDown() override
    {
        panel.reset();
        awaitTask(client.panic());
        BridgeTest::TearDown();
    }

    // Takes the engine the panel talks to, so a test can pass a StallingClient. Recorded events
    // are always read through the fixture's own client. The cursor jumps to the newest recorded
    // event, so notes from an earlier case in the same test are never read as this panel's. The
    // call returns only after the panel's first load ends (at most 5 s) and pending layout events
    // have run.
    void start(MIDIClient &engine, QSize size = QSize(720, 300))
    {
        const QList<RecordedEvent> all = awaitTask(client.lastEvents(0, 100000));
        cursor = all.isEmpty() ? 0 : all.last().seq;
        panel = std::make_unique<KeyboardPanel>(engine, log);
        panel->resize(size);
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
        QCoreApplication::processEvents();
    }

    void start(QSize size = QSize(720, 300)) { start(client, size); }

    PianoWidget &piano() { return *panel->piano(); }
    // A point of the piano box given in its own logical pixels.
    QPoint at(double x, double y) { return QPointF(x, y).toPoint(); }
    // The tests take the keys to span the piano's height less 6 pixels, with the black keys ending
    // at 62 % of that. A press at blackEnd() + 20 therefore lands on a white key below the black
    // ones.
    double keysHeight() { return piano().height() - 6; }
    double blackEnd() { return keysHeight() * 0.62; }

    // Waits through eventsAfter for count events past the cursor and moves the cursor to the last
    // one. Each message is consumed once, so a later call sees only newer traffic. If nothing
    // arrived, the cursor stays where it was.
    Bytes received(int count)
    {
        Bytes bytes;
        const QList<RecordedEvent> events = eventsAfter(cursor, count);
        for (const RecordedEvent &event : events)
            bytes.append(bytesOf(event));
        if (!events.isEmpty())
            cursor = events.last().seq;
        return bytes;
    }
    // Gives the engine 100 ms, then returns whatever came after the cursor without moving it. An
    // empty result means the step sent nothing.
    Bytes nothingMore()
    {
        QTest::qWait(100);
        Bytes bytes;
        for (const RecordedEvent &event : awaitTask(client.lastEvents(cursor, 100)))
            bytes.append(bytesOf(event));
        return bytes;
    }
    // sendEvent delivers synchronously to the panel itself. A test that builds its own QKeyEvent
    // can therefore check isAccepted() right after. The text carries the produced letter, which is
    // what the panel maps to a note.
    void keyEvent(QEvent::Type type, Qt::Key key, const QString &text, bool repeat = false,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers, text, repeat);
        QCoreApplication::sendEvent(panel.get(), &event);
    }
    void down(Qt::Key key, const QString &text, bool repeat = false) { keyEvent(QEvent::KeyPress, key, text, repeat); }
    void up(Qt::Key key, const QString &text) { keyEvent(QEvent::KeyRelease, key, text); }
};

// A client that, while told to, refuses the two questions the keyboard keeps
// asking, with the real engine for everything else.
class StallingClient : public EngineClient
{
public:
    using EngineClient::EngineClient;
    // While true, both overrides below throw EngineError instead of asking the real engine. Every
    // other call still goes through.
    bool refusing = false;
    QCoro::Task<QList<PortInfo>> listOutputs() override
    {
        if (refusing)
            throw EngineError(QStringLiteral("engine stopped"));
        co_return co_await EngineClient::listOutputs();
    }
    QCoro::Task<QList<ActiveNote>> activeNotes() override
    {
        if (refusing)
            throw EngineError(QStringLiteral("engine stopped"));
        co_return co_await EngineClient::activeNotes();
    }
};

} // namespace

// At the default size the piano is 700 pixels wide. At y = 10 the pointer is over the black keys'
// height, so moving from x = 10 to 37 to 62 walks C4 (60), C#4 (61), D4 (62). Each step sends the
// old key's Note Off before the new key's Note On.
TEST_F(KeyboardPanelTest, GlidesAlongTheUpperPartPlayTheBlackKeyBetween)
{
    openLoopback();
    start();
    ASSERT_EQ(piano().width(), 700);
    QTest::mousePress(&piano(), Qt::LeftButton, {}, at(10, 10));
    EXPECT_EQ(received(1), Bytes({{0x90, 60, 100}}));
    QTest::mouseMove(&piano(), at(37, 10));
    EXPECT_EQ(received(2), Bytes({{0x80, 60, 0}, {0x90, 61, 100}}));
    QTest::mouseMove(&piano(), at(62, 10));
    EXPECT_EQ(received(2), Bytes({{0x80, 61, 0}, {0x90, 62, 100}}));
    QTest::mouseRelease(&piano(), Qt::LeftButton, {}, at(62, 10));
    EXPECT_EQ(received(1), Bytes({{0x80, 62, 0}}));
    EXPECT_TRUE(panel->sounding().isEmpty());
}

// Below the black keys, x = 37 is still C4, so the glide jumps straight from C4 to D4 with no C#4
// between.
TEST_F(KeyboardPanelTest, GlidesAlongTheLowerPartSkipTheBlackKey)
{
    openLoopback();
    start();
    const double y = blackEnd() + 20;
    QTest::mousePress(&piano(), Qt::LeftButton, {}, at(10, y));
    EXPECT_EQ(received(1), Bytes({{0x90, 60, 100}}));
    QTest::mouseMove(&piano(), at(37, y));
    EXPECT_EQ(nothingMore(), Bytes()) << "still C4 under the pointer";
    QTest::mouseMove(&piano(), at(62, y));
    EXPECT_EQ(received(2), Bytes({{0x80, 60, 0}, {0x90, 62, 100}}));
    // Leaving downwards keeps the glide: white keys are hit at any height.
    QTest::mouseMove(&piano(), at(62, piano().height() + 40));
    EXPECT_EQ(nothingMore(), Bytes());
    // Leaving sideways ends it; coming back plays nothing until the next press.
    QTest::mouseMove(&piano(), at(-5, y));
    EXPECT_EQ(received(1), Bytes({{0x80, 62, 0}}));
    QTest::mouseMove(&piano(), at(10, y));
    QTest::mouseRelease(&piano(), Qt::LeftButton, {}, at(10, y));
    EXPECT_EQ(nothingMore(), Bytes());
}

// Each case starts a new panel, so the octave shift is back to zero before its shifts are typed. A
// shift is 12 semitones: three periods lift "p" from 75 to 111, and a fourth period changes
// nothing because the shift stops at +36. Three commas bring "a" from 60 down to 24.
TEST_F(KeyboardPanelTest, ComputerKeysFollowTheOctaveShift)
{
    struct KeyCase {
        QList<std::pair<Qt::Key, QString>> shifts;
        std::pair<Qt::Key, QString> key;
        int note;
    };
    const std::pair<Qt::Key, QString> period{Qt::Key_Period, "."}, comma{Qt::Key_Comma, ","};
    const KeyCase cases[] = {
        {{}, {Qt::Key_A, "a"}, 60},
        {{}, {Qt::Key_K, "k"}, 72},
        {{}, {Qt::Key_P, "p"}, 75},
        {{}, {Qt::Key_W, "W"}, 61}, // with Shift held the letter still plays
        {{period, period, period}, {Qt::Key_P, "p"}, 111},
        {{period, period, period, period}, {Qt::Key_P, "p"}, 111},
        {{comma, comma, comma}, {Qt::Key_A, "a"}, 24},
        // The produced letter counts, not the key's place: "q" on a key that
        // another layout calls A plays nothing; "a" from any key plays C4.
        {{}, {Qt::Key_Q, "a"}, 60},
    };
    openLoopback();
    // All cases share one loopback. start() moves the cursor past the previous case's Note Off.
    for (const KeyCase &c : cases) {
        start();
        for (const auto &[key, text] : c.shifts)
            down(key, text);
        down(c.key.first, c.key.second);
        EXPECT_EQ(received(1), Bytes({{0x90, c.note, 100}})) << c.key.second.toStdString() << " after " << c.shifts.size();
        up(c.key.first, c.key.second);
        EXPECT_EQ(received(1), Bytes({{0x80, c.note, 0}})) << c.key.second.toStdString();
    }
    start();
    for (int i = 0; i < 3; ++i)
        down(Qt::Key_Period, ".");
    // Built by hand rather than through down(), so its accepted flag can be read after the panel
    // has handled it.
    QKeyEvent fourth(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, ".");
    QCoreApplication::sendEvent(panel.get(), &fourth);
    EXPECT_FALSE(fourth.isAccepted()) << "a fourth period is not handled";
    EXPECT_EQ(panel->octaveShift(), 36);
    // A letter with no note is left unaccepted, so it can reach other handlers.
    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
    QCoreApplication::sendEvent(panel.get(), &unknown);
    EXPECT_FALSE(unknown.isAccepted());
}

// A repeat and a second press of a key already held both send nothing: one Note On per hold. A
// repeat of an unmapped key is not accepted either.
TEST_F(KeyboardPanelTest, RepeatsAreSwallowedAndModifiedKeysPassOn)
{
    openLoopback();
    start();
    down(Qt::Key_A, "a");
    down(Qt::Key_A, "a", true);
    down(Qt::Key_A, "a");
    EXPECT_EQ(received(1), Bytes({{0x90, 60, 100}}));
    EXPECT_EQ(nothingMore(), Bytes()) << "one Note On for a held key";
    QKeyEvent repeatOther(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z", true);
    QCoreApplication::sendEvent(panel.get(), &repeatOther);
    EXPECT_FALSE(repeatOther.isAccepted());
    up(Qt::Key_A, "a");
    EXPECT_EQ(received(1), Bytes({{0x80, 60, 0}}));

    // With Control, Alt or Meta held, a mapped letter is neither accepted nor played, so shortcuts
    // reach the rest of the window.
    for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_S, modifier, "s");
        QCoreApplication::sendEvent(panel.get(), &event);
        EXPECT_FALSE(event.isAccepted()) << modifier;
    }
    EXPECT_EQ(nothingMore(), Bytes());

    // Turning computer keys off through the toolbar button changes its tooltip, and letters stop
    // playing.
    QTest::mouseClick(panel->findChild<QToolButton *>("keyboard-computer-keys"), Qt::LeftButton);
    EXPECT_FALSE(panel->computerKeys());
    EXPECT_EQ(panel->findChild<QToolButton *>("keyboard-computer-keys")->toolTip(), l10n(panel.get()).keyboardComputerOff());
    down(Qt::Key_A, "a");
    EXPECT_EQ(nothingMore(), Bytes());
}

// The period raises the shift to +12 while "a" is held. The release then maps to 72, which is not
// sounding, so C4 (60) stays on in the panel and on the piano.
TEST_F(KeyboardPanelTest, AKeyHeldAcrossAnOctaveChangeSoundsUntilReleaseAll)
{
    openLoopback();
    start();
    down(Qt::Key_A, "a");
    EXPECT_EQ(received(1), Bytes({{0x90, 60, 100}}));
    down(Qt::Key_Period, ".");
    up(Qt::Key_A, "a");
    EXPECT_EQ(nothingMore(), Bytes()) << "the release means note 72 now, which is not held";
    EXPECT_TRUE(panel->sounding().contains("0:60"));
    EXPECT_TRUE(piano().activeNotes().contains(60));

    // A right click plays the key under it while down, then releases all.
    const double y = blackEnd() + 20;
    // At x = 110 below the black keys the pointer is over E4 (64). With the +12 shift that becomes
    // E5 (76).
    QTest::mousePress(&piano(), Qt::RightButton, {}, at(110, y));
    EXPECT_EQ(received(1), Bytes({{0x90, 76, 100}})); // E5 at shift +12
    QTest::mouseRelease(&piano(), Qt::RightButton, {}, at(110, y));
    // Releasing the right button switches off both sounding notes. The order of their Note Offs is
    // not fixed, so the list is sorted before comparing.
    Bytes rest = received(2);
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, Bytes({{0x80, 60, 0}, {0x80, 76, 0}}));
    EXPECT_TRUE(panel->sounding().isEmpty());
}

// Channel index 1 turns status bytes 0x90/0x80 into 0x91/0x81. Sounding notes are keyed as
// "channel:note", so "0:60" is C4 on the first channel.
TEST_F(KeyboardPanelTest, ReleaseAllLeavesNotesOfAnotherChannelSounding)
{
    openLoopback();
    start();
    down(Qt::Key_A, "a");
    EXPECT_EQ(received(1), Bytes({{0x90, 60, 100}}));
    panel->findChild<QComboBox *>("keyboard-channel")->setCurrentIndex(1);
    EXPECT_EQ(panel->channel(), 1);
    down(Qt::Key_D, "d");
    EXPECT_EQ(received(1), Bytes({{0x91, 64, 100}}));
    const double y = blackEnd() + 20;
    // mouseClick presses and releases. The press plays C4 on channel 1, and the release switches
    // off that channel's C4 and E4 (64). The C4 held on channel 0 keeps sounding.
    QTest::mouseClick(&piano(), Qt::RightButton, {}, at(10, y));
    Bytes sent = received(3);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, Bytes({{0x81, 60, 0}, {0x81, 64, 0}, {0x91, 60, 100}}));
    EXPECT_EQ(panel->sounding(), QSet<QString>({"0:60"}));
    EXPECT_FALSE(piano().activeNotes().contains(60)) << "channel 2 is shown; its notes are off";
}

// No loopback is opened, so the output list is empty and the panel has no target. Clicks and
// letters then neither sound nor light a key.
TEST_F(KeyboardPanelTest, WithoutATargetNothingSoundsOrLights)
{
    start();
    EXPECT_FALSE(panel->target());
    QTest::mouseClick(&piano(), Qt::LeftButton, {}, at(10, 150));
    down(Qt::Key_S, "s");
    EXPECT_TRUE(panel->sounding().isEmpty());
    EXPECT_TRUE(piano().activeNotes().isEmpty());
    EXPECT_EQ(panel->findChild<QComboBox *>("keyboard-output")->count(), 0);
}

// G4 (67) is sent on channel index 2 straight through the loopback output. The panel learns of it
// by asking the engine for active notes, which is why each check waits up to 3 s.
TEST_F(KeyboardPanelTest, LightsNotesTheEngineReportsOnTheSelectedChannel)
{
    const Loop loop = openLoopback();
    start();
    awaitTask(client.send({0x92, 67, 90}, loop.output));
    panel->findChild<QComboBox *>("keyboard-channel")->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return piano().activeNotes().contains(67); }, 3000));
    EXPECT_TRUE(panel->isActive(67));
    EXPECT_NE(piano().keyFill(67), piano().keyFill(69)) << "G4 lit, A4 not";
    panel->findChild<QComboBox *>("keyboard-channel")->setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !piano().activeNotes().contains(67); }, 3000));
    // Switches the note off so it does not stay active in the engine for later tests.
    awaitTask(client.send({0x82, 67, 0}, loop.output));
}

// A quiet load only counts a change when the listed outputs differ. Here it counts none on an
// unchanged list and one after a second loopback appears. The chosen target is kept as long as it
// is still listed.
TEST_F(KeyboardPanelTest, QuietRefreshRebuildsOnlyWhenTheOutputsChanged)
{
    openLoopback();
    start();
    const int changes = panel->outputListChanges();
    awaitTask(panel->loadOutputs(true));
    EXPECT_EQ(panel->outputListChanges(), changes);
    const PortInfo first = *panel->target();
    openLoopback();
    awaitTask(panel->loadOutputs(true));
    EXPECT_EQ(panel->outputListChanges(), changes + 1);
    EXPECT_EQ(panel->findChild<QComboBox *>("keyboard-output")->count(), 2);
    EXPECT_EQ(*panel->target(), first) << "the target stays while it is listed";
    awaitTask(panel->loadOutputs(false));
    EXPECT_EQ(panel->outputListChanges(), changes + 2) << "a full load always stores the list";
}

// The panel asks the stalling client while events are read through the fixture's client. Once
// refused, the panel keeps the last output list and target and writes warnings marked FAILED
// rather than errors.
TEST_F(KeyboardPanelTest, RefusedQuestionsKeepTheLastAnswersAndLeaveWarnings)
{
    const Loop loop = openLoopback();
    StallingClient stalling{binding};
    start(stalling);
    const QList<PortInfo> listed = panel->outputs();
    ASSERT_EQ(listed.size(), 1);
    stalling.refusing = true;
    awaitTask(panel->loadOutputs());
    EXPECT_EQ(panel->outputs(), listed);
    EXPECT_EQ(panel->target(), listed.first());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fileText(log.path()).contains("[keyboard] poll active notes FAILED: engine stopped"); }, 2000));
    const QString text = fileText(log.path());
    EXPECT_TRUE(text.contains("[keyboard] list outputs FAILED: engine stopped"));
    EXPECT_FALSE(text.contains("ERROR")) << text.toStdString();

    stalling.refusing = false;
    awaitTask(client.send({0x90, 64, 90}, loop.output));
    // After refusals stop, the active-notes poll lights E4 (64) again, so a failed poll does not
    // end polling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return piano().activeNotes().contains(64); }, 3000)) << "polls go on";
    awaitTask(client.send({0x80, 64, 0}, loop.output));
    // stalling is a local of this test and is destroyed when the test ends, before TearDown runs.
    // The panel, which holds a reference to it, must be destroyed first.
    panel.reset(); // before the client it asks
}

TEST_F(KeyboardPanelTest, ToolbarShowsWhatFitsItsWidth)
{
    struct WidthCase {
        int width;
        bool title, velocity, refresh;
    };
    // Items drop out as the width shrinks: the title below 760, then velocity below 700, then
    // refresh below 600. The octave and channel controls stay at every width.
    const WidthCase cases[] = {
        {800, true, true, true},
        {760, true, true, true},
        {700, false, true, true},
        {600, false, false, true},
        {500, false, false, false},
    };
    start();
    for (const WidthCase &c : cases) {
        panel->resize(c.width, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->findChild<QWidget *>("keyboard-title")->isVisible(), c.title) << c.width;
        EXPECT_EQ(panel->findChild<QWidget *>("keyboard-velocity")->isVisible(), c.velocity) << c.width;
        EXPECT_EQ(panel->findChild<QWidget *>("keyboard-refresh")->isVisible(), c.refresh) << c.width;
        EXPECT_TRUE(panel->findChild<QWidget *>("keyboard-octave")->isVisible()) << c.width;
        EXPECT_TRUE(panel->findChild<QWidget *>("keyboard-channel")->isVisible()) << c.width;
    }
}

// The range label covers two octaves from C4 at shift zero, and the hint gains an "(oct ±n)"
// suffix once shifted.
TEST_F(KeyboardPanelTest, OctaveButtonsRangeAndHint)
{
    start();
    auto *up = panel->findChild<QToolButton *>("keyboard-octave-up");
    auto *downButton = panel->findChild<QToolButton *>("keyboard-octave-down");
    auto *range = panel->findChild<QLabel *>("keyboard-octave-range");
    EXPECT_EQ(range->text(), "C4–B5");
    EXPECT_EQ(panel->octaveHint(), "A–P = C4 · , / . = octave");
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(range->text(), "C5–B6");
    EXPECT_EQ(panel->octaveHint(), "A–P = C4 · , / . = octave  (oct +1)");
    EXPECT_EQ(range->toolTip(), panel->octaveHint());
    // From +1, four clicks reach -3 (-36 semitones). The fifth click finds the button disabled at
    // the lower limit, and the piano's own shift follows the panel's.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(downButton, Qt::LeftButton);
    EXPECT_EQ(panel->octaveShift(), -36);
    EXPECT_FALSE(downButton->isEnabled());
    EXPECT_EQ(range->text(), "C1–B2");
    EXPECT_EQ(panel->octaveHint(), "A–P = C4 · , / . = octave  (oct -3)");
    EXPECT_EQ(piano().octaveShift(), -36);
}

// At a height of 180 the panel is compact: the toolbar is hidden, and a pill naming the target
// floats at the top right, inset by 8 theme-scaled pixels on each side.
TEST_F(KeyboardPanelTest, CompactLayoutChoosesTheTargetThroughThePillsDialog)
{
    openLoopback();
    openLoopback();
    start(QSize(700, 180));
    EXPECT_TRUE(panel->isCompact());
    EXPECT_FALSE(panel->findChild<QWidget *>("keyboard-toolbar")->isVisible());
    auto *pill = panel->findChild<QFrame *>("keyboard-pill");
    ASSERT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->geometry().right(), panel->width() - 1 - AppTheme::current().px(8));
    EXPECT_EQ(pill->y(), AppTheme::current().px(8));
    EXPECT_EQ(panel->findChild<QLabel *>("keyboard-pill-target")->text(), "Tonoscope · loopback");
    const PortInfo first = panel->outputs()[0], second = panel->outputs()[1];
    EXPECT_EQ(*panel->target(), first);

    // The dialog marks the current target's row as selected. Clicking another row makes that
    // output the target and closes the dialog.
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(4, pill->height() / 2));
    ASSERT_NE(panel->targetDialog(), nullptr);
    KeyboardTargetDialog *dialog = panel->targetDialog();
    EXPECT_LE(dialog->card()->width(), AppTheme::current().px(280));
    EXPECT_LE(dialog->card()->height(), AppTheme::current().px(150));
    ASSERT_EQ(dialog->rows().size(), 2);
    EXPECT_TRUE(dialog->rows()[0]->property("selected").toBool());
    EXPECT_FALSE(dialog->rows()[1]->property("selected").toBool());
    QTest::mouseClick(dialog->rows()[1], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->targetDialog() == nullptr; }, 2000));
    EXPECT_EQ(*panel->target(), second);

    // A click outside the card, and Close, leave the target as it is.
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(4, pill->height() / 2));
    ASSERT_NE(panel->targetDialog(), nullptr);
    EXPECT_TRUE(panel->targetDialog()->rows()[1]->property("selected").toBool());
    // The point (2, 2) of the dialog lies outside its card, so the click dismisses it. Neither
    // this nor Close changes the target.
    QTest::mouseClick(panel->targetDialog(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->targetDialog() == nullptr; }, 2000));
    QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(4, pill->height() / 2));
    ASSERT_NE(panel->targetDialog(), nullptr);
    EXPECT_EQ(panel->targetDialog()->closeButton()->toolTip(), l10n(panel.get()).keyboardCloseTargetTooltip());
    QTest::mouseClick(panel->targetDialog()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->targetDialog() == nullptr; }, 2000));
    EXPECT_EQ(*panel->target(), second);

    // At a height of 201 the panel leaves compact mode: the pill hides and the toolbar returns.
    panel->resize(700, 201);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isCompact());
    EXPECT_FALSE(pill->isVisible());
    EXPECT_TRUE(panel->findChild<QWidget *>("keyboard-toolbar")->isVisible());
}

// At the window's smallest size (400 x 160 below its pin strip, or what the panel
// asks for at its scale) and at 200 %: the
// piano fits, the pill floats above the keys and never over one (a click on any
// key plays it), and every note name drawn fits its key whole; the C keys keep
// theirs, and no black key shows a name cut down to "#".
TEST_F(KeyboardPanelTest, AtItsSmallestAndAt200PercentKeysAndNamesStayWholeAndFree)
{
    openLoopback();
    const struct {
        QSize size;
        double scale;
    } cases[] = {{{400, 160}, 1.0}, {{400, 160}, 2.0}, {{800, 320}, 2.0}, {{560, 240}, 1.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3").arg(c.size.width()).arg(c.size.height()).arg(c.scale).toStdString());
        AppTheme::forMode(ThemeModePref::light, c.scale).apply();
        start(c.size);
        // The window never gets smaller than the panel asks for at its scale.
        panel->resize(c.size.expandedTo(panel->minimumSizeHint()));
        QCoreApplication::processEvents();
        // The piano's geometry is relative to its parent, so it is moved into the panel's
        // coordinates before the containment checks.
        const QRect pianoRect = piano().geometry().translated(piano().parentWidget()->mapTo(panel.get(), QPoint()));
        EXPECT_TRUE(panel->rect().contains(pianoRect)) << "the piano fits the window";
        auto *pill = panel->findChild<QFrame *>("keyboard-pill");
        if (panel->isCompact()) {
            ASSERT_TRUE(pill->isVisible());
            const QRect pillRect(pill->mapTo(panel.get(), QPoint()), pill->size());
            EXPECT_TRUE(panel->rect().contains(pillRect));
            EXPECT_FALSE(pillRect.intersects(pianoRect)) << "the pill lies over the keys";
        }

        // The names: whole inside their keys, on white keys below the black ones.
        const QList<piano::KeyRect> keys = piano::keyRects(piano().logicalSize(), 0);
        QSet<int> named;
        for (const PianoWidget::KeyLabel &label : piano().labels()) {
            named.insert(label.note);
            const auto key = std::find_if(keys.begin(), keys.end(), [&](const piano::KeyRect &k) { return k.note == label.note; });
            ASSERT_NE(key, keys.end());
            EXPECT_TRUE(key->rect.contains(label.rect)) << label.text.toStdString();
            EXPECT_LE(QFontMetricsF(label.font).horizontalAdvance(label.text), label.rect.width()) << label.text.toStdString();
            // The 0.01 allows for floating-point rounding of the font height against the label's
            // box.
            EXPECT_LE(QFontMetricsF(label.font).height(), label.rect.height() + 0.01) << label.text.toStdString();
            // A name equal to keyName() shows it was drawn whole rather than cut down, as to "#".
            EXPECT_EQ(label.text, piano::keyName(label.note));
            if (!key->black) {
                for (const piano::KeyRect &black : keys) {
                    if (black.black) {
                        EXPECT_FALSE(black.rect.intersects(label.rect)) << label.text.toStdString();
                    }
                }
            }
        }
        EXPECT_TRUE(named.contains(60) && named.contains(72)) << "the C keys keep their names";

        // Every key plays when clicked, and the target dialog never opens.
        for (const piano::KeyRect &key : keys) {
            // Black keys are hit at their centre, and white keys 8 units above their bottom, below
            // the black keys. The logical point is multiplied by the scale to give widget pixels,
            // so at 2.0 a point at (10, 150) becomes (20, 300).
            const QPointF centre = key.black ? key.rect.center()
                                             : QPointF(key.rect.center().x(), key.rect.bottom() - 8);
            const QPoint at = (centre * c.scale).toPoint();
            QTest::mousePress(&piano(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(&piano(), Qt::LeftButton, {}, at);
            EXPECT_EQ(received(2), Bytes({{0x90, key.note, 100}, {0x80, key.note, 0}})) << key.note;
        }
        // The pill's own spot still opens the dialog.
        if (panel->isCompact()) {
            QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(AppTheme::current().px(4), pill->height() / 2));
            EXPECT_TRUE(QTest::qWaitFor([&] { return panel->targetDialog() != nullptr; }, 2000));
        }
        panel.reset();
    }
    // Restores the light theme that SetUp applies, since the last case left a 2.0 scale in place.
    AppTheme::light().apply();
}
