/*
 * Helpers for the end-to-end tests. They start the main window in advanced mode with the JACK
 * backend, switch panels with Ctrl+digit and find each panel's state object. They also drive combo
 * boxes and file dialogs with simulated clicks and keys, and run JACK peer programs whose merged
 * output is searched line by line. Waits spin the Qt event loop through QTest::qWaitFor, so the
 * window keeps working while a test waits. SetUpTestSuite sets the backend before any window
 * exists, and TearDown destroys the window before reading the application log for errors.
 */
#include "program_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

#include <cstdlib>

namespace e2e {

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    // Processes events while polling, so queued signals and repaints happen during the wait;
    // returns false once timeoutMs passes without the condition.
    return QTest::qWaitFor(condition, timeoutMs);
}

std::shared_ptr<bool> answerFileDialog(const QString &path)
{
    // The flag is shared with the timer's lambda, so the caller can read the outcome after this
    // returns.
    auto answered = std::make_shared<bool>(false);
    // Polls every 50 ms for the next modal QFileDialog and answers it with `path`. The timer and
    // the clock free themselves on every path out of the lambda.
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, path, answered] {
        // The QPointer turns null if the dialog is destroyed during the nested waits below, which
        // the later checks rely on.
        QPointer<QFileDialog> dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Keeps polling while no visible file dialog is up, until 10 s have passed.
        if ((dialog == nullptr || !dialog->isVisible()) && clock->elapsed() < 10000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        // Timed out with no dialog: the flag stays false.
        if (dialog == nullptr)
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // With no file name field there is nothing to paste into, so the dialog is rejected and
        // the flag stays false.
        if (name == nullptr) {
            dialog->reject();
            return;
        }
        // Pasted, as typing letter by letter lets the dialog's completion pick
        // each folder on the way and mangle the name.
        QApplication::clipboard()->setText(path);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        // Then Save or Open, clicked again while the dialog stays: the first
        // click may only take it into the typed folder.
        for (int click = 0; click < 3 && dialog && dialog->isVisible(); ++click) {
            QTest::qWait(300);
            // Clicks each enabled default button, which is the dialog's accept button.
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->isDefault() && button->isEnabled())
                    QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(300);
        }
        // A dialog that did not take the answer fails the test instead of blocking it.
        *answered = !dialog || !dialog->isVisible();
        if (!*answered)
            dialog->reject();
    });
    timer->start();
    return answered;
}

Peer::Peer(const QString &program, const QStringList &args)
{
    // Merged channels put the peer's error output into the same stream, so output() and countLines
    // see both.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start(program, args);
    if (!_process.waitForStarted(5000))
        ADD_FAILURE() << program.toStdString() << " did not start: " << _process.errorString().toStdString();
}

Peer::~Peer()
{
    // A peer that has already exited, or was killed, needs no stopping.
    if (_process.state() == QProcess::NotRunning)
        return;
    // Terminates first and kills only if the peer is still running after 3 s.
    _process.terminate();
    if (!_process.waitForFinished(3000))
        _process.kill();
    _process.waitForFinished(3000);
}

QString Peer::output()
{
    // Appends whatever has arrived since the last call without waiting, so the text only grows and
    // patterns match across reads.
    _seen += QString::fromUtf8(_process.readAll());
    return _seen;
}

int Peer::countLines(const QString &pattern)
{
    // MultilineOption makes ^ and $ match at each line, so a pattern like ^sent counts lines
    // rather than testing the whole text once.
    const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = line.globalMatch(output()); it.hasNext(); it.next())
        ++count;
    return count;
}

bool Peer::waitForLine(const QString &pattern, int timeoutMs)
{
    // Polls through waitFor, so the output is read again on each pass while the event loop runs.
    return waitFor([&] { return countLines(pattern) > 0; }, timeoutMs);
}

void Peer::write(const QByteArray &bytes)
{
    _process.write(bytes);
    // Waits up to a second for the bytes to be handed to the peer before the test goes on.
    _process.waitForBytesWritten(1000);
}

