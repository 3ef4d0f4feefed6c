#pragma once
// Peer programs for the tests that run tonoscope-cli over a private JACK
// dummy server (started by the runner's wrapper).
#include "cli_run.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

// A peer program that runs for the length of a test.
class Peer
{
public:
    Peer(const QString &program, const QStringList &args)
    {
        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start(program, args);
        if (!_process.waitForStarted(5000))
            ADD_FAILURE() << program.toStdString() << " did not start (Debian package jackd2)";
    }
    ~Peer()
    {
        _process.terminate();
        if (!_process.waitForFinished(3000))
            _process.kill();
        _process.waitForFinished(3000);
    }
    // Everything it printed so far.
    QString output()
    {
        _process.waitForReadyRead(50);
        _seen += QString::fromUtf8(_process.readAll());
        return _seen;
    }

private:
    QProcess _process;
    QString _seen;
};

// Waits until `port` is listed by tonoscope-cli ports. Generous: on a loaded
// machine each listing is a process start and a JACK client of its own.
inline void waitForPort(const QString &direction, const QString &id)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        if (QString::fromStdString(runCli({"ports"}).out).contains(direction + "\t" + id + "\t"))
            return;
        QThread::msleep(100);
    }
    FAIL() << id.toStdString() << " never appeared";
}

// Waits until another client has connected to the JACK port `jackPort`
// ("client:port"), as listed by jack_lsp (Debian package jackd2).
inline void waitForConnection(const QString &jackPort)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        QProcess lsp;
        lsp.start(QStringLiteral("jack_lsp"), {QStringLiteral("-c"), jackPort});
        if (!lsp.waitForFinished(5000)) {
            lsp.kill();
            lsp.waitForFinished(1000);
        }
        // Connections are listed indented below the port's own line.
        if (QString::fromUtf8(lsp.readAllStandardOutput()).contains(QStringLiteral("\n   ")))
            return;
        QThread::msleep(100);
    }
    FAIL() << "nothing connected to " << jackPort.toStdString() << " (is jack_lsp installed?)";
}

class CliJackTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))
            FAIL() << "run this under tests/support/with_jack_server.sh (ctest -L jack does)";
        qputenv("TONOSCOPE_MIDI_BACKEND", "jack");
    }
};
