/*
 * Builds logs in memory with MidiLog, saves them as JSON in a temporary directory, and runs the
 * log2csv command through runCli or QProcess. It checks exit status, standard output, standard
 * error and the written table. A small log is compared with a hand-written table, and a large one
 * with MidiLog::toCsv, read both from a file and from a pipe. Broken inputs must give exact
 * messages with status 1 and leave an existing output file as it was; bad command lines give
 * status 2 with a help hint.
 */
#include "cli_run.h"

#include "core/logfile/midi_log.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Three note_on events: seq n on stored channel n − 1, with note 59 + n and status byte 0x90 +
// channel to match. The source holds a comma and quotes to exercise CSV quoting, and all three
// share one time.
MidiLog sampleLog()
{
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    log.savedAt = LogDateTime::now();
    for (int seq = 1; seq <= 3; ++seq) {
        LoggedEvent event;
        event.event.seq = seq;
        event.event.kind = QStringLiteral("note_on");
        event.event.channel = seq - 1;
        event.event.note = 59 + seq;
        event.event.velocity = 100;
        event.event.raw = {std::uint8_t(0x90 + seq - 1), std::uint8_t(59 + seq), 100};
        event.event.source = QStringLiteral("Keys, \"A\"");
        event.time = LogDateTime::parse("2025-01-31T14:03:07.25").value();
        log.events.prepend(event);
    }
    return log;
}

// A failed ASSERT here ends only this helper, not the calling test.
void writeFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

std::string readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
}

} // namespace

TEST(CliLogToCsvTest, ConvertsToStandardOutputOrAFile)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("capture.midilog"));
    writeFile(in, sampleLog().toJsonString());
    // Stored channel 0 prints as 1, and the time gains a third millisecond digit (.25 becomes
    // .250). The source is quoted with its inner quotes doubled, destination and meaning stay
    // empty, and each row ends in CRLF.
    const std::string expected = "seq,time,kind,channel,note,velocity,source,destination,hex,meaning\r\n"
                                 "1,2025-01-31T14:03:07.250,note_on,1,60,100,\"Keys, \"\"A\"\"\",,90 3c 64,\r\n"
                                 "2,2025-01-31T14:03:07.250,note_on,2,61,100,\"Keys, \"\"A\"\"\",,91 3d 64,\r\n"
                                 "3,2025-01-31T14:03:07.250,note_on,3,62,100,\"Keys, \"\"A\"\"\",,92 3e 64,\r\n";

    const CliResult toStdout = runCli({QStringLiteral("log2csv"), in});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);

    const QString out = dir.filePath(QStringLiteral("capture.csv"));
    const CliResult toFile = runCli({QStringLiteral("log2csv"), in, out});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    // When given an output path, the command prints nothing to standard output.
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(readFile(out), expected);
}

