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
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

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

    void waitForDumpPort(const Dump &dump)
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
    static void chooseDump(const Dump &dump, QComboBox *outputs, const QList<PortInfo> &listed)
    {
        for (qsizetype i = 0; i < listed.size(); ++i)
            if (listed[i].id.value == dump.port)
                outputs->setCurrentIndex(int(i));
    }

    AppServices appServices;
    AppLog &log = appServices.log();
    PreferencesController &preferences = appServices.preferences();
    EngineClient &client = appServices.client();
    MethodChannel &uiChannel = appServices.uiChannel();
    RealWindowService &windows = appServices.windows();
};

} // namespace

TEST_F(SendingJackTest, SenderNoteAndSysexReachAPeerWithTheNoteOffAfter300Ms)
{
    Dump dump(QStringLiteral("senderDump"));
    waitForDumpPort(dump);
    PortChangeNotifier portChanges;
    VirtualSourceController source(client, preferences, log);
    SenderPanel panel(SenderPanel::Services{client, portChanges, windows, source, log});
    panel.resize(760, 900);
    panel.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isLoading(); }, 5000));
    chooseDump(dump, panel.findChild<QComboBox *>("sender-output"), panel.outputs());
    ASSERT_TRUE(panel.target());
    ASSERT_EQ(panel.target()->id.value, dump.port);

    QTest::mouseClick(panel.findChild<QPushButton *>("sender-send-note"), Qt::LeftButton);
    const std::optional<qint64> on = dump.timeOf("90 3c 64");
    const std::optional<qint64> off = dump.timeOf("80 3c 00");
    ASSERT_TRUE(on && off) << dump.output().toStdString();
    const double gapMs = (*off - *on) * 1000.0 / jackRate;
    RecordProperty("noteOffGapMs", QString::number(gapMs, 'f', 1).toStdString());
    // The note is held 300 ms by the panel's clock; the gap is read on JACK's frame clock,
    // which a loaded machine holds back now and then and which then catches up, so the gap
    // may come out shorter by such a stall. Half the hold still tells a held note from a
    // note-off sent at once.
    EXPECT_GE(gapMs, 150) << dump.output().toStdString();
    EXPECT_LT(gapMs, 2000) << dump.output().toStdString();

    panel.findChild<QLineEdit *>("sender-sysex")->setText("F0 7D 01 02 03 F7");
    QTest::mouseClick(panel.findChild<QPushButton *>("sender-send-sysex"), Qt::LeftButton);
    EXPECT_TRUE(dump.timeOf("f0 7d 01 02 03 f7")) << dump.output().toStdString();
    EXPECT_FALSE(panel.sysexError());
}

TEST_F(SendingJackTest, KeyboardWindowKeysReachAPeer)
{
    Dump dump(QStringLiteral("keyboardDump"));
    waitForDumpPort(dump);
    KeyboardWindowApp app(client, preferences, windows, uiChannel, log);
    app.resize(720, 300);
    app.show();
    KeyboardPanel *panel = app.panel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
    chooseDump(dump, panel->findChild<QComboBox *>("keyboard-output"), panel->outputs());
    ASSERT_TRUE(panel->target());
    ASSERT_EQ(panel->target()->id.value, dump.port);
    app.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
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
