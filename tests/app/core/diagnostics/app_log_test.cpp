/*
 * Exercises AppLog through its public calls: the UTC timestamp text, the session-start line from
 * init, tagged, untagged and multi-line error entries, level gating, quiet failure on an
 * unwritable directory or a full disk, the default directory taken from the environment, and two
 * processes appending to one file. Each test gives its AppLog a fresh QTemporaryDir, reads the
 * file back with readLines and checks tagged lines against taggedLine.
 */
#include "core/diagnostics/app_log.h"
#include "file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A file that cannot be opened gives an empty list, so a missing log fails the size checks instead
// of crashing on an index. The final newline is dropped first, or "a\nb\n" would split into three
// elements with the last one empty.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

std::chrono::system_clock::time_point utc(int year, int month, int day, int h, int m, int s, int ms)
{
    using namespace std::chrono;
    const sys_days date = std::chrono::year(year) / month / day;
    return date + hours(h) + minutes(m) + seconds(s) + milliseconds(ms);
}

// Capture 1 is the bracketed tag and capture 2 the rest of the line; a bare untagged line, or a
// torn fragment of one, does not match.
const QRegularExpression taggedLine(QStringLiteral(R"(^\d{4,}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z \[(\w+)\] (.*)$)"));
} // namespace

TEST(AppLogTest, TimestampIsUtcWithPaddedFieldsAndMilliseconds)
{
    // Every field is zero-padded: 9 h becomes 09 and 7 ms becomes .007, while the second case
    // checks that maximal fields do not roll over.
    EXPECT_EQ(AppLog::timestamp(utc(2026, 1, 2, 9, 5, 3, 7)), "2026-01-02 09:05:03.007Z");
    EXPECT_EQ(AppLog::timestamp(utc(2025, 12, 31, 23, 59, 59, 999)), "2025-12-31 23:59:59.999Z");
}

TEST(AppLogTest, WritesSessionStartTaggedUntaggedAndErrorLines)
{
    QTemporaryDir dir;
    // The directory is two levels deep and does not exist yet, so the first write must create it;
    // init, two adds and one error give six lines.
    AppLog log(dir.filePath(QStringLiteral("nested/logs")));
    log.init();
    log.add(QStringLiteral("prefs"), QStringLiteral("saved → /x/prefs.json"));
    // An empty tag writes the message bare, with no timestamp, as lines[2] shows.
    log.add(QString(), QStringLiteral("plain"));
    // The message's own newlines become separate lines: only the first gets the timestamp, tag and
    // "ERROR: " prefix.
    log.error(QStringLiteral("bridge"), QStringLiteral("boom\nframe 1\nframe 2"));

    const QStringList lines = readLines(log.path());
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^── session start \S+ \S+Z ──$)")).match(lines[0]).hasMatch())
        << lines[0].toStdString();
    const auto first = taggedLine.match(lines[1]);
    ASSERT_TRUE(first.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(first.captured(1), "prefs");
    EXPECT_EQ(first.captured(2), "saved → /x/prefs.json");
    EXPECT_EQ(lines[2], "plain");
    EXPECT_EQ(taggedLine.match(lines[3]).captured(2), "ERROR: boom");
    EXPECT_EQ(lines[4], "frame 1");
    EXPECT_EQ(lines[5], "frame 2");
}

TEST(AppLogTest, LevelOffSilencesAddAndErrorButExtendedWritesLikeOn)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    log.setLevel(LogLevel::off);
    log.init(); // the session-start line is written whatever the level
    log.add(QStringLiteral("main"), QStringLiteral("hidden"));
    log.error(QStringLiteral("main"), QStringLiteral("hidden"));
    // Extended writes just as on does, so only the lines written under off are missing.
    log.setLevel(LogLevel::extended);
    log.add(QStringLiteral("main"), QStringLiteral("shown"));
    log.setLevel(LogLevel::on);
    log.add(QStringLiteral("main"), QStringLiteral("shown"));

    const QStringList lines = readLines(log.path());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("── session start")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[main] shown")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[main] shown")));
}