TEST(CliLogToCsvTest, ALargeLogFromAFileOrAPipeGivesTheMonitorsTable)
{
    // Several megabytes: the log is read, and the table kept, in many pieces.
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    log.savedAt = LogDateTime::now();
    const QString ports[] = {QStringLiteral("Keys"), QStringLiteral("Pads, \"B\""), QString::fromUtf8("Réglage"),
                             QStringLiteral("Synth")};
    // Every tenth event is a 40-byte SysEx filled with seq's low byte (seq 260 gives bytes of 4);
    // the rest are single clock bytes. Source and destination cycle through four names, one quoted
    // and one non-ASCII, and every ninth event has no time.
    for (int seq = 40000; seq >= 1; --seq) {
        LoggedEvent event;
        event.event.seq = seq;
        event.event.kind = seq % 10 == 0 ? QStringLiteral("sysex") : QStringLiteral("clock");
        event.event.raw = seq % 10 == 0 ? std::vector<std::uint8_t>(40, std::uint8_t(seq)) : std::vector<std::uint8_t>{0xF8};
        event.event.source = ports[seq % 4];
        event.event.destination = ports[(seq / 3) % 4];
        if (seq % 9 != 0)
            event.time = LogDateTime(LogDateTime::Fields(1700000000000000 + seq * 1001), false);
        log.events.append(event);
    }
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("large.midilog"));
    writeFile(in, log.toJsonString());
    // 4 << 20 is 4,194,304 bytes; the input must be larger than that.
    ASSERT_GT(QFileInfo(in).size(), 4 << 20);

    const QString out = dir.filePath(QStringLiteral("large.csv"));
    const CliResult toFile = runCli({QStringLiteral("log2csv"), in, out});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    // The command's table must equal the library's own toCsv of the same log, byte for byte.
    EXPECT_EQ(readFile(out), log.toCsv());

    // A pipe: a stream whose size is not known ahead.
    QProcess process;
    // Naming /dev/stdin as the input makes the command read from a pipe.
    process.start(QStringLiteral(TONOSCOPE_CLI_PATH), {QStringLiteral("log2csv"), QStringLiteral("/dev/stdin")});
    ASSERT_TRUE(process.waitForStarted());
    // The whole JSON is queued and then the write channel is closed, so the command sees end of
    // input after the last byte.
    process.write(QByteArray::fromStdString(log.toJsonString()));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), log.toCsv());
}

TEST(CliLogToCsvTest, UnreadableLogsFailWithTheReason)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("keep.csv"));
    writeFile(out, "earlier table\r\n");
    // Each case names the input file, its content and the reason printed after its path. Cutting
    // at 120 characters breaks a valid log mid-stream, and an empty file counts as invalid JSON.
    const struct {
        const char *name;
        std::string content;
        const char *reason;
    } cases[] = {
        {"truncated.midilog", sampleLog().toJsonString().substr(0, 120), "not a Tonoscope log (invalid JSON)"},
        {"other.midilog", R"({"format": "other", "events": []})", "not a Tonoscope log"},
        {"future.midilog", R"({"format": "tonoscope-log", "version": 2, "events": []})",
         "log version 2 is newer than supported (1)"},
        {"empty.midilog", "", "not a Tonoscope log (invalid JSON)"},
    };
    for (const auto &c : cases) {
        const QString in = dir.filePath(QString::fromLatin1(c.name));
        writeFile(in, c.content);
        const CliResult result = runCli({QStringLiteral("log2csv"), in, out});
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(result.err, "tonoscope-cli log2csv: " + in.toStdString() + ": " + c.reason + "\n");
        // The same output file is named in every case, and each failure must leave the earlier
        // table in it.
        EXPECT_EQ(readFile(out), "earlier table\r\n") << "a failed conversion leaves the old table alone";
    }

    // A directory given as input fails at the read, with the system's reason.
    const CliResult directory = runCli({QStringLiteral("log2csv"), dir.path()});
    EXPECT_EQ(directory.exitCode, 1);
    EXPECT_EQ(directory.err, "tonoscope-cli log2csv: cannot read " + dir.path().toStdString() + ": Is a directory\n");

    const QString missing = dir.filePath(QStringLiteral("missing.midilog"));
    const CliResult result = runCli({QStringLiteral("log2csv"), missing});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "tonoscope-cli log2csv: cannot read " + missing.toStdString() + ": No such file or directory\n");
}

// Three command lines are refused with status 2: no input, three positional arguments, and an
// unknown option.
TEST(CliLogToCsvTest, UsageErrors)
{
    for (const QStringList &args : {QStringList{QStringLiteral("log2csv")},
                                    QStringList{QStringLiteral("log2csv"), QStringLiteral("a"), QStringLiteral("b"),
                                                QStringLiteral("c")},
                                    QStringList{QStringLiteral("log2csv"), QStringLiteral("--tsv"), QStringLiteral("a")}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_NE(result.err.find("Try \"tonoscope-cli log2csv --help\"."), std::string::npos) << result.err;
    }
}
