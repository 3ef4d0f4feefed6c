// record and play over real MIDI: jack_midiseq plays into record, play sends
// into jack_midi_dump, whose frame stamps show the spacing as JACK saw it.
#include "jack_peers.h"

#include "../support/file_contents.h"
#include "../support/jack_late_cycles.h"
#include "core/logfile/midi_log.h"
#include "recording_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <array>
#include <bitset>
#include <cmath>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

constexpr double sampleRate = 48000;
constexpr double periodMs = 256 / sampleRate * 1000;
// JACK moves a port's messages once per period, so a period is the unit of
// precision: times the engine stamped keep to it in the median. The engine
// stamps a message with its cycle's start on JACK's frame clock, so a dummy
// driver that runs late and then catches up does not bunch recorded times; a
// loaded machine still delays a sender that is no realtime thread;
// play's precision on a quiet machine is a benchmark figure
// (bench/scripts/cli_replay_timing.sh), its spacing is checked here.
constexpr double maxDeviationMs = 6 * periodMs;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

struct Sent {
    double ms;
    std::vector<std::uint8_t> raw;
};

std::string hex(const std::vector<std::uint8_t> &bytes)
{
    std::string out;
    char pair[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%s%02x", out.empty() ? "" : " ", byte);
        out += pair;
    }
    return out;
}

QString writeLog(const QTemporaryDir &dir, const std::vector<Sent> &sent)
{
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    const LogDateTime start = LogDateTime::now();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        LoggedEvent logged;
        logged.event.seq = std::int64_t(i + 1);
        logged.event.kind = QStringLiteral("x");
        logged.event.raw = sent[i].raw;
        logged.time = LogDateTime(start.sinceEpoch() + LogDateTime::Fields(std::llround(sent[i].ms * 1000)), false);
        log.events.prepend(logged);
    }
    const QString path = dir.filePath(QStringLiteral("take.midilog"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(QByteArray::fromStdString(log.toJsonString()));
    return path;
}

struct Dumped {
    double frame;
    QString bytes; // the line after the stamp: hex bytes, then jack_midi_dump's description
};

// jack_midi_dump -a: "  42752: 90 3c 40 note on  (channel  0): ..."
std::vector<Dumped> dumped(const QString &output)
{
    std::vector<Dumped> lines;
    static const QRegularExpression line(QStringLiteral(R"(^\s*(\d+): (.*)$)"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const auto match = it.next();
        lines.push_back({match.captured(1).toDouble(), match.captured(2)});
    }
    return lines;
}

bool startsWithMessage(const QString &line, const std::vector<std::uint8_t> &raw)
{
    const QString expected = QString::fromStdString(hex(raw));
    return line.startsWith(expected) && (line.size() == expected.size() || line[expected.size()] == u' ');
}

void waitFor(Peer &peer, const std::function<bool(const QString &)> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs && !done(peer.output()))
        QThread::msleep(20);
}

} // namespace