void Peer::kill()
{
    _process.kill();
    _process.waitForFinished(3000);
}

namespace {
QString requireProgram(const QString &name)
{
    // Searches PATH. When the program is absent it records a failure and returns an empty path, so
    // the later start fails as well.
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        ADD_FAILURE() << name.toStdString() << " is not installed (./dev.sh test installs what the tests need)";
    return path;
}
} // namespace

std::unique_ptr<Peer> startSequencer(const QString &name, const QStringList &loop)
{
    // The client name comes first, then the loop, for example seqShow 4800 0 60 1200 2400 64 1200.
    return std::make_unique<Peer>(requireProgram(QStringLiteral("jack_midiseq")), QStringList{name} + loop);
}

std::unique_ptr<Peer> startDump(const QString &name)
{
    // Line-buffered, so each message shows as soon as it is printed.
    return std::make_unique<Peer>(requireProgram(QStringLiteral("stdbuf")),
                                  QStringList{QStringLiteral("-oL"), requireProgram(QStringLiteral("jack_midi_dump")),
                                              name});
}

void waitForJackPorts(const QStringList &ports)
{
    const QString lsp = requireProgram(QStringLiteral("jack_lsp"));
    QStringList listed;
    QString lspTrouble; // the last jack_lsp's complaint, if it had one
    // Each poll runs jack_lsp afresh and keeps its listing and any complaint, so a failure reports
    // the last attempt.
    const bool all = waitFor(
        [&] {
            QProcess process;
            process.start(lsp, {});
            const bool finished = process.waitForFinished(5000);
            listed = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            // A timeout and a nonzero exit give different complaints; a clean run clears it.
            lspTrouble = !finished ? QStringLiteral("jack_lsp did not finish within 5 s")
                         : process.exitCode() != 0
                             ? QStringLiteral("jack_lsp exited with %1: %2")
                                   .arg(process.exitCode())
                                   .arg(QString::fromUtf8(process.readAllStandardError()).trimmed())
                             : QString();
            // Each requested port must appear as a whole line of the listing.
            for (const QString &port : ports)
                if (!listed.contains(port))
                    return false;
            return true;
        },
        portTimeoutMs);
    if (!all)
        ADD_FAILURE() << "JACK never listed all of " << ports.join(", ").toStdString() << "; it lists "
                      << listed.join(", ").toStdString() << (lspTrouble.isEmpty() ? "" : "; ")
                      << lspTrouble.toStdString();
}

QString debianPython()
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        ADD_FAILURE() << "/usr/bin/python3 is missing (Debian packages python3, python3-rtmidi)";
    return python;
}

void ProgramTest::SetUpTestSuite()
{
    // Set before any window exists, so the program picks the JACK backend when it starts.
    setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1);
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void ProgramTest::SetUp()
{
    // A fatal failure in SetUp stops the test before its body runs.
    if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))
        FAIL() << "JACK_DEFAULT_SERVER is not set: run this runner through tests/support/with_jack_server.sh "
                  "(ctest -L jack does)";
}

void ProgramTest::TearDown()
{
    // The shell belongs to the window, so its pointer is cleared before the window is destroyed.
    _shell = nullptr;
    _window.reset();
    // Errors that escaped the screens land in the log; none is expected.
    const QString log = appLog();
    EXPECT_FALSE(log.contains(QStringLiteral("ERROR"))) << log.toStdString();
}

