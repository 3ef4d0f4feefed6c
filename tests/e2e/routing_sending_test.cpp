// MIDI that leaves the program for jack_midi_dump: a route made in the Routing
// panel between two peers, the Sender's note, and keys of the keyboard window
// pressed on the computer keyboard and clicked with the mouse.
#include "program_fixture.h"

#include "features/keyboard/keyboard_panel.h"
#include "features/keyboard/piano_widget.h"
#include "features/routing/route_tile.h"
#include "theme/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace e2e;

namespace {
// jack_midi_dump's line for a message: "  1234: 90 3e 40 note on ...".
QString dumped(const QString &hex)
{
    return QStringLiteral(": ") + hex + QStringLiteral(" ");
}

// The piano's point for a key, found by asking the piano what lies under it.
std::optional<QPoint> pointOfKey(const PianoWidget &piano, int note)
{
    for (int x = 1; x < piano.width(); x += 2) {
        const QPoint point(x, piano.height() * 9 / 10);
        if (piano.keyAt(point) == note)
            return point;
    }
    return std::nullopt;
}
} // namespace

TEST_F(ProgramTest, RouteMadeInTheRoutingPanelCarriesASequencerToADumpUntilSwitchedOff)
{
    // D4 every 0.1 s.
    auto seq = startSequencer("seqRoute", {"4800", "0", "62", "1200"});
    auto dump = startDump("dumpRoute");
    waitForJackPorts({"seqRoute:out", "dumpRoute:input"});
    const QString from = "jack:seqRoute:out", to = "jack:dumpRoute:input";
    startProgram();
    showPanel(4);
    RoutingPanelState &state = routing();
    ASSERT_TRUE(waitFor(
        [&] {
            return !state.loading() && state.sourceDropdown()->findData(from) >= 0 &&
                   state.targetDropdown()->findData(to) >= 0;
        },
        portTimeoutMs))
        << "the Routing panel does not offer both peers";
    choose(state.sourceDropdown(), state.sourceDropdown()->findData(from));
    choose(state.targetDropdown(), state.targetDropdown()->findData(to));
    QTest::mouseClick(state.addButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return state.routeTiles().size() == 1; }, messageTimeoutMs))
        << state.errorText().value_or("no route and no reason").toStdString();
    ASSERT_EQ(state.routes().first().from.value, from);
    ASSERT_EQ(state.routes().first().to.value, to);
    const QString noteOn = dumped("90 3e 40");
    ASSERT_TRUE(dump->waitForLine(noteOn)) << "nothing forwarded; the dump shows:\n" << dump->output().toStdString();
    EXPECT_TRUE(dump->waitForLine(dumped("80 3e 40")));

    // Switched off: nothing more arrives, though the sequencer plays on.
    QTest::mouseClick(state.routeTiles().first()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !state.routes().isEmpty() && !state.routes().first().enabled; },
                        messageTimeoutMs));
    QTest::qWait(300); // what JACK carried before the switch
    const int before = dump->countLines(noteOn);
    QTest::qWait(1500); // fifteen of the sequencer's notes
    EXPECT_EQ(dump->countLines(noteOn), before) << "the route forwards while off";

    // And on again.
    QTest::mouseClick(state.routeTiles().first()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !state.routes().isEmpty() && state.routes().first().enabled; },
                        messageTimeoutMs));
    EXPECT_TRUE(waitFor([&] { return dump->countLines(noteOn) >= before + 3; }, messageTimeoutMs))
        << "the route does not forward after it was switched on again";
}

TEST_F(ProgramTest, SenderNoteAndKeyboardWindowKeysReachADumpWithTheirBytes)
{
    auto dump = startDump("dumpKeys");
    waitForJackPorts({"dumpKeys:input"});
    const QString id = "jack:dumpKeys:input";
    startProgram();

    // The Sender's note: Note On, then its Note Off.
    showPanel(3);
    SenderPanel &panel = sender();
    ASSERT_TRUE(waitFor([&] { return !panel.isLoading() && indexOf(panel.outputs(), id) >= 0; }, portTimeoutMs))
        << "the Sender does not offer the dump's port";
    choose(panel.findChild<QComboBox *>("sender-output"), indexOf(panel.outputs(), id));
    ASSERT_TRUE(panel.target() && panel.target()->id.value == id);
    QTest::mouseClick(panel.findChild<QPushButton *>("sender-send-note"), Qt::LeftButton);
    EXPECT_TRUE(dump->waitForLine(dumped("90 3c 64"))) << dump->output().toStdString();
    EXPECT_TRUE(dump->waitForLine(dumped("80 3c 00"))) << dump->output().toStdString();

    // The keyboard window, opened from the title bar.
    auto *open = window().findChild<QToolButton *>("titlebar-keyboard");
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    KeyboardPanel *keyboard = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top != &window() && top->isVisible() && (keyboard = top->findChild<KeyboardPanel *>()))
                    return true;
            return false;
        },
        messageTimeoutMs))
        << "no keyboard window";
    ASSERT_TRUE(waitFor([&] { return !keyboard->isLoading() && indexOf(keyboard->outputs(), id) >= 0; },
                        portTimeoutMs));
    choose(keyboard->findChild<QComboBox *>("keyboard-output"), indexOf(keyboard->outputs(), id));
    ASSERT_TRUE(keyboard->target() && keyboard->target()->id.value == id);

    // Computer keys: D plays E4, and the octave up (period) makes P play A5.
    QWidget *keyboardWindow = keyboard->window();
    keyboardWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(keyboardWindow));
    keyboard->setFocus();
    QWindow *handle = keyboardWindow->windowHandle();
    QTest::keyPress(handle, Qt::Key_D);
    EXPECT_TRUE(dump->waitForLine(dumped("90 40 64"))) << dump->output().toStdString();
    QTest::keyRelease(handle, Qt::Key_D);
    EXPECT_TRUE(dump->waitForLine(dumped("80 40 00"))) << dump->output().toStdString();
    QTest::keyClick(handle, Qt::Key_Period);
    QTest::keyPress(handle, Qt::Key_P);
    EXPECT_TRUE(dump->waitForLine(dumped("90 57 64"))) << dump->output().toStdString();
    QTest::keyRelease(handle, Qt::Key_P);
    EXPECT_TRUE(dump->waitForLine(dumped("80 57 00"))) << dump->output().toStdString();

    // A mouse click on the piano's G key (of the octave shifted up: G5).
    PianoWidget *piano = keyboard->piano();
    const std::optional<QPoint> g = pointOfKey(*piano, 79);
    ASSERT_TRUE(g) << "no G5 on the piano";
    QTest::mousePress(piano, Qt::LeftButton, {}, *g);
    EXPECT_TRUE(dump->waitForLine(dumped("90 4f 64"))) << dump->output().toStdString();
    QTest::mouseRelease(piano, Qt::LeftButton, {}, *g);
    EXPECT_TRUE(dump->waitForLine(dumped("80 4f 00"))) << dump->output().toStdString();
}
