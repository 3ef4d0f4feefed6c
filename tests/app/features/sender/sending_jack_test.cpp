// The Sender and the keyboard window against real MIDI: a private JACK dummy
// server (started by the runner's wrapper) and jack_midi_dump as the peer.
// Both start fresh: nobody connects the peer's port before the first press. Each test's
// peer has its own name, so the engine's list cannot show the last test's peer, still
// leaving, as if it were this one.
#include "app_services.h"
#include "await_task.h"
#include "features/keyboard/keyboard_panel.h"
#include "features/keyboard/keyboard_window_app.h"
#include "features/sender/sender_panel.h"
#include "features/sender/slider_send_trigger.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr double jackRate = 48000; // the dummy server's sample rate

// jack_midi_dump -a as JACK client `name`, running for the length of a test.
class Dump
{
public:
    explicit Dump(const QString &name) : port(QStringLiteral("jack:") + name + QStringLiteral(":input"))
    {
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(QStringLiteral("jack_midi_dump"), {QStringLiteral("-a"), name});
        if (!_process.waitForStarted(5000))
            ADD_FAILURE() << "jack_midi_dump did not start (Debian package jackd2)";
    }
    ~Dump()
    {
        _process.terminate();
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(3000);
    }
    const QString port; // the engine's id of its input port

    QString output()
    {
        _seen += QString::fromUtf8(_process.readAll());
        return _seen;
    }
    // The messages that came in after the first `skip`, with their frame times; only
    // lines printed whole.
    QList<std::pair<qint64, QString>> framedAfter(qsizetype skip)
    {
        // "  23744: 90 3c 40 note on (channel  0): …": the frame, the bytes, their meaning.
        static const QRegularExpression message(QStringLiteral("^\\s*(\\d+): ([0-9a-f]{2}(?: [0-9a-f]{2})*)\\b"),
                                                QRegularExpression::MultilineOption);
        QString text = output();
        text.truncate(text.lastIndexOf(QLatin1Char('\n')) + 1);
        QList<std::pair<qint64, QString>> found;
        QRegularExpressionMatchIterator it = message.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            found.append({match.captured(1).toLongLong(), match.captured(2).trimmed()});
        }
        return found.mid(skip);
    }
    QStringList messagesAfter(qsizetype skip)
    {
        QStringList lines;
        for (const auto &[frame, bytes] : framedAfter(skip))
            lines.append(bytes);
        return lines;
    }
    // The frame time of the first line that shows these bytes, once it came.
    std::optional<qint64> timeOf(const QString &bytes, int timeoutMs = 5000)
    {
        const QRegularExpression line(QStringLiteral("^\\s*(\\d+): ") + QRegularExpression::escape(bytes),
                                      QRegularExpression::MultilineOption);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const QRegularExpressionMatch match = line.match(output());
            if (match.hasMatch())
                return match.captured(1).toLongLong();
            QTest::qWait(50);
        }
        return std::nullopt;
    }

private:
    QProcess _process;
    QString _seen;
};

// A python-rtmidi JACK client with one input port, printing each message it gets
// as a line of hex bytes: a receiver that takes SysEx of any length (jack_midi_dump
// skips what is longer than 4,096 bytes).
class RtmidiReceiver
{
public:
    explicit RtmidiReceiver(const QString &name) : port(QStringLiteral("jack:") + name + QStringLiteral(":input"))
    {
        static const char *script = R"(
import sys, time, rtmidi
midi_in = rtmidi.MidiIn(rtmidi.API_UNIX_JACK, name=sys.argv[1])
midi_in.ignore_types(sysex=False, timing=False, active_sense=False)
midi_in.open_virtual_port("input")
print("ready", flush=True)
while True:
    message = midi_in.get_message()
    if message is None:
        time.sleep(0.002)
        continue
    print(" ".join(f"{b:02x}" for b in message[0]), flush=True)
)";
        _process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), name});
        if (!_process.waitForStarted(5000) || !_process.waitForReadyRead(10000))
            ADD_FAILURE() << "python3-rtmidi receiver did not start: " << _process.readAllStandardError().toStdString();
    }
    ~RtmidiReceiver()
    {
        _process.kill();
        _process.waitForFinished(3000);
    }
    const QString port;

    // Whole lines received since the start, "ready" left out.
    QStringList messages()
    {
        _seen += QString::fromUtf8(_process.readAllStandardOutput());
        QStringList lines = _seen.left(_seen.lastIndexOf(QLatin1Char('\n'))).split(QLatin1Char('\n'));
        lines.removeAll(QStringLiteral("ready"));
        lines.removeAll(QString());
        return lines;
    }

