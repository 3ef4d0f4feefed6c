// log2mid's MIDI files, read back by a MIDI library no one here wrote:
// Debian's python3-mido, run with Debian's own interpreter.
#include "cli_run.h"

#include "core/logfile/midi_log.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

// One fixture message: its time in milliseconds after the first event, and its raw bytes.
struct Sent {
    double ms; // after the first event
    std::vector<std::uint8_t> raw;
};

// Oldest first: notes that share a status byte, a controller, SysEx short and
// long (a length over 127 takes two bytes), and what a MIDI file cannot hold.
const std::vector<Sent> fixture = [] {
    // 300 bytes: F0, then 298 bytes of 0x55, then F7.
    std::vector<std::uint8_t> longSysex(300, 0x55);
    longSysex.front() = 0xF0;
    longSysex.back() = 0xF7;
    return std::vector<Sent>{
        {0, {0x90, 0x3C, 0x64}},
        {0, {0xF8}},
        {250, {0x90, 0x3E, 0x64}},
        {250.4, {0xB0, 0x07, 0x64}},
        {500, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {500, {0xF2, 0x01, 0x02}},
        {750, {0xC1, 0x05}},
        {1000, {0xE0, 0x00, 0x40}},
        {1000, {0x80, 0x3C, 0x00}},
        {1100, {0x90, 0x3C}},
        {1234.567, {0x80, 0x3E, 0x40}},
        {1500, longSysex},
        {2000, {0xFA}},
    };
}();
const std::size_t leftOutSystem = 3; // clock, song position, start
// The one broken message is the two-byte 0x90 0x3C, a Note On without its velocity.
const std::size_t leftOutBroken = 1;

// Lowercase hex with a space between bytes, the form the mido script prints: {0x90, 0x3C} gives
// "90 3c". pair holds a space, two digits and the terminating NUL.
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

// Saves the fixture as a log, with seq counting up from 1. Each time is the fixed start plus ms ×
// 1000 rounded, so 1234.567 ms adds 1,234,567. kind is a placeholder, since the checks below
// depend only on raw bytes and times. Prepending puts the last fixture entry first in events.
void writeLog(const QString &path)
{
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    log.savedAt = LogDateTime::now();
    const LogDateTime start = *LogDateTime::parse("2025-01-31T14:03:07");
    std::int64_t seq = 0;
    for (const Sent &sent : fixture) {
        LoggedEvent logged;
        logged.event.seq = ++seq;
        logged.event.kind = QStringLiteral("x");
        logged.event.raw = sent.raw;
        logged.event.source = QStringLiteral("Keys");
        logged.time = LogDateTime(start.sinceEpoch() + LogDateTime::Fields(std::llround(sent.ms * 1000)), false);
        log.events.prepend(logged);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(log.toJsonString()));
}

// One line per message: its time in milliseconds as mido works it out from
// ticks and tempo, and its bytes; then the file's type, resolution and track count.
QStringList readWithMido(const QString &path)
{
    // Iterating a mido MidiFile yields messages whose time is the delta in seconds from the
    // previous message, worked out from ticks and tempo. Summing the deltas gives the absolute
    // time, and meta messages such as tempo and end of track are skipped.
    const char *script = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print("type=%d ppq=%d tracks=%d" % (f.type, f.ticks_per_beat, len(f.tracks)))
now = 0.0
for msg in f:
    now += msg.time
    if not msg.is_meta:
        print("%.6f %s" % (now * 1000, " ".join("%02x" % b for b in msg.bytes())))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // On failure the test is marked failed and an empty list is returned, which stops the caller
    // at its ASSERT_FALSE.
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3-mido could not read the file (Debian packages python3, python3-mido): "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Three settings: the default 480 ppq at 120 bpm, and two explicit ones, the last with an odd
// resolution and a fractional tempo.
TEST(CliLogToMidiTest, MidoReadsBackTheMessagesAtTheirTimes)
{
    const struct {
        QStringList options;
        int ppq;
        double bpm;
    } cases[] = {{{}, 480, 120}, {{QStringLiteral("--ppq"), QStringLiteral("96"), QStringLiteral("--tempo"), QStringLiteral("90")}, 96, 90},
                 {{QStringLiteral("--ppq"), QStringLiteral("7"), QStringLiteral("--tempo"), QStringLiteral("33.3")}, 7, 33.3}};
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("take.midilog"));
    writeLog(log);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        // Every case writes to the same path, replacing the previous case's file.
        const QString mid = dir.filePath(QStringLiteral("take.mid"));
        const CliResult result = runCli(QStringList{QStringLiteral("log2mid"), log, mid} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Both counts are reported on standard error even though the run succeeds.
        EXPECT_EQ(result.err, "tonoscope-cli log2mid: left out " + std::to_string(leftOutSystem) +
                                  " realtime and system common messages (a MIDI file cannot hold them)\n"
                                  "tonoscope-cli log2mid: left out " + std::to_string(leftOutBroken) +
                                  " incomplete or unknown messages\n");

        const QStringList lines = readWithMido(mid);
        ASSERT_FALSE(lines.isEmpty());
        // The output must be a type 0 file with one track at the requested resolution.
        EXPECT_EQ(lines[0].toStdString(), "type=0 ppq=" + std::to_string(c.ppq) + " tracks=1");
        // One tick in milliseconds is the allowed timing error. By default it is 60000 / (120 ×
        // 480) ≈ 1.04 ms; for the coarsest case it is 60000 / (33.3 × 7) ≈ 257.4 ms.
        const double tickMs = 60000.0 / (c.bpm * c.ppq);
        std::size_t line = 1;
        for (const Sent &sent : fixture) {
            // Skips the same three system messages and the one broken Note On counted in the
            // expected stderr.
            if (sent.raw.size() == 1 || sent.raw[0] == 0xF2 || (sent.raw.size() == 2 && sent.raw[0] == 0x90))
                continue; // left out
            ASSERT_LT(line, std::size_t(lines.size())) << "missing " << hex(sent.raw);
            const QStringList fields = lines[qsizetype(line++)].split(u' ');
            EXPECT_EQ(fields.mid(1).join(u' ').toStdString(), hex(sent.raw));
            // For example, the controller at 250.4 ms may be read back anywhere within one tick of
            // that time.
            EXPECT_LE(std::abs(fields[0].toDouble() - sent.ms), tickMs) << hex(sent.raw) << " at " << sent.ms << " ms";
        }
        // Every line after the header matched a fixture message, and none is left over.
        EXPECT_EQ(line, std::size_t(lines.size())) << "nothing more";

        // Every message carries its own status byte: a reader without running
        // status support reads it too.
        const QByteArray bytes = [&] {
            QFile file(mid);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // This Note On shares status 0x90 with the first note, so under running status its 0x90
        // would be missing.
        EXPECT_TRUE(bytes.contains(QByteArray("\x90\x3e\x64", 3)));
        EXPECT_TRUE(bytes.contains(QByteArray("\xb0\x07\x64", 3)));
    }
}

// A log cut off inside its events array fails with status 1 and the reader's message, and no MIDI
// file is created.
TEST(CliLogToMidiTest, BrokenLogsAndBadOptions)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.midilog"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"format": "tonoscope-log", "events": [)");
    }
    const QString mid = dir.filePath(QStringLiteral("out.mid"));
    CliResult result = runCli({QStringLiteral("log2mid"), broken, mid});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "tonoscope-cli log2mid: " + broken.toStdString() + ": not a Tonoscope log (invalid JSON)\n");
    EXPECT_FALSE(QFile::exists(mid));

    const QString log = dir.filePath(QStringLiteral("take.midilog"));
    writeLog(log);
    // Each of these is refused with status 2: no arguments, no output path, a resolution of 0,
    // 32768 or 9.5, a tempo of 3 or one with no value, and --format 1.
    for (const QStringList &options : {QStringList{}, QStringList{log}, QStringList{log, mid, QStringLiteral("--ppq"), QStringLiteral("0")},
                                       QStringList{log, mid, QStringLiteral("--ppq"), QStringLiteral("32768")},
                                       QStringList{log, mid, QStringLiteral("--ppq"), QStringLiteral("9.5")},
                                       QStringList{log, mid, QStringLiteral("--tempo"), QStringLiteral("3")},
                                       QStringList{log, mid, QStringLiteral("--tempo")},
                                       QStringList{log, mid, QStringLiteral("--format"), QStringLiteral("1")}}) {
        result = runCli(QStringList{QStringLiteral("log2mid")} + options);
        EXPECT_EQ(result.exitCode, 2) << options.join(u' ').toStdString();
        EXPECT_NE(result.err.find("Try \"tonoscope-cli log2mid --help\"."), std::string::npos) << result.err;
    }
    // None of the refused command lines creates the output file.
    EXPECT_FALSE(QFile::exists(mid));
}