TEST_F(CliJackTest, RecordSavesWhatAPeerPlaysForTheMonitor)
{
    // A note of 60 at 0 and one of 64 at 250 ms, each 4000 frames long, every 500 ms.
    Peer sequencer("jack_midiseq", {"Seq", "24000", "0", "60", "4000", "12000", "64", "4000"});
    waitForPort("in", "jack:Seq:out");
    const struct {
        const char *name;
        QStringList options;
        int signal;
    } cases[] = {{"until a count", {"--count", "6"}, 0},
                 {"until Ctrl+C", {"--seconds", "60"}, SIGINT},
                 {"until SIGTERM", {}, SIGTERM}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        retryWhileJackRanLate([&] {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("take.midilog"));
            QProcess record;
            record.start(QStringLiteral(TONOSCOPE_CLI_PATH), QStringList{"record", path} + c.options + QStringList{"jack:Seq:out"});
            ASSERT_TRUE(record.waitForStarted(5000));
            if (c.signal != 0) {
                // Time enough for six notes once the recorder listens, however long it took to start.
                waitForConnection(QStringLiteral("Seq:out"));
                QThread::msleep(1500);
                EXPECT_FALSE(QFile::exists(path)) << "the log is put in place when the recording ends";
                ::kill(pid_t(record.processId()), c.signal);
            }
            ASSERT_TRUE(record.waitForFinished(15000));
            const std::string err = record.readAllStandardError().toStdString();
            ASSERT_EQ(record.exitStatus(), QProcess::NormalExit) << err;
            EXPECT_EQ(record.exitCode(), 0) << err;

            // The monitor's own reader opens it.
            const MidiLog log = MidiLog::fromJsonString(fileBytes(path).toStdString());
            EXPECT_EQ(log.appVersion, "2.0.0");
            if (c.signal == 0)
                EXPECT_EQ(log.events.size(), 6);
            else
                EXPECT_GE(log.events.size(), 4);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\n)%1: %2 events, 0 dropped, [0-9.]+ s\\n$")
                                               .arg(QRegularExpression::escape(path))
                                               .arg(log.events.size()))
                            .match(QString::fromStdString(err))
                            .hasMatch())
                << err;
            EXPECT_EQ(err.find('\r'), std::string::npos) << "no progress line when standard error is no terminal";
            std::vector<double> deviations;
            for (qsizetype i = 0; i < log.events.size(); ++i) {
                const LoggedEvent &logged = log.events[i];
                const RecordedEvent &event = logged.event;
                EXPECT_EQ(event.source, "Seq:out");
                EXPECT_TRUE(event.kind == "note_on" || event.kind == "note_off") << event.kind.toStdString();
                EXPECT_EQ(event.channel, 0);
                EXPECT_TRUE(event.note == 60 || event.note == 64);
                EXPECT_EQ(event.raw.size(), 3u);
                ASSERT_TRUE(logged.time.has_value());
                if (i > 0) {
                    // Newest first, and the real spacing rather than when the events were fetched.
                    const LoggedEvent &later = log.events[i - 1];
                    EXPECT_EQ(event.seq + 1, later.event.seq);
                    const double gapMs = std::chrono::duration<double, std::milli>(later.time->sinceEpoch() -
                                                                                   logged.time->sinceEpoch()).count();
                    // Each note lasts 4000 frames; the next one starts 250 ms after the last one started.
                    const double noteMs = 4000 / sampleRate * 1000;
                    const double expectedMs = later.event.kind == "note_off" ? noteMs : 250 - noteMs;
                    deviations.push_back(std::abs(gapMs - expectedMs));
                    EXPECT_LE(deviations.back(), maxDeviationMs) << event.kind.toStdString() << " " << *event.note << " → "
                                                                << later.event.kind.toStdString() << " " << *later.event.note;
                }
            }
            EXPECT_LE(median(deviations), periodMs) << "times as the engine stamped them, not as they were fetched";
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("take.midilog")});
        });
    }
}

