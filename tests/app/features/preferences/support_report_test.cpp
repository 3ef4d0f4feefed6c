#include "await_task.h"
#include "core/diagnostics/app_log.h"
#include "features/preferences/support_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace {
using namespace std::chrono;

QStringList numberedLines(int from, int to, const QString &prefix = QStringLiteral("line "))
{
    QStringList lines;
    for (int i = from; i <= to; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

class ReadLogTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    AppLog log{dir.path()};

    void writeLog(const QByteArray &bytes)
    {
        QFile file(dir.filePath("app.log"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QString read() { return awaitTask(readLog(log)); }
};
} // namespace

TEST_F(ReadLogTest, FiveHundredLinesGiveTheLastTwoHundredAndTheTailTheLast120)
{
    // Short lines fit the first block read from the end; long ones (over 200 KiB
    // in all) make the reader grow its block, with a "\r\n" ending to split.
    for (const QString &prefix : {QStringLiteral("line "), QString(600, QLatin1Char('x')) + QStringLiteral(" line ")}) {
        for (const char *ending : {"\n", "\r\n"}) {
            SCOPED_TRACE(ending);
            writeLog((numberedLines(1, 500, prefix).join(QLatin1String(ending)) + QLatin1String(ending)).toUtf8());
            const QString text = read();
            EXPECT_EQ(text, numberedLines(301, 500, prefix).join('\n'));
            EXPECT_EQ(SupportReport::tail(text), numberedLines(381, 500, prefix).join('\n'));
        }
    }
}

TEST_F(ReadLogTest, LineEndingsAndMissingOrUnreadableFiles)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"lf", "a\nb\n", "a\nb"},
        {"no final line end", "a\nb", "a\nb"},
        {"crlf", "a\r\nb\r\n", "a\nb"},
        {"cr", "a\rb\r", "a\nb"},
        {"empty lines kept", "a\r\n\r\n\rb", "a\n\n\nb"},
        {"utf-8", "Gerät — ok\n", QStringLiteral("Gerät — ok")},
        {"empty file", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeLog(c.bytes);
        EXPECT_EQ(read(), c.expected);
    }

    ASSERT_TRUE(QFile::remove(dir.filePath("app.log")));
    EXPECT_EQ(read(), "") << "missing file";
    ASSERT_TRUE(QDir(dir.path()).mkdir("app.log"));
    EXPECT_EQ(read(), "") << "a directory where the file should be";
}

TEST(SupportReportTest, TailKeepsShortTextsUnchanged)
{
    const QString text = numberedLines(1, 120).join('\n') + '\n';
    EXPECT_EQ(SupportReport::tail(text), text.mid(text.indexOf('\n') + 1)) << "121 pieces with the empty last one";
    EXPECT_EQ(SupportReport::tail("a\nb"), "a\nb");
    EXPECT_EQ(SupportReport::tail(""), "");
}

TEST(SupportReportTest, ReportTextLineByLine)
{
    AppPreferences prefs = AppPreferences().copyWith({.themeMode = ThemeModePref::dark,
                                                      .uiScale = 1.125,
                                                      .uiMode = UiMode::advanced,
                                                      .logLevel = LogLevel::extended});
    prefs.monitor = prefs.monitor.copyWith({.colorCode = false, .showHex = true, .compact = true});
    const auto created = sys_days(year(2026) / 3 / 14) + hours(9) + minutes(26) + seconds(53) + milliseconds(589);
    const QString report = SupportReport::build("first\nsecond", "linux 6.1.0 (Qt 6.4.2, studio)", prefs, created);
    EXPECT_EQ(report.split('\n'), (QStringList{
                                      "Tonoscope — Support Report",
                                      "Created: 2026-03-14T09:26:53.589Z",
                                      "",
                                      "## App",
                                      "Name: Tonoscope",
                                      "Version: 2.0.0",
                                      "Platform: linux 6.1.0 (Qt 6.4.2, studio)",
                                      "",
                                      "## Settings",
                                      "- Theme: dark",
                                      "- UI scale: 113%",
                                      "- UI mode: advanced",
                                      "- Log level: extended",
                                      "- Monitor: colorCode=false, Seq=true, Hex=true, compact=true",
                                      "",
                                      "## Log (last lines)",
                                      "first",
                                      "second",
                                      "",
                                  }));
}

TEST(SupportReportTest, CreatedTimeScalePlatformAndEmptyLogVariants)
{
    const auto second = sys_days(year(2026) / 1 / 2) + hours(3) + minutes(4) + seconds(5);
    const struct {
        const char *name;
        std::chrono::system_clock::time_point created;
        double uiScale;
        QString platform, log;
        int line;
        QString expected;
    } cases[] = {
        {"whole second", second, 1, "p", "x", 2, "Created: 2026-01-02T03:04:05.000Z"},
        {"microseconds", second + microseconds(7), 1, "p", "x", 2, "Created: 2026-01-02T03:04:05.000007Z"},
        {"milli and micro", second + microseconds(120450), 1, "p", "x", 2, "Created: 2026-01-02T03:04:05.120450Z"},
        {"empty platform", second, 1, "", "x", 7, "Platform: unknown"},
        {"scale 1", second, 1.0, "p", "x", 11, "- UI scale: 100%"},
        {"scale half up", second, 1.125, "p", "x", 11, "- UI scale: 113%"},
        {"scale above the slider", second, 2.5, "p", "x", 11, "- UI scale: 250%"},
        {"scale below the slider", second, 0.5, "p", "x", 11, "- UI scale: 50%"},
        {"empty log", second, 1, "p", "", 17, "(empty — log level is \"off\" or no entries yet)"},
        {"blank lines only", second, 1, "p", "  \n\t\n", 17, "(empty — log level is \"off\" or no entries yet)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString report = SupportReport::build(c.log, c.platform, AppPreferences().copyWith({.uiScale = c.uiScale}), c.created);
        EXPECT_EQ(report.split('\n').value(c.line - 1), c.expected);
        EXPECT_TRUE(report.endsWith('\n'));
    }
}

TEST(SupportReportTest, MailtoAddressesUseFormEncoding)
{
    const SupportConfig config = SupportConfig::standard();
    EXPECT_EQ(config.helpSubject, QStringLiteral("Tonoscope \u2014 Help"));
    EXPECT_EQ(config.reportSubject, QStringLiteral("Tonoscope \u2014 Support Report"));

    const struct {
        QString text, encoded;
    } encodings[] = {
        {"Tonoscope — Help", "Tonoscope+%E2%80%94+Help"},
        {"a-b.c_d~e", "a-b.c_d~e"},
        {"line\nnext", "line%0Anext"},
        {"50% & more=+?/", "50%25+%26+more%3D%2B%3F%2F"},
        {"Gerät", "Ger%C3%A4t"},
    };
    for (const auto &e : encodings)
        EXPECT_EQ(SupportReport::formEncode(e.text), e.encoded) << e.text.toStdString();

    EXPECT_EQ(SupportReport::helpMailtoUrl(config, "linux 6.1 (Qt 6.4.2, pc)"),
              "mailto:" + config.email +
                  "?subject=Tonoscope+%E2%80%94+Help&body=Please+briefly+describe+your+problem+with+Tonoscope+Version+"
                  "2.0.0.%0A%0APlatform%3A+linux+6.1+%28Qt+6.4.2%2C+pc%29");
    EXPECT_EQ(SupportReport::reportMailtoUrl(config, "a b\n"),
              "mailto:" + config.email + "?subject=Tonoscope+%E2%80%94+Support+Report&body=a+b%0A");
    EXPECT_EQ(SupportReport::mailto(config, "S", ""), "mailto:" + config.email + "?subject=S") << "no empty body";
}
