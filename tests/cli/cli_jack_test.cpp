// tonoscope-cli against real MIDI: a private JACK dummy server (started by the
// runner's wrapper) and JACK's own example clients as peers.
#include "jack_peers.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTime>

#include <iostream>

// The sequencer loops note 60 on channel 1. dump must print lines of eight tab-separated fields,
// and this test checks the time, port, channel, kind, description and meaning fields.
TEST_F(CliJackTest, DumpPrintsWhatAPeerPlays)
{
    Peer sequencer("jack_midiseq", {"Seq", "12000", "0", "60", "4000"});
    waitForPort("in", "jack:Seq:out");
    // With --count 4 the test expects exactly four lines; --seconds 10 bounds the run.
    const CliResult result = runCli({"dump", "--count", "4", "--seconds", "10", "jack:Seq:out"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QStringList lines = QString::fromStdString(result.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << result.out;
    for (const QString &line : lines) {
        const QStringList fields = line.split('\t');
        ASSERT_EQ(fields.size(), 8) << line.toStdString();
        // Time of day to the millisecond, for example 14:03:07.250.
        EXPECT_TRUE(QRegularExpression(R"(^\d\d:\d\d:\d\d\.\d{3}$)").match(fields[0]).hasMatch()) << line.toStdString();
        EXPECT_EQ(fields[1], "Seq:out");
        EXPECT_EQ(fields[3], "1");
        EXPECT_TRUE(fields[4] == "Note On" || fields[4] == "Note Off") << line.toStdString();
        EXPECT_TRUE(fields[5].startsWith("C4 (60)")) << line.toStdString();
        EXPECT_EQ(fields[7], "") << "a note means nothing more: " << line.toStdString();
    }
}

TEST_F(CliJackTest, DumpTimesKeepThePeersSpacing)
{
    // A Note On or Off every 1200 frames: 25 ms at the server's 48 kHz.
    Peer sequencer("jack_midiseq", {"Spacing", "4800", "0", "60", "1200", "2400", "64", "1200"});
    waitForPort("in", "jack:Spacing:out");
    // 21 lines give 20 gaps, each expected to be 25 ms.
    const CliResult result = runCli({"dump", "--count", "21", "--seconds", "10", "jack:Spacing:out"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    QList<int> millis;
    for (const QString &line : QString::fromStdString(result.out).split('\n', Qt::SkipEmptyParts)) {
        const QTime time = QTime::fromString(line.section('\t', 0, 0), QStringLiteral("HH:mm:ss.zzz"));
        ASSERT_TRUE(time.isValid()) << line.toStdString();
        millis.append(time.msecsSinceStartOfDay());
    }
    ASSERT_EQ(millis.size(), 21) << result.out;
    // Each stamp is exact to the frame; the printed milliseconds are cut, not rounded.
    for (qsizetype i = 1; i < millis.size(); ++i) {
        // Adding a day's 86,400,000 ms before taking the remainder keeps a step across midnight
        // positive. From 23:59:59.990 to 00:00:00.015 this gives (15 − 86,399,990 + 86,400,000) %
        // 86,400,000 = 25.
        const int step = (millis[i] - millis[i - 1] + 86'400'000) % 86'400'000;
        // Each step may differ from 25 ms by at most 2 ms.
        EXPECT_NEAR(step, 25, 2) << "between lines " << i << " and " << i + 1 << ":\n" << result.out;
    }
}

// A python3-rtmidi source sends an NRPN (four controllers) and an MTC run
// (eight quarter frames); dump's last field says what they meant.
TEST_F(CliJackTest, DumpAddsWhatAnNrpnAndAnMtcRunMeant)
{
    // The first two messages are CC 99 = 1 and CC 98 = 2, which select NRPN 1:2 (0x0102). Data
    // Entry MSB 64 follows, then LSB 0, so the fourth line's 14-bit value is 64 × 128 + 0 = 8,192.
    // The eight quarter frames carry frame 4, second 3, minute 2 and hour 1 as low and high
    // nibbles. The last one's 0x2 sets the rate bits to 25 fps.
    const QStringList messages{"b0 63 01", "b0 62 02", "b0 06 40", "b0 26 00", "f1 04", "f1 10", "f1 23",
                               "f1 30", "f1 42", "f1 50", "f1 61", "f1 72"};
    QProcess peer;
    // Only the peer's standard error is forwarded, so its standard output stays readable here; its
    // first output is taken as the sign that it has started.
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start("/usr/bin/python3", QStringList{TONOSCOPE_RTMIDI_PEER, "source", "meaning"} + messages);
    ASSERT_TRUE(peer.waitForReadyRead(10000)) << "python3-rtmidi source did not start";
    waitForPort("in", "jack:peer-source:meaning");

    QProcess dump;
    dump.start(QStringLiteral(TONOSCOPE_CLI_PATH),
               {"dump", "--count", QString::number(messages.size()), "--seconds", "20", "jack:peer-source:meaning"});
    // "go" is written only after dump's connection to the port is seen, so the messages are
    // requested once dump is attached.
    waitForConnection("peer-source:meaning");
    peer.write("go\n");
    ASSERT_TRUE(peer.waitForBytesWritten(5000));
    peer.closeWriteChannel();
    // 30 s leaves room beyond dump's own --seconds 20.
    ASSERT_TRUE(dump.waitForFinished(30000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    // The peer's exit is waited for but not checked.
    peer.waitForFinished(5000);

    const QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), messages.size()) << lines.join('\n').toStdString();
    QStringList hex, meanings;
    for (const QString &line : lines) {
        const QStringList fields = line.split('\t');
        ASSERT_EQ(fields.size(), 8) << line.toStdString();
        hex.append(fields[6]);
        meanings.append(fields[7]);
    }
    EXPECT_EQ(hex, messages) << "in the order sent";
    EXPECT_EQ(lines[3].split('\t')[5], "CC 38 Data Entry LSB = 0") << "the description stays as it was";
    // A meaning appears only when a run completes: on Data Entry MSB, again on its LSB, and on the
    // eighth quarter frame. Every other line leaves it empty.
    EXPECT_EQ(meanings, (QStringList{"", "", "NRPN 0x0102 (1:2) = 64 (7-bit)", "NRPN 0x0102 (1:2) = 8,192 (14-bit)",
                                     "", "", "", "", "", "", "", "MTC 01:02:03:04 @ 25 fps"}));
}

// The Note On is given as three separate hex arguments and the SysEx as one comma list with 0x
// prefixes. The monitor prints the received bytes as lowercase hex.
TEST_F(CliJackTest, SendReachesAPeerWholeIncludingSysex)
{
    Peer dump("jack_midi_dump", {"-a"});
    waitForPort("out", "jack:midi-monitor:input");
    CliResult result = runCli({"send", "jack:midi-monitor:input", "90", "3c", "64"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = runCli({"send", "jack:midi-monitor:input", "0xF0,0x7E,0x7F,0x06,0x01,0xF7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    QElapsedTimer timer;
    timer.start();
    // The SysEx is sent last, so waiting up to 3 s for it also allows time for the note before
    // either is checked.
    while (timer.elapsed() < 3000 && !dump.output().contains("f0 7e 7f 06 01 f7"))
        QThread::msleep(50);
    EXPECT_TRUE(dump.output().contains("90 3c 64")) << dump.output().toStdString();
    EXPECT_TRUE(dump.output().contains("f0 7e 7f 06 01 f7")) << dump.output().toStdString();
}

TEST_F(CliJackTest, RouteForwardsFromOnePeerToAnother)
{
    Peer sequencer("jack_midiseq", {"Seq", "12000", "0", "62", "4000"});
    Peer dump("jack_midi_dump", {"-a"});
    waitForPort("in", "jack:Seq:out");
    waitForPort("out", "jack:midi-monitor:input");
    QProcess route;
    // The route runs for 3 s. During that time the looping sequencer's note 62 (0x3e, velocity
    // 0x40) should reach the monitor.
    route.start(QStringLiteral(TONOSCOPE_CLI_PATH), {"route", "jack:Seq:out", "jack:midi-monitor:input", "--seconds", "3"});
    ASSERT_TRUE(route.waitForReadyRead(5000)) << "the route's id is printed at once";
    // The first line is the route's id; the test checks only that it is non-empty.
    EXPECT_FALSE(route.readLine().trimmed().isEmpty());
    ASSERT_TRUE(route.waitForFinished(10000));
    EXPECT_EQ(route.exitCode(), 0) << route.readAllStandardError().toStdString();
    EXPECT_TRUE(dump.output().contains("90 3e 40")) << "note 62 from the sequencer, forwarded:\n"
                                                     << dump.output().toStdString();
}

// Lists every port name on the JACK server via jack_lsp. If jack_lsp does not finish within 5 s,
// whatever it printed so far is returned.
QString jackPorts()
{
    QProcess lsp;
    lsp.start("jack_lsp", {});
    lsp.waitForFinished(5000);
    return QString::fromUtf8(lsp.readAllStandardOutput());
}

TEST_F(CliJackTest, LoopbackAndPublishedSourceAreSeenByOtherClients)
{
    QProcess loopback;
    loopback.start(QStringLiteral(TONOSCOPE_CLI_PATH), {"loopback", "--seconds", "2"});
    ASSERT_TRUE(loopback.waitForReadyRead(5000));
    // The pause gives the second line time to arrive after the first has been seen.
    QThread::msleep(200);
    const QString lines = QString::fromUtf8(loopback.readAllStandardOutput());
    EXPECT_TRUE(lines.startsWith("in\t")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("\nout\t")) << lines.toStdString();
    // At least two matching ports are expected: the loopback's input and output.
    EXPECT_GE(jackPorts().count(":Tonoscope"), 2) << jackPorts().toStdString();
    ASSERT_TRUE(loopback.waitForFinished(10000));
    EXPECT_EQ(loopback.exitCode(), 0);
    // After a zero exit, no such port remains.
    EXPECT_EQ(jackPorts().count(":Tonoscope"), 0) << "the pair is removed on exit";

    QProcess publish;
    publish.start(QStringLiteral(TONOSCOPE_CLI_PATH), {"publish", "--seconds", "3"});
    ASSERT_TRUE(publish.waitForReadyRead(5000));
    EXPECT_TRUE(jackPorts().contains(":Tonoscope"));
    // On Unix, QProcess::terminate sends SIGTERM. NormalExit with code 0 below shows the signal
    // was handled rather than killing the process.
    publish.terminate(); // Ctrl+C and SIGTERM stop cleanly
    ASSERT_TRUE(publish.waitForFinished(5000));
    EXPECT_EQ(publish.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(publish.exitCode(), 0);
}

TEST_F(CliJackTest, BadBytesAndUnknownPortsFailWithAClearMessage)
{
    // Run-time failures, such as an unknown port or a bad hex byte, exit 1 and name the offending
    // text. Malformed command lines exit 2.
    CliResult result = runCli({"send", "jack:nobody:in", "90", "3c", "64"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("jack:nobody:in"), std::string::npos) << result.err;
    result = runCli({"send", "jack:nobody:in", "90", "zz"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("zz"), std::string::npos) << result.err;
    // "x" is not a count, and route needs both a source and a destination.
    result = runCli({"dump", "--count", "x"});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    result = runCli({"route", "only-one"});
    EXPECT_EQ(result.exitCode, 2) << result.err;
}

// tonoscope-cli as a user without real-time rights runs it: no right to real-time
// scheduling or to lock memory (root's capabilities for both dropped, their limits
// zero). JACK's library then complains on every start; only --verbose lets that
// through, while the engine's own one-line diagnostics always show.
TEST(CliJackMessagesTest, JacksOwnComplaintsShowOnlyWithVerbose)
{
    // Runs the CLI with sys_nice and ipc_lock removed from the bounding and inheritable capability
    // sets. It then goes through prlimit with a real-time priority limit of 0 and a locked-memory
    // limit of 65,536 bytes.
    const auto withoutRealtimeRights = [](const QStringList &args) {
        QProcess process;
        process.start(QStringLiteral("setpriv"),
                      QStringList{"--bounding-set=-sys_nice,-ipc_lock", "--inh-caps=-sys_nice,-ipc_lock", "prlimit",
                                  "--rtprio=0", "--memlock=65536:65536", QStringLiteral(TONOSCOPE_CLI_PATH)} +
                          args);
        // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a lambda
        // that returns a value.
        EXPECT_TRUE(process.waitForFinished(20000)) << "setpriv/prlimit (util-linux) did not run";
        return CliResult{process.exitCode(), process.readAllStandardOutput().toStdString(),
                         process.readAllStandardError().toStdString()};
    };
    // Either text from JACK's library counts as a complaint about the missing rights.
    const QRegularExpression jackComplaint(QStringLiteral("Cannot lock down|Cannot use real-time scheduling"));

    const CliResult plain = withoutRealtimeRights({"ports"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    // Both streams are searched, so the complaint must be absent from standard output as well.
    EXPECT_FALSE(jackComplaint.match(QString::fromStdString(plain.out + plain.err)).hasMatch()) << plain.err;
    EXPECT_NE(plain.err.find("tonoscope engine: MIDI backend jack"), std::string::npos)
        << "the engine's own line stays:\n" << plain.err;

    const CliResult verbose = withoutRealtimeRights({"--verbose", "ports"});
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    // --verbose changes only what goes to standard error; the port list stays the same.
    EXPECT_EQ(verbose.out, plain.out);
    // jackd's library says what it could not do; PipeWire's says nothing of the kind,
    // so there the quiet run above is the whole check.
    if (qgetenv("TONOSCOPE_TEST_SERVER") == "jackd")
        EXPECT_TRUE(jackComplaint.match(QString::fromStdString(verbose.err)).hasMatch())
            << "without real-time rights libjack should complain; it said:\n" << verbose.err;
    else
        std::cout << "[ note ] " << qgetenv("TONOSCOPE_TEST_SERVER").toStdString()
                  << "'s JACK library has no such complaints to show\n";
}