TEST(AppLogTest, UnwritableDirectoryIsIgnored)
{
    QTemporaryDir dir;
    // A file where the directory should be: neither init nor add can write.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The log directory would have to be made below a regular file, so creating it fails; every
    // call must return quietly and leave no log file.
    AppLog log(dir.filePath(QStringLiteral("blocked/logs")));
    log.init();
    log.add(QStringLiteral("main"), QStringLiteral("lost"));
    log.error(QStringLiteral("main"), QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(log.path()));
}

// A line that fits only partly on a full disk is dropped whole, so the lines
// written once there is room again each start on a line of their own.
TEST(AppLogTest, AFullDiskDropsWholeLinesOnly)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    log.add(QStringLiteral("main"), QStringLiteral("before"));
    // The size after one line is the baseline; the limit below leaves 20 bytes past it, less than
    // either of the next two lines needs.
    const qint64 size = QFileInfo(log.path()).size();
    {
        FileSizeLimit full(rlim_t(size + 20));
        log.add(QStringLiteral("file"), QStringLiteral("a line much longer than the twenty bytes left on the disk"));
        log.error(QStringLiteral("file"), QStringLiteral("also too long for what is left"));
    }
    // Unchanged size: neither a partial tagged line nor a partial error line was kept.
    EXPECT_EQ(QFileInfo(log.path()).size(), size);
    log.add(QStringLiteral("main"), QStringLiteral("after"));
    const QStringList lines = readLines(log.path());
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    for (const QString &line : lines)
        EXPECT_TRUE(taggedLine.match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[main] after")));
}

TEST(AppLogTest, DefaultDirectoryFollowsXdgStateHomeThenHomeThenTemp)
{
    const QByteArray savedHome = qgetenv("HOME"), savedState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(AppLog::defaultDirPath(), "/srv/state/Tonoscope");
    // A relative XDG_STATE_HOME is not used; the .local/state folder under HOME is taken instead.
    qputenv("XDG_STATE_HOME", "relative/ignored");
    qputenv("HOME", "/home/ann");
    EXPECT_EQ(AppLog::defaultDirPath(), "/home/ann/.local/state/Tonoscope");
    qunsetenv("XDG_STATE_HOME");
    qunsetenv("HOME");
    // With neither variable set, the temporary directory itself is returned, with no application
    // folder beneath it.
    EXPECT_EQ(AppLog::defaultDirPath(), QDir::tempPath());
    qputenv("HOME", savedHome);
    if (savedState.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", savedState);
}

// Two windows append to one file; every line must arrive whole.
TEST(AppLogTest, ConcurrentWritersNeverSplitALine)
{
    QTemporaryDir dir;
    const QString payload(3000, QLatin1Char('x'));
    constexpr int linesPerWriter = 200;
    // The fork comes before the AppLog is built, so each process writes the same file through its
    // own AppLog.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    AppLog log(dir.path());
    const QString tag = child == 0 ? QStringLiteral("keyboard") : QStringLiteral("main");
    for (int i = 0; i < linesPerWriter; ++i)
        log.add(tag, payload);
    // The child leaves with _exit, skipping gtest's exit handling, so only the parent reports the
    // result.
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);

    const QStringList lines = readLines(log.path());
    // 200 lines from each side make 400; a line torn by the other writer would change the count or
    // break the match below.
    ASSERT_EQ(lines.size(), 2 * linesPerWriter);
    int main = 0, keyboard = 0;
    for (const QString &line : lines) {
        const auto match = taggedLine.match(line);
        ASSERT_TRUE(match.hasMatch()) << "broken line of " << line.size() << " characters";
        ASSERT_EQ(match.captured(2), payload);
        (match.captured(1) == "main" ? main : keyboard)++;
    }
    EXPECT_EQ(main, linesPerWriter);
    EXPECT_EQ(keyboard, linesPerWriter);
}
