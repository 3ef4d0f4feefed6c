#include "cli_run.h"

namespace {
struct DescribeCase {
    QStringList args;
    const char *out;
};
} // namespace

TEST(CliDescribeTest, PrintsLabelTabDescription)
{
    const DescribeCase cases[] = {
        {{"90", "3c", "64"}, "Note On\tC4 (60) · vel 100\n"},
        {{"90 3c 00"}, "Note On\tC4 (60) · vel 0\n"},
        {{"0x8F,0x45,0x40"}, "Note Off\tA4 (69) · vel 64\n"},
        {{"--middle-c3", "90 3c 64"}, "Note On\tC3 (60) · vel 100\n"},
        {{"C0 00"}, "Program Change\t1\n"},
        {{"C0 00", "--program-from-zero"}, "Program Change\t0\n"},
        {{"B0 07 64"}, "Control Change\tCC 7 Volume = 100\n"},
        {{"E0 7F 7F"}, "Pitch Bend\t+8191\n"},
        {{"A0 40 25"}, "Poly Aftertouch\tE4 (64) · 37\n"},
        {{"D0 5A"}, "Channel Pressure\t90\n"},
        {{"F0 7E 7F 06 01 F7"}, "SysEx\tUniversal Non-Realtime · 6 bytes\n"},
        {{"F0 00 20 29 01 F7"}, "SysEx\tNovation · 6 bytes\n"},
        {{"F2 05 00"}, "Song Position\tbeat 2.2\n"},
        {{"F3 00"}, "Song Select\tsong 1\n"},
        {{"F8"}, "Clock\t\n"},
        {{"FF"}, "System Reset\t\n"},
        {{"F1 10"}, "MTC Quarter Frame\t\n"},
        {{"F9"}, "Unknown\t\n"},
        {{"3c 64"}, "Unknown\t\n"},
        {{"90"}, "Unknown\t\n"}, // the engine records a message of the wrong length as unknown
        {{"90 3c 64 00"}, "Unknown\t\n"},
    };
    for (const auto &c : cases) {
        const CliResult result = runCli(QStringList{QStringLiteral("describe")} + c.args);
        EXPECT_EQ(result.exitCode, 0) << c.args.join(u' ').toStdString() << result.err;
        EXPECT_EQ(result.out, c.out) << c.args.join(u' ').toStdString();
        EXPECT_EQ(result.err, "");
    }
}

TEST(CliDescribeTest, BadArgumentsAreUsageErrors)
{
    const struct {
        QStringList args;
        const char *err;
    } cases[] = {
        {{"describe", "90", "zz"},
         "tonoscope-cli describe: \"zz\" is not a hex byte (not a hex digit)\nTry \"tonoscope-cli describe --help\".\n"},
        {{"describe"}, "tonoscope-cli describe: no message given\nTry \"tonoscope-cli describe --help\".\n"},
        {{"describe", " , "}, "tonoscope-cli describe: no bytes given\nTry \"tonoscope-cli describe --help\".\n"},
        {{"describe", "--loud", "90"},
         "tonoscope-cli describe: unknown option --loud\nTry \"tonoscope-cli describe --help\".\n"},
    };
    for (const auto &c : cases) {
        const CliResult result = runCli(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.args.join(u' ').toStdString();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(CliTest, HelpVersionAndUnknownCommands)
{
    const CliResult help = runCli({QStringLiteral("describe"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("usage: tonoscope-cli describe [--middle-c3] [--program-from-zero] HEX...\n"))
        << help.out;

    const CliResult overview = runCli({QStringLiteral("--help")});
    EXPECT_EQ(overview.exitCode, 0);
    EXPECT_NE(overview.out.find("  describe"), std::string::npos) << overview.out;
    EXPECT_NE(overview.out.find("  log2csv"), std::string::npos) << overview.out;

    const CliResult version = runCli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tonoscope-cli 2.0.0\n");

    const CliResult unknown = runCli({QStringLiteral("frobnicate")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.starts_with("tonoscope-cli: unknown command \"frobnicate\"\n")) << unknown.err;

    EXPECT_EQ(runCli({}).exitCode, 2);
}
