// tonoscope-cli log2csv given files that are not logs at all, and a disk
// that fills up while the table is written: a clear message, exit status 1,
// and an earlier table at the output path left whole.
#include "cli_run.h"
#include "file_size_limit.h"

#include "core/logfile/midi_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <random>
#include <string>

namespace {

// Replaces the file's contents with exactly these bytes. A failed open or a short write fails the
// test, but an ASSERT in a void helper only returns from the helper, so the calling test carries
// on.
void writeFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// An absent or unreadable file reads as "(missing)", so a comparison with the expected table fails
// showing that word rather than an empty string.
std::string readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
}

// The fixed seed gives the same bytes on every run, so a failing case can be repeated exactly.
std::string randomBytes(std::size_t size)
{
    std::mt19937_64 generator(20261216);
    std::string bytes(size, '\0');
    // Each draw fills eight bytes, and the condition stops before a partial word. For a size of
    // 20, bytes 0 to 15 are random and 16 to 19 stay zero. 100,000,000 is a multiple of eight, so
    // the random case is filled throughout.
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = generator();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

} // namespace

TEST(CliHostileFilesTest, FilesThatAreNoLogsFailWithTheReasonAndKeepTheTable)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("keep.csv"));
    writeFile(out, "earlier table\r\n");
    // Nesting depth shared by the three nested cases, which makes each of them megabytes of
    // brackets.
    const std::size_t depth = 2'000'000;
    // A null reason marks the one case expected to convert. Every other case gives the exact text
    // that must follow the input path on standard error.
    const struct {
        const char *name;
        std::string content;
        const char *reason;
    } cases[] = {
        {"random.midilog", randomBytes(100'000'000), "not a Tonoscope log (invalid JSON)"},
        {"zeros.midilog", std::string(1'000'000, '\0'), "not a Tonoscope log (invalid JSON)"},
        {"nested-arrays.midilog", std::string(depth, '['), "not a Tonoscope log (invalid JSON)"},
        {"nested-event.midilog",
         R"({"format": "tonoscope-log", "version": 1, "events": [{"seq": 1, "x": )" + std::string(depth, '[') +
             std::string(depth, ']') + "}, 7]}",
         nullptr},
        {"nested-kind.midilog",
         R"({"format": "tonoscope-log", "events": [{"kind": )" + std::string(depth, '[') + std::string(depth, ']') +
             "}]}",
         "unreadable log: events[0].kind must be a string, not an array"},
    };
    for (const auto &c : cases) {
        const QString in = dir.filePath(QString::fromLatin1(c.name));
        writeFile(in, c.content);
        const CliResult result = runCli({QStringLiteral("log2csv"), in, out});
        // The expected table has a single row, for seq 1 with kind "unknown" and the other fields
        // empty, and no row for the bare 7 after the event.
        if (c.reason == nullptr) {
            // Deep nesting in a member the reader ignores does not stop the log from opening.
            EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
            EXPECT_EQ(readFile(out), "seq,time,kind,channel,note,velocity,source,destination,hex,meaning\r\n"
                                     "1,,unknown,,,,,,,\r\n")
                << c.name;
            // The successful run replaced the table, so it is put back; the following cases check
            // that a failure leaves it unchanged.
            writeFile(out, "earlier table\r\n");
            continue;
        }
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(result.err, "tonoscope-cli log2csv: " + in.toStdString() + ": " + c.reason + "\n") << c.name;
        EXPECT_EQ(readFile(out), "earlier table\r\n") << c.name << ": a failed conversion leaves the old table alone";
        // Removing each input keeps at most one of the large inputs, up to 100 MB, in the
        // directory at a time.
        QFile::remove(in);
    }
}

TEST(CliHostileFilesTest, AFullDiskFailsTheTableAndKeepsTheOldOne)
{
    QTemporaryDir dir;
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    log.savedAt = LogDateTime::now();
    // 2000 rows of several tens of bytes each make a table far larger than the 16 KiB limit set
    // below, so the write must fail partway through.
    for (int seq = 1; seq <= 2000; ++seq) {
        LoggedEvent event;
        event.event.seq = seq;
        event.event.kind = QStringLiteral("control_change");
        event.event.channel = 0;
        // seq % 128 keeps the controller value within the 0 to 127 that a data byte can hold.
        event.event.raw = {0xB0, 7, std::uint8_t(seq % 128)};
        event.event.source = QStringLiteral("Faders");
        log.events.prepend(event);
    }
    const QString in = dir.filePath(QStringLiteral("capture.midilog"));
    const QString out = dir.filePath(QStringLiteral("table.csv"));
    writeFile(in, log.toJsonString());
    writeFile(out, "earlier table\r\n");

    // Declared outside the block so the result outlives the FileSizeLimit, whose scope covers only
    // the one runCli call.
    CliResult result;
    {
        // The child inherits the limit and the ignored SIGXFSZ.
        FileSizeLimit full(16 * 1024);
        result = runCli({QStringLiteral("log2csv"), in, out});
    }
    EXPECT_EQ(result.exitCode, 1);
    // The file the user named, not the temporary file the table was written to first.
    EXPECT_TRUE(result.err.starts_with("tonoscope-cli log2csv: cannot write " + out.toStdString() + ": "))
        << result.err;
    // Only the start and the end of the message are fixed; the text between them is not checked.
    EXPECT_TRUE(result.err.ends_with(": File too large\n")) << result.err;
    EXPECT_EQ(readFile(out), "earlier table\r\n");
    // The two files are the input log and the old table.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left behind";
}
