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

// Waits until `port` is listed by tonoscope-cli ports.
inline void waitForPort(const QString &direction, const QString &id)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        if (QString::fromStdString(runCli({"ports"}).out).contains(direction + "\t" + id + "\t"))
            return;
        QThread::msleep(100);
    }
    FAIL() << id.toStdString() << " never appeared";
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
