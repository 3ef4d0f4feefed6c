// record and play before any MIDI is involved: help, usage errors and files
// that cannot be read or written. Over real MIDI: cli_record_play_jack_test.cpp.
#include "cli_run.h"
#include "core/logfile/midi_log.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Each command's --help succeeds and prints to standard output a text starting with "usage:", the
// program name, the command and a space. rfind with position 0 tests only that prefix.
TEST(CliRecordPlayTest, HelpAndUsageErrors)
{
    for (const char *command : {"record", "play", "log2mid"}) {
        const CliResult help = runCli({QString::fromLatin1(command), QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: tonoscope-cli ") + command + " ", 0), 0u) << help.out;
    }
    // Refused with status 2: record without a file, a zero duration, a fractional count, and
    // --loop for record. Also refused: play without an output, an extra argument, a zero speed,
    // --speed with no value, and --count for play.
    const QStringList cases[] = {
        {QStringLiteral("record")},
        {QStringLiteral("record"), QStringLiteral("x.midilog"), QStringLiteral("--seconds"), QStringLiteral("0")},
        {QStringLiteral("record"), QStringLiteral("x.midilog"), QStringLiteral("--count"), QStringLiteral("1.5")},
        {QStringLiteral("record"), QStringLiteral("x.midilog"), QStringLiteral("--loop")},
        {QStringLiteral("play"), QStringLiteral("x.midilog")},
        {QStringLiteral("play"), QStringLiteral("x.midilog"), QStringLiteral("out"), QStringLiteral("more")},
        {QStringLiteral("play"), QStringLiteral("x.midilog"), QStringLiteral("out"), QStringLiteral("--speed"), QStringLiteral("0")},
        {QStringLiteral("play"), QStringLiteral("x.midilog"), QStringLiteral("out"), QStringLiteral("--speed")},
        {QStringLiteral("play"), QStringLiteral("x.midilog"), QStringLiteral("out"), QStringLiteral("--count"), QStringLiteral("3")},
    };
    for (const QStringList &args : cases) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args.join(u' ').toStdString() << ": " << result.err;
        // args[0] is the command, so the hint checked is the one for that command.
        EXPECT_NE(result.err.find("Try \"tonoscope-cli " + args[0].toStdString() + " --help\"."), std::string::npos)
            << result.err;
    }
}

TEST(CliRecordPlayTest, PlayRefusesABrokenLogWithTheReadersMessage)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        const char *content;
        const char *reason;
    } cases[] = {
        {"truncated.midilog", R"({"format": "tonoscope-log", "version": 1, "events": [{"seq": 1, )",
         "not a Tonoscope log (invalid JSON)"},
        {"other.midilog", R"({"format": "other", "events": []})", "not a Tonoscope log"},
        {"future.midilog", R"({"format": "tonoscope-log", "version": 2, "events": []})",
         "log version 2 is newer than supported (1)"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes the bytes to disk before the command reads the file.
        file.close();
        // The file is read before any port is touched, so no MIDI system is needed.
        const CliResult result = runCli({QStringLiteral("play"), path, QStringLiteral("jack:nobody:in")});
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(result.err, "tonoscope-cli play: " + path.toStdString() + ": " + c.reason + "\n");
    }
}

TEST(CliRecordPlayTest, RecordFailsAtOnceWhereItCannotWrite)
{
    QTemporaryDir dir;
    // A plain file stands where record needs a parent directory, so creating the output's
    // directory must fail.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const CliResult result = runCli({QStringLiteral("record"), blocker + QStringLiteral("/take.midilog"),
                                     QStringLiteral("--seconds"), QStringLiteral("30")});
    EXPECT_EQ(result.exitCode, 1);
    // The message must start with this text; the system's reason that follows is not checked.
    EXPECT_EQ(result.err.rfind("tonoscope-cli record: cannot create directory " + blocker.toStdString(), 0), 0u)
        << result.err;
}

// A user who may not write where the output goes hears about the file they named,
// with the system's reason, never about a spool or temporary file of ours. Run as
// nobody, since root may write anywhere.
TEST(CliRecordPlayTest, AnUnwritablePlaceIsReportedByTheFileTheUserGave)
{
    QTemporaryDir dir;
    // The temporary directory gets mode 0705: the owner keeps full access, while others may enter
    // and read but not create files.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    // The test relies on user 65534 being unable to create files in this directory.
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString log = dir.filePath(QStringLiteral("in.midilog"));
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An empty log is enough, because log2csv only needs a readable input to reach the point
        // of creating the table.
        MidiLog empty;
        empty.appVersion = QStringLiteral("2.0.0");
        file.write(QByteArray::fromStdString(empty.toJsonString()));
    }
    // Readable by everyone, so the unprivileged user can open the input.
    ASSERT_TRUE(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const struct {
        const char *name;
        QStringList args;
        QString target;
    } cases[] = {
        {"record", {"record", locked + "/take.midilog", "--seconds", "30"}, locked + "/take.midilog"},
        {"log2csv", {"log2csv", log, locked + "/take.csv"}, locked + "/take.csv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        // setpriv switches the real and effective user and group to 65534 and clears supplementary
        // groups, so no group membership can grant write access.
        process.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                             QStringLiteral(TONOSCOPE_CLI_PATH)} +
                                                     c.args);
        ASSERT_TRUE(process.waitForFinished(20000)) << "setpriv (util-linux) did not run";
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 1) << err;
        // The error must name the path the user gave, with the system's reason.
        EXPECT_NE(err.find("cannot create " + c.target.toStdString() + ": Permission denied"), std::string::npos) << err;
        // Neither a spool nor a temporary file name may appear in the message.
        EXPECT_EQ(err.find(".spool"), std::string::npos) << err;
        EXPECT_EQ(err.find(".tmp."), std::string::npos) << err;
    }
}