private:
    QProcess _process;
    QString _seen;
};

class SendingJackTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))
            FAIL() << "run this under tests/support/with_jack_server.sh (ctest -L jack does)";
        qputenv("TONOSCOPE_MIDI_BACKEND", "jack");
    }

    // A host that answers every call on the window channel.
    void SetUp() override { appServices.hostChannel(); }

    template <typename Receiver>
    void waitForDumpPort(const Receiver &dump)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            for (const PortInfo &port : awaitTask(client.listOutputs()))
                if (port.id.value == dump.port)
                    return;
            QTest::qWait(100);
        }
        FAIL() << "jack_midi_dump's port never appeared";
    }

    // Picks the dump's port in a panel's output drop-down.
    template <typename Receiver>
    static void chooseDump(const Receiver &dump, QComboBox *outputs, const QList<PortInfo> &listed)
    {
        for (qsizetype i = 0; i < listed.size(); ++i)
            if (listed[i].id.value == dump.port)
                outputs->setCurrentIndex(int(i));
    }

    // A Sender as the program shows it, its output set to the receiver's port.
    struct OpenSender {
        PortChangeNotifier portChanges;
        VirtualSourceController source;
        SenderPanel panel;

        OpenSender(SendingJackTest &test)
            : source(test.client, test.preferences, test.log),
              panel(SenderPanel::Services{test.client, portChanges, test.windows, source, test.log})
        {
        }
    };

    template <typename Receiver>
    std::unique_ptr<OpenSender> openSender(const Receiver &dump)
    {
        auto sender = std::make_unique<OpenSender>(*this);
        sender->panel.resize(760, 900);
        sender->panel.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sender->panel.isLoading(); }, 5000));
        chooseDump(dump, sender->panel.findChild<QComboBox *>("sender-output"), sender->panel.outputs());
        return sender;
    }

    // The keyboard window as the program shows it, active, its output set to the receiver's port.
    template <typename Receiver>
    std::unique_ptr<KeyboardWindowApp> openKeyboard(const Receiver &dump)
    {
        auto app = std::make_unique<KeyboardWindowApp>(client, preferences, windows, uiChannel, log);
        app->resize(720, 300);
        app->show();
        KeyboardPanel *panel = app->panel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
        chooseDump(dump, panel->findChild<QComboBox *>("keyboard-output"), panel->outputs());
        app->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(app.get()));
        return app;
    }

    AppServices appServices;
    AppLog &log = appServices.log();
    PreferencesController &preferences = appServices.preferences();
    EngineClient &client = appServices.client();
    MethodChannel &uiChannel = appServices.uiChannel();
    RealWindowService &windows = appServices.windows();
};

} // namespace