void ProgramTest::startProgram()
{
    // Starts in advanced mode at a fixed size; the four-panel assertion below depends on that
    // mode.
    _window = std::make_unique<MainWindow>(
        QStringList{QStringLiteral("tonoscope"), QStringLiteral("--window-size=1200x800"),
                    QStringLiteral("--ui-mode=advanced")});
    _window->show();
    // The shell is found by its object name once the window shows, waiting up to 10 s.
    ASSERT_TRUE(waitFor([&] { return _window->findChild<Shell *>(QStringLiteral("shell")) != nullptr; }, 10000))
        << "the main window never showed its panels";
    _shell = _window->findChild<Shell *>(QStringLiteral("shell"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(_window.get()));
    ASSERT_EQ(_shell->destinationCount(), 4) << "the advanced mode shows four panels";
}

QWidget *ProgramTest::showPanel(int number)
{
    // Panel n is reached with Ctrl plus digit n and sits at index n-1; for example, Ctrl+2 selects
    // index 1, the Monitor.
    press(Qt::Key(Qt::Key_1 + number - 1), Qt::ControlModifier);
    EXPECT_EQ(_shell->selectedPanel(), number - 1) << "Ctrl+" << number;
    return _shell->panelAt(number - 1);
}

DevicesPanelState &ProgramTest::devices() const
{
    // Index 0 holds Devices, 1 the Monitor, 2 the Sender and 3 Routing, as the accessors below
    // assume.
    auto *state = _shell->panelAt(0)->findChild<DevicesPanelState *>();
    EXPECT_NE(state, nullptr);
    return *state;
}

MonitorPanel &ProgramTest::monitor() const
{
    // The widget at index 1 may be the MonitorPanel itself or contain it, so both are tried.
    auto *panel = qobject_cast<MonitorPanel *>(_shell->panelAt(1));
    if (panel == nullptr)
        panel = _shell->panelAt(1)->findChild<MonitorPanel *>();
    EXPECT_NE(panel, nullptr);
    return *panel;
}

RoutingPanelState &ProgramTest::routing() const
{
    auto *state = _shell->panelAt(3)->findChild<RoutingPanelState *>();
    EXPECT_NE(state, nullptr);
    return *state;
}

SenderPanel &ProgramTest::sender() const
{
    auto *panel = qobject_cast<SenderPanel *>(_shell->panelAt(2));
    if (panel == nullptr)
        panel = _shell->panelAt(2)->findChild<SenderPanel *>();
    EXPECT_NE(panel, nullptr);
    return *panel;
}

void ProgramTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(_window.get(), key, modifiers);
}

void ProgramTest::choose(QComboBox *combo, int index)
{
    ASSERT_NE(combo, nullptr);
    // A negative index, such as indexOf's -1 for an absent port, stops here with the combo's name.
    ASSERT_GE(index, 0) << "the entry is not offered by " << combo->objectName().toStdString();
    ASSERT_LT(index, combo->count());
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }, 3000)) << "the drop-down list did not open";
    // The list ignores a release that follows its opening too closely (a press-drag-release choice).
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QModelIndex entry = list->model()->index(index, combo->modelColumn());
    // Scrolls the row into view first, so its visual rectangle lies inside the viewport.
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }, 3000)) << "the drop-down list stayed open";
    // Confirms the click chose the requested entry and not a neighbour.
    ASSERT_EQ(combo->currentIndex(), index) << "the click chose " << combo->currentText().toStdString();
}

int ProgramTest::indexOf(const QList<PortInfo> &ports, const QString &id)
{
    // Linear search by port id, returning -1 when absent.
    for (qsizetype i = 0; i < ports.size(); ++i)
        if (ports[i].id.value == id)
            return int(i);
    return -1;
}

QString ProgramTest::appLog() const
{
    // The log lives under the test's home directory; a missing or unreadable log yields an empty
    // string.
    QFile log(QDir(home.path()).filePath(QStringLiteral(".local/state/Tonoscope/app.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

int ProgramTest::monitorRowsFrom(const QString &source) const
{
    const MonitorEventModel &model = monitor().model();
    int count = 0;
    // Counts, over every row the model holds, those whose Source text equals `source`.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.text(*model.eventAt(row), MonitorEventModel::source) == source)
            ++count;
    return count;
}

QString ProgramTest::inputName(const QString &id)
{
    QString name;
    // Waits for the port to be listed. On timeout the empty name is returned, and callers check
    // it.
    waitFor(
        [&] {
            for (const PortInfo &port : devices().inputs())
                if (port.id.value == id)
                    name = port.name;
            return !name.isEmpty();
        },
        portTimeoutMs);
    return name;
}

} // namespace e2e