TEST_F(CliJackTest, RecordShowsItsProgressOnATerminal)
{
    Peer sequencer("jack_midiseq", {"Seq", "4800", "0", "60", "2400"});
    waitForPort("in", "jack:Seq:out");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.midilog"));
    // script (Debian package bsdutils) gives the command a pseudo-terminal.
    QProcess terminal;
    terminal.start(QStringLiteral("script"), {"-qec",
                                              QStringLiteral("%1 record %2 --seconds 1.5 jack:Seq:out")
                                                  .arg(QStringLiteral(TONOSCOPE_CLI_PATH), path),
                                              "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(15000)) << "script (Debian package bsdutils) did not run";
    EXPECT_EQ(terminal.exitCode(), 0);
    const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\rrecording: \\d+ events, 0 dropped, [0-9.]+ s"))
                    .match(shown)
                    .hasMatch())
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\r\x1b[K") + path + QStringLiteral(": "))) << "the progress line is cleared";
    EXPECT_GT(MidiLog::fromJsonString(fileBytes(path).toStdString()).events.size(), 0);
}

TEST_F(CliJackTest, PlaySendsALogWithItsSpacingAndSysexWhole)
{
    const std::vector<Sent> fixture = {
        {0, {0x90, 0x3C, 0x64}},
        {0, {0xB0, 0x07, 0x50}},
        {7, {0x80, 0x3C, 0x00}},
        {60, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {60, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
        {180, {0xC2, 0x05}},
        {181.5, {0xE0, 0x00, 0x40}},
        {400, {0x90, 0x3E, 0x64}},
        {650, {0xF8}},
        {900, {0x80, 0x3E, 0x40}},
    };
    QTemporaryDir dir;
    const QString log = writeLog(dir, fixture);
    for (const double speed : {1.0, 2.0}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        retryWhileJackRanLate([&] {
            Peer dump("jack_midi_dump", {"-a"});
            waitForPort("out", "jack:midi-monitor:input");
            const CliResult result =
                runCli({"play", log, "jack:midi-monitor:input", "--speed", QString::number(speed)});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            waitFor(dump, [&](const QString &output) { return dumped(output).size() >= fixture.size(); }, 3000);

            const std::vector<Dumped> lines = dumped(dump.output());
            ASSERT_EQ(lines.size(), fixture.size()) << dump.output().toStdString();
            for (std::size_t i = 0; i < fixture.size(); ++i) {
                EXPECT_TRUE(startsWithMessage(lines[i].bytes, fixture[i].raw))
                    << "message " << i << ": " << lines[i].bytes.toStdString() << " instead of " << hex(fixture[i].raw);
                const double atMs = (lines[i].frame - lines[0].frame) / sampleRate * 1000;
                EXPECT_LE(std::abs(atMs - fixture[i].ms / speed), maxDeviationMs) << "message " << i;
            }
        });
    }
}

TEST_F(CliJackTest, PlayLoopsUntilCtrlCAndEndsTheNotesItLeftSounding)
{
    // Note 60 ends within each 100 ms round; note 62 is started every round and never ended.
    QTemporaryDir dir;
    const QString log = writeLog(dir, {{0, {0x90, 0x3C, 0x64}}, {50, {0x90, 0x3E, 0x64}}, {100, {0x80, 0x3C, 0x00}}});
    Peer dump("jack_midi_dump", {"-a"});
    waitForPort("out", "jack:midi-monitor:input");
    QProcess play;
    play.start(QStringLiteral(TONOSCOPE_CLI_PATH), {"play", log, "jack:midi-monitor:input", "--loop"});
    ASSERT_TRUE(play.waitForStarted(5000));
    const auto rounds = [](const QString &output) {
        const std::vector<Dumped> lines = dumped(output);
        return std::count_if(lines.begin(), lines.end(), [](const Dumped &line) {
            return startsWithMessage(line.bytes, {0x90, 0x3E, 0x64});
        });
    };
    waitFor(dump, [&](const QString &output) { return rounds(output) >= 4; }, 10000);
    ::kill(pid_t(play.processId()), SIGINT);
    ASSERT_TRUE(play.waitForFinished(5000));
    EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
    EXPECT_GE(rounds(dump.output()), 4) << "the log plays again and again";

    // Replaying what the peer received leaves no note sounding.
    QThread::msleep(300);
    std::array<std::bitset<128>, 16> sounding;
    for (const Dumped &line : dumped(dump.output())) {
        const QStringList bytes = line.bytes.split(u' ');
        const int status = bytes[0].toInt(nullptr, 16);
        if ((status & 0xE0) == 0x80)
            sounding[std::size_t(status & 0x0F)].set(std::size_t(bytes[1].toInt(nullptr, 16)),
                                                     (status & 0xF0) == 0x90 && bytes[2].toInt(nullptr, 16) > 0);
    }
    for (const auto &channel : sounding)
        EXPECT_TRUE(channel.none()) << dump.output().toStdString();
    EXPECT_TRUE(dump.output().contains("80 3e 00")) << dump.output().toStdString();
}

// A disk that fills up while recording: a small tmpfs of its own (mounted here,
// which needs root, as the test runners are), nearly full from the start, and a
// peer that plays 800 messages a second. The recording stops with the disk's
// reason, names the file the user gave, and that file holds every event up to then.
TEST_F(CliJackTest, RecordOnAFullDiskKeepsWhatItRecorded)
{
    QTemporaryDir mountPoint;
    const QByteArray where = QFile::encodeName(mountPoint.path());
    ASSERT_EQ(::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1m"), 0)
        << "cannot mount a tmpfs at " << where.constData() << ": " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
    // Leave room for the recorder's reserve and a few pieces of its spool.
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(where.constData(), &disk), 0);
    const qint64 room = qint64(RecordingFile::reserveBytes) + 320 * 1024;
    {
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        ASSERT_EQ(filler.write(QByteArray(qint64(disk.f_bavail * disk.f_frsize) - room, 'f')),
                  qint64(disk.f_bavail * disk.f_frsize) - room);
    }

    Peer sequencer("jack_midiseq", {"Fill", "480", "0", "60", "100", "120", "62", "100", "240", "64", "100", "360", "65", "100"});
    waitForPort("in", "jack:Fill:out");
    const QString path = mountPoint.filePath(QStringLiteral("take.midilog"));
    const CliResult result = runCli({"record", path, "--seconds", "15", "jack:Fill:out"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("cannot write " + path.toStdString() + ": No space left on device"), std::string::npos)
        << result.err;
    const QRegularExpressionMatch kept =
        QRegularExpression(QStringLiteral("keeps the (\\d+) events")).match(QString::fromStdString(result.err));
    ASSERT_TRUE(kept.hasMatch()) << result.err;

    const MidiLog log = MidiLog::fromJsonString(fileBytes(path).toStdString());
    EXPECT_EQ(log.events.size(), kept.captured(1).toLongLong());
    EXPECT_GT(log.events.size(), 1000) << "more than the spool's first pieces";
    for (qsizetype i = 1; i < log.events.size(); ++i)
        ASSERT_EQ(log.events[i].event.seq + 1, log.events[i - 1].event.seq) << "none missing, newest first, at " << i;
    EXPECT_EQ(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("filler"), QStringLiteral("take.midilog")}));
}
