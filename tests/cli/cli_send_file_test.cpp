// tonoscope-cli send --file with files it must refuse: nothing is sent, the exit code
// is 1 and the reason names the offset. No MIDI system is needed to refuse a file.
#include "cli_run.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct BadFile {
    const char *name;
    QByteArray bytes;
    const char *reason;
};

// Each BadFile holds a name for the test, the file's bytes and the reason the error must carry.
class CliSendBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(CliSendBadFile, IsRefusedWithTheOffset)
{
    const BadFile &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.syx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    // The builtin backend is chosen so that no MIDI system is needed; qputenv sets it for this
    // process, and the child started by runCli inherits it.
    qputenv("TONOSCOPE_MIDI_BACKEND", "builtin");
    const CliResult result = runCli({"send", "builtin:nowhere", "--file", path});
    EXPECT_EQ(result.exitCode, 1);
    // The reason must follow the path and a colon.
    EXPECT_NE(result.err.find(path.toStdString() + ": " + c.reason), std::string::npos) << result.err;
}

// Offsets count bytes from 0. In truncated, f0 7e 7f 06 01 f7 fills offsets 0 to 5 and the
// unfinished message starts at 6; in text_file, the text character F at offset 0 lies outside any
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSendBadFile,
    testing::Values(
        BadFile{"truncated", QByteArray::fromHex("f07e7f0601f7f0430010"),
                "the file ends inside the SysEx message that starts at offset 6"},
        BadFile{"stray_byte", QByteArray::fromHex("f07e7f0601f700"), "the byte at offset 6 is outside a SysEx message"},
        BadFile{"text_file", QByteArray("F0 7E F7\n"), "the byte at offset 0 is outside a SysEx message"},
        BadFile{"status_inside", QByteArray::fromHex("f07e7f90f7"),
                "the SysEx message at offset 0 is cut off by a status byte at offset 3"},
        BadFile{"empty", QByteArray(), "the file holds no SysEx message"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(CliSendFile, UsageMistakesAreExitCodeTwo)
{
    // A missing path, a gap over 1000 ms, --file together with message bytes, and --gap-ms without
    // --file are all usage errors.
    for (const QStringList &args :
         {QStringList{"send", "x", "--file"}, QStringList{"send", "x", "--file", "a.syx", "--gap-ms", "1001"},
          QStringList{"send", "x", "--file", "a.syx", "90", "3c", "64"}, QStringList{"send", "x", "90", "--gap-ms", "5"}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(' ').toStdString() << "\n" << result.err;
    }
    // A file that cannot be opened is a failure of the run, exit code 1, and the message names the
    // path.
    const CliResult missing = runCli({"send", "x", "--file", "/nonexistent/bank.syx"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent/bank.syx"), std::string::npos) << missing.err;
}

} // namespace
