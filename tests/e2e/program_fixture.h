#pragma once
// The whole program in this process: the host's real main window with every
// panel (advanced mode) over the real engine on the JACK backend, against a
// private JACK dummy server the runner's wrapper starts. Tests act as a user
// does, with key and mouse events, and talk MIDI with peers no one here wrote.
//
// Threading: everything runs on the test's (the UI) thread; peers are processes.
#include "main_window.h"

#include "features/devices/devices_panel.h"
#include "features/monitor/monitor_event_model.h"
#include "features/monitor/monitor_panel.h"
#include "features/routing/routing_panel.h"
#include "features/sender/sender_panel.h"
#include "features/shell/shell.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;

namespace e2e {

// Generous limits: several builds may share this machine's two cores.
constexpr int portTimeoutMs = 15000;
constexpr int messageTimeoutMs = 10000;

// A peer program, its output read as it comes (stdout and stderr merged).
class Peer
{
public:
    Peer(const QString &program, const QStringList &args);
    ~Peer();
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    QString output();
    // The output's lines that match `pattern` (a regular expression).
    int countLines(const QString &pattern);
    // Waits until a line matching `pattern` has come; false after `timeoutMs`.
    bool waitForLine(const QString &pattern, int timeoutMs = messageTimeoutMs);
    void write(const QByteArray &bytes);
    // Kills it without warning, as a crash would end it.
    void kill();
    bool running() const { return _process.state() != QProcess::NotRunning; }

private:
    QProcess _process;
    QString _seen;
};

// jack_midiseq playing a loop of notes under its own client name; the port is
// "jack:<name>:out".
std::unique_ptr<Peer> startSequencer(const QString &name, const QStringList &loop);
// jack_midi_dump printing what reaches "jack:<name>:input", line by line.
std::unique_ptr<Peer> startDump(const QString &name);
// Waits until JACK lists every port ("client:port") by jack_lsp; fails the test when one never comes.
void waitForJackPorts(const QStringList &ports);
// Debian's own interpreter, which python3-rtmidi installs into.
QString debianPython();

class ProgramTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the program as `tonoscope --ui-mode=advanced` with a window of 1200×800.
    void startProgram();

    Shell &shell() const { return *_shell; }
    MainWindow &window() const { return *_window; }
    // Ctrl+1 … Ctrl+4 on the window; returns the panel that is then shown.
    QWidget *showPanel(int number);
    DevicesPanelState &devices() const;
    MonitorPanel &monitor() const;
    RoutingPanelState &routing() const;
    SenderPanel &sender() const;

    // The program's log so far.
    QString appLog() const;
    // Presses and releases a key on the main window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Picks an entry the way a user does: a click opens the drop-down's list,
    // a click on the entry chooses it.
    static void choose(QComboBox *combo, int index);
    // The position of port `id` in a list of ports, -1 when it is not there.
    static int indexOf(const QList<PortInfo> &ports, const QString &id);

    // The Monitor's rows whose source column reads `source`.
    int monitorRowsFrom(const QString &source) const;
    // The display name the engine gives an input, once it is listed.
    QString inputName(const QString &id);

    TempHome home;

private:
    std::unique_ptr<MainWindow> _window;
    Shell *_shell = nullptr;
};

// Answers the next file dialog that opens (within 10 s) as a user does: types
// `path` into its name field and presses Enter. The flag turns true once typed.
std::shared_ptr<bool> answerFileDialog(const QString &path);
// Waits for `condition`, running the event loop; false after `timeoutMs`.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);

} // namespace e2e