TEST_F(SendingJackTest, SenderNoteAndSysexReachAPeerWithTheNoteOff300MsAfterTheNoteOn)
{
    Dump dump(QStringLiteral("senderDump"));
    waitForDumpPort(dump);
    const std::unique_ptr<OpenSender> opened = openSender(dump);
    SenderPanel &panel = opened->panel;
    ASSERT_TRUE(panel.target());
    ASSERT_EQ(panel.target()->id.value, dump.port);

    // Notes one after another: each Note Off follows its Note On by 300 ms on the
    // receiver's frame clock. The engine places every send at the frame its call was
    // made plus a fixed latency, so the gap is the panel's precise timer's; a loaded
    // machine may still wake that timer late now and then, so the middle of several
    // gaps is held to the tolerance and every gap is printed.
    std::vector<double> gaps;
    for (int i = 0; i < 7; ++i) {
        const qsizetype seen = dump.framedAfter(0).size();
        QTest::mouseClick(panel.findChild<QPushButton *>("sender-send-note"), Qt::LeftButton);
        // A real event loop meanwhile, as the program runs: QTest's waits sleep in
        // steps of 10 ms and would hold the panel's timer back.
        QEventLoop loop;
        QTimer::singleShot(600, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dump.framedAfter(seen).size() >= 2; }, 5000)) << dump.output().toStdString();
        const QList<std::pair<qint64, QString>> pair = dump.framedAfter(seen);
        ASSERT_EQ(pair[0].second, "90 3c 64");
        ASSERT_EQ(pair[1].second, "80 3c 00");
        gaps.push_back((pair[1].first - pair[0].first) * 1000.0 / jackRate);
        QTest::qWait(100);
    }
    QStringList shown;
    for (const double gap : gaps)
        shown.append(QString::number(gap, 'f', 2));
    std::cout << "[ figure ] Note Off gaps at the receiver (ms): " << shown.join(QStringLiteral(", ")).toStdString() << '\n';
    RecordProperty("noteOffGapsMs", shown.join(QStringLiteral(" ")).toStdString());
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[sorted.size() / 2], 300.0, 2.0) << shown.join(QStringLiteral(", ")).toStdString();
    // The receiver stamps what a late cycle held back at that cycle's frames, so a
    // single gap may read short by up to one period (256 frames at 48 kHz).
    EXPECT_GE(sorted.front(), 300.0 - 256 * 1000.0 / jackRate)
        << "a Note Off never comes early: " << shown.join(QStringLiteral(", ")).toStdString();

    panel.findChild<QLineEdit *>("sender-sysex")->setText("F0 7D 01 02 03 F7");
    QTest::mouseClick(panel.findChild<QPushButton *>("sender-send-sysex"), Qt::LeftButton);
    EXPECT_TRUE(dump.timeOf("f0 7d 01 02 03 f7")) << dump.output().toStdString();
    EXPECT_FALSE(panel.sysexError());
}

TEST_F(SendingJackTest, KeyboardWindowKeysReachAPeer)
{
    Dump dump(QStringLiteral("keyboardDump"));
    waitForDumpPort(dump);
    const std::unique_ptr<KeyboardWindowApp> opened = openKeyboard(dump);
    KeyboardWindowApp &app = *opened;
    KeyboardPanel *panel = app.panel();
    ASSERT_TRUE(panel->target());
    ASSERT_EQ(panel->target()->id.value, dump.port);
    ASSERT_EQ(QApplication::focusWidget(), panel) << "the keyboard takes the focus when it appears";

    QWindow *window = app.windowHandle();
    QTest::keyPress(window, Qt::Key_A);
    EXPECT_TRUE(dump.timeOf("90 3c 64")) << dump.output().toStdString();
    QTest::keyRelease(window, Qt::Key_A);
    EXPECT_TRUE(dump.timeOf("80 3c 00")) << dump.output().toStdString();
    QTest::keyClick(window, Qt::Key_Period);
    QTest::keyPress(window, Qt::Key_P);
    QTest::keyRelease(window, Qt::Key_P);
    EXPECT_TRUE(dump.timeOf("90 57 64")) << dump.output().toStdString(); // 60 + 12 + 15
    EXPECT_TRUE(dump.timeOf("80 57 00")) << dump.output().toStdString();
}

namespace {

// What a user does to a slider without dragging its handle.
enum class Gesture { trackClickRight, wheelUp, arrowHeld };

void perform(QSlider *slider, Gesture gesture, Qt::Key arrow, int repeats)
{
    switch (gesture) {
    case Gesture::trackClickRight: {
        // On the groove right of the handle: one page up.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QPoint at((handle.right() + slider->width()) / 2, slider->height() / 2);
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at);
        break;
    }
    case Gesture::wheelUp: {
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        break;
    }
    case Gesture::arrowHeld: {
        // As X delivers a held key: one press, then repeats (release and press flagged
        // as repeats) every 30 ms, then the real release.
        slider->setFocus();
        QKeyEvent press(QEvent::KeyPress, arrow, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
        for (int i = 0; i < repeats; ++i) {
            QTest::qWait(30);
            QKeyEvent up(QEvent::KeyRelease, arrow, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(slider, &up);
            QKeyEvent again(QEvent::KeyPress, arrow, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(slider, &again);
        }
        QTest::qWait(30);
        QKeyEvent release(QEvent::KeyRelease, arrow, Qt::NoModifier);
        QApplication::sendEvent(slider, &release);
        break;
    }
    }
}

QString hexBytes(const QList<int> &bytes)
{
    QStringList parts;
    for (const int byte : bytes)
        parts.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST_F(SendingJackTest, SenderSlidersSendTheSettledValueOnceForClicksWheelAndKeys)
{
    Dump dump(QStringLiteral("sliderDump"));
    waitForDumpPort(dump);
    const std::unique_ptr<OpenSender> opened = openSender(dump);
    SenderPanel &panel = opened->panel;
    ASSERT_TRUE(panel.target());
    auto *cc = panel.findChild<QSlider *>("sender-cc-value");
    auto *pitch = panel.findChild<QSlider *>("sender-pitch");
    ASSERT_TRUE(cc && pitch);

    const auto ccBytes = [](int value) { return QList<int>{0xB0, 7, value}; };
    const auto pitchBytes = [](int value) {
        const int v = value + 8192;
        return QList<int>{0xE0, v & 0x7F, (v >> 7) & 0x7F};
    };
    struct Case {
        const char *name;
        QSlider *slider;
        Gesture gesture;
        Qt::Key arrow;
        int repeats;
        int step; // how far the gesture moves the value
        std::function<QList<int>(int)> bytes;
    };
    const int wheelLines = QApplication::wheelScrollLines();
    const Case cases[] = {
        {"cc track click", cc, Gesture::trackClickRight, Qt::Key_unknown, 0, 8, ccBytes},
        {"cc wheel", cc, Gesture::wheelUp, Qt::Key_unknown, 0, wheelLines, ccBytes},
        {"cc right arrow held", cc, Gesture::arrowHeld, Qt::Key_Right, 9, 10, ccBytes},
        {"pitch track click", pitch, Gesture::trackClickRight, Qt::Key_unknown, 0, 1024, pitchBytes},
        {"pitch left arrow held", pitch, Gesture::arrowHeld, Qt::Key_Left, 3, -4 * 128, pitchBytes},
        {"pitch wheel", pitch, Gesture::wheelUp, Qt::Key_unknown, 0, wheelLines * 128, pitchBytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype seen = dump.messagesAfter(0).size();
        const int before = c.slider->value();
        perform(c.slider, c.gesture, c.arrow, c.repeats);
        EXPECT_EQ(c.slider->value(), before + c.step);
        const QString expected = hexBytes(c.bytes(c.slider->value()));
        ASSERT_TRUE(dump.timeOf(expected)) << dump.output().toStdString();
        // Time for any further send to show.
        QTest::qWait(SliderSendTrigger::settleMs + 400);
        EXPECT_EQ(dump.messagesAfter(seen), QStringList{expected});
    }
}

TEST_F(SendingJackTest, ALongSysexPastedIntoTheFieldArrivesWholeAndOneTooLongSaysTheLimit)
{
    RtmidiReceiver dump(QStringLiteral("sysexPeer"));
    waitForDumpPort(dump);
    const std::unique_ptr<OpenSender> opened = openSender(dump);
    SenderPanel &panel = opened->panel;
    ASSERT_TRUE(panel.target());
    auto *field = panel.findChild<QLineEdit *>("sender-sysex");

    // A dump of 20,000 bytes as a user pastes it: "F0 00 01 … 7F 00 … F7", 60,000 characters.
    const auto sysexOf = [](int size) {
        QList<int> bytes{0xF0};
        for (int i = 1; i < size - 1; ++i)
            bytes.append(i % 0x80);
        bytes.append(0xF7);
        return bytes;
    };
    const QList<int> bytes = sysexOf(20000);
    QStringList typed;
    for (const int byte : bytes)
        typed.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
    field->setFocus();
    field->selectAll();
    QApplication::clipboard()->setText(typed.join(QLatin1Char(' ')));
    QTest::keySequence(field, QKeySequence::Paste);
    ASSERT_EQ(field->text().size(), typed.join(QLatin1Char(' ')).size()) << "the field took the whole text";
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dump.messages().isEmpty(); }, 5000)) << log.path().toStdString();
    EXPECT_EQ(dump.messages(), QStringList{hexBytes(bytes)}) << "sent whole, as one message";
    EXPECT_FALSE(panel.sysexError());

    // Past what the output carries in one message: the field says so and names the limit.
    QStringList tooLong;
    for (const int byte : sysexOf(200000))
        tooLong.append(QString::number(byte, 16));
    field->setText(tooLong.join(QLatin1Char(' ')));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.sysexError().has_value(); }, 5000));
    const QRegularExpressionMatch limit =
        QRegularExpression(QStringLiteral("^This SysEx message is 200000 bytes long; the output carries at most (\\d+) bytes in one message$"))
            .match(*panel.sysexError());
    ASSERT_TRUE(limit.hasMatch()) << panel.sysexError()->toStdString();
    EXPECT_GE(limit.captured(1).toInt(), 20000);
    EXPECT_LT(limit.captured(1).toInt(), 200000);
    QTest::qWait(200);
    EXPECT_EQ(dump.messages().size(), 1) << "nothing more was sent";
}

TEST_F(SendingJackTest, PanicEndsWhatTheKeyboardAndTheSenderHoldThenAllNotesOff)
{
    Dump dump(QStringLiteral("panicDump"));
    waitForDumpPort(dump);

    const std::unique_ptr<KeyboardWindowApp> openedKeyboard = openKeyboard(dump);
    KeyboardWindowApp &app = *openedKeyboard;
    KeyboardPanel *keyboard = app.panel();
    ASSERT_TRUE(keyboard->target());
    QWindow *window = app.windowHandle();

    struct Case {
        const char *name;
        std::function<void()> panic;
    };
    const Case cases[] = {
        {"panic button", [&] { QTest::mouseClick(keyboard->findChild<QToolButton *>("keyboard-panic"), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(window, Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype seen = dump.framedAfter(0).size();
        // Two notes held on channel 1, a third on channel 2.
        QTest::keyPress(window, Qt::Key_A);
        QTest::keyPress(window, Qt::Key_S);
        keyboard->findChild<QComboBox *>("keyboard-channel")->setCurrentIndex(1);
        QTest::keyPress(window, Qt::Key_D);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dump.framedAfter(seen).size() >= 3; }, 5000)) << dump.output().toStdString();
        c.panic();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dump.framedAfter(seen).size() >= 7; }, 5000)) << dump.output().toStdString();
        QStringList after;
        for (const auto &[frame, bytes] : dump.framedAfter(seen + 3))
            after.append(bytes);
        ASSERT_EQ(after.size(), 4) << after.join(" | ").toStdString();
        EXPECT_EQ(QSet<QString>(after.begin(), after.begin() + 3), (QSet<QString>{"80 3c 00", "80 3e 00", "81 40 00"}));
        EXPECT_EQ(after.last(), "b1 7b 00") << "All Notes Off last, on the channel selected now";
        EXPECT_TRUE(keyboard->sounding().isEmpty());
        // The keys let go afterwards send nothing more.
        QTest::keyRelease(window, Qt::Key_A);
        QTest::keyRelease(window, Qt::Key_S);
        QTest::keyRelease(window, Qt::Key_D);
        QTest::qWait(300);
        EXPECT_EQ(dump.framedAfter(seen).size(), 7);
        keyboard->findChild<QComboBox *>("keyboard-channel")->setCurrentIndex(0);
    }

    // The Sender holds a note for 300 ms: its Panic ends it at once, and the timed
    // Note Off does not follow.
    const std::unique_ptr<OpenSender> opened = openSender(dump);
    SenderPanel &sender = opened->panel;
    const qsizetype seen = dump.framedAfter(0).size();
    QTest::mouseClick(sender.findChild<QPushButton *>("sender-send-note"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dump.framedAfter(seen).size() >= 1; }, 5000));
    EXPECT_EQ(sender.heldNotes(), 1);
    QTest::mouseClick(sender.findChild<QAbstractButton *>("sender-panic"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dump.framedAfter(seen).size() >= 3; }, 5000));
    QTest::qWait(600);
    QStringList sent;
    for (const auto &[frame, bytes] : dump.framedAfter(seen))
        sent.append(bytes);
    EXPECT_EQ(sent, (QStringList{"90 3c 64", "80 3c 00", "b0 7b 00"}));
    const QList<std::pair<qint64, QString>> framed = dump.framedAfter(seen);
    EXPECT_LT((framed[1].first - framed[0].first) * 1000.0 / jackRate, 250) << "the Note Off came with the panic";
    EXPECT_EQ(sender.heldNotes(), 0);
}
