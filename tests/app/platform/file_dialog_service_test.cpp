/*
 * Runs RealFileDialogService and RealUrlLauncher against real files and a real log, scripting only
 * the dialog's answer and the desktop's URL handler. The fixture's two dialog lambdas record the
 * filter and suggested name they were offered and return whatever path the test put in answer; an
 * empty answer is a cancel. Each call is driven to its end with awaitTask. Results are checked
 * through the bytes written to disk and the last lines of the log.
 */
#include "await_task.h"
#include "core/diagnostics/app_log.h"
#include "file_contents.h"
#include "platform/file_dialog_service.h"
#include "platform/url_launcher.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// Stands in for the desktop's handler of a test-only URL scheme.
class UrlReceiver : public QObject
{
    Q_OBJECT
public:
    // URLs delivered by QDesktopServices in arrival order; the launcher test expects exactly one.
    QList<QUrl> opened;
public slots:
    // setUrlHandler names this method by string, so it must stay a slot taking a QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// The real service with the dialog's answer scripted: files, logging and
// path rules are all real.
class FileDialogServiceTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    // Members are built in declaration order, so dir exists before log takes its path.
    AppLog log{dir.path()};
    // Path each scripted dialog returns; the cancel test clears it to stand for a cancelled
    // dialog.
    QString answer;
    QString seenFilter, seenSuggestion;
    // The lambdas capture this and write the seen fields, which are declared above the service and
    // built before it.
    RealFileDialogService service{log, nullptr,
                                  [this](const QString &filter, const QString &suggested) {
                                      seenFilter = filter;
                                      seenSuggestion = suggested;
                                      return answer;
                                  },
                                  [this](const QString &filter, const QString &suggested) {
                                      seenFilter = filter;
                                      seenSuggestion = suggested;
                                      return answer;
                                  }};
};
} // namespace

TEST_F(FileDialogServiceTest, SavesWithOneExtensionAndLogsTheName)
{
    // The test expects repeated copies of the extension, in any case, to collapse to one:
    // capture.MIDILOG.midilog is saved as capture.midilog.
    answer = dir.filePath("capture.MIDILOG.midilog");
    const auto saved = awaitTask(service.saveText(QStringLiteral("{ \"x\": \"ü\" }"), "midilog",
                                                  "Tonoscope 2025-01-01 10-00.midilog"));
    EXPECT_EQ(saved, QStringLiteral("capture.midilog"));
    // The dialog is offered the suggestion without its extension, and a filter built from the
    // upper-cased extension.
    EXPECT_EQ(seenSuggestion, "Tonoscope 2025-01-01 10-00");
    EXPECT_EQ(seenFilter, "MIDILOG (*.midilog)");
    // The text is written as UTF-8, so ü arrives as the two bytes C3 BC.
    EXPECT_EQ(fileBytes(dir.filePath("capture.midilog")), QByteArray("{ \"x\": \"\xc3\xbc\" }"));
    EXPECT_TRUE(fileLines(log.path()).last().endsWith("[file] saved capture.midilog"));

    // The name ends in .txt, not .syx, so .syx is appended: dump.syx.txt becomes dump.syx.txt.syx.
    answer = dir.filePath("dump.syx.txt");
    // The explicit length of 6 keeps every byte; saveBytes must write them unchanged.
    const QByteArray sysex("\xF0\x7E\x7F\x06\x01\xF7", 6);
    EXPECT_EQ(awaitTask(service.saveBytes(sysex, "syx", "Tonoscope SysEx")), QStringLiteral("dump.syx.txt.syx"));
    EXPECT_EQ(fileBytes(dir.filePath("dump.syx.txt.syx")), sysex);
    EXPECT_EQ(seenFilter, "SYX (*.syx)");

    // Saving again replaces the file.
    answer = dir.filePath("capture.midilog");
    // The answer names an existing file, and its whole content must be replaced.
    awaitTask(service.saveText(QStringLiteral("new"), "midilog", "x"));
    EXPECT_EQ(fileBytes(dir.filePath("capture.midilog")), QByteArray("new"));
}

TEST_F(FileDialogServiceTest, SavesTextProducedInPieces)
{
    answer = dir.filePath("session");
    int calls = 0;
    // The producer receives a put callback; the service must call it exactly once, and it writes
    // 1000 newline-ended lines.
    const auto produce = [&calls](const std::function<void(std::string_view)> &put) {
        ++calls;
        for (int i = 0; i < 1000; ++i)
            put("line " + std::to_string(i) + " \xE2\x99\xA9\n");
    };
    // "session" has no extension, so .midilog is appended.
    EXPECT_EQ(awaitTask(service.saveStreamed(produce, "midilog", "Tonoscope.midilog")),
              QStringLiteral("session.midilog"));
    EXPECT_EQ(calls, 1);
    const QStringList lines = fileLines(dir.filePath("session.midilog"));
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.first(), QString::fromUtf8("line 0 ♩"));
    EXPECT_EQ(lines.last(), QString::fromUtf8("line 999 ♩"));
    EXPECT_TRUE(fileLines(log.path()).last().endsWith("[file] saved session.midilog"));

    // A failure while producing is the save's failure; the saved file stays.
    const auto failing = [](const std::function<void(std::string_view)> &put) {
        put("partial");
        throw std::runtime_error("no more events");
    };
    answer = dir.filePath("session.midilog");
    // The producer's exception surfaces through awaitTask. The checks after it show the earlier
    // file still has 1000 lines and no extra session* file is left beside it.
    EXPECT_THROW(awaitTask(service.saveStreamed(failing, "midilog", "x")), std::runtime_error);
    EXPECT_EQ(fileLines(dir.filePath("session.midilog")).size(), 1000);
    EXPECT_EQ(QDir(dir.path()).entryList({"session*"}, QDir::Files), QStringList({"session.midilog"}));
}

TEST_F(FileDialogServiceTest, CancelIsNotAFailureAndLogsNothing)
{
    // An empty answer makes every call below resolve to nullopt instead of throwing.
    answer.clear();
    EXPECT_EQ(awaitTask(service.saveText("x", "csv", "a")), std::nullopt);
    EXPECT_EQ(awaitTask(service.openText({"midilog"})), std::nullopt);
    bool produced = false;
    EXPECT_EQ(awaitTask(service.saveStreamed([&produced](const auto &) { produced = true; }, "csv", "a")),
              std::nullopt);
    // The cancel comes before the producer would run, so it never does.
    EXPECT_FALSE(produced);
    // Not even a line of the log is written for a cancel.
    EXPECT_TRUE(fileLines(log.path()).isEmpty());
}

TEST_F(FileDialogServiceTest, OpensUtf8TextAndReportsUnreadableFiles)
{
    QFile file(dir.filePath("in.midilog"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal's bytes are written raw; the expected content shows openText reads them as
    // UTF-8.
    file.write("Grüße ♪");
    file.close();
    answer = file.fileName();
    const auto opened = awaitTask(service.openText({"midilog", "json"}));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->name, "in.midilog");
    EXPECT_EQ(opened->content, QStringLiteral("Grüße ♪"));
    // Several extensions share one filter entry, listed in the order given.
    EXPECT_EQ(seenFilter, "Tonoscope (*.midilog *.json)");
    EXPECT_TRUE(fileLines(log.path()).last().endsWith("[file] opened in.midilog"));

    QFile latin1(dir.filePath("latin1.midilog"));
    ASSERT_TRUE(latin1.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape would swallow the following 'e'. The bytes are not
    // valid UTF-8, so openText must throw.
    latin1.write("Gr\xfc\xdf" "e");
    latin1.close();
    answer = latin1.fileName();
    EXPECT_THROW(awaitTask(service.openText({"midilog"})), std::runtime_error);
    answer = dir.filePath("missing.midilog");
    // A missing file also throws, rather than counting as a cancel.
    EXPECT_THROW(awaitTask(service.openText({"midilog"})), std::runtime_error);
}

TEST_F(FileDialogServiceTest, UnwritableTargetFailsAndLeavesNoTemporary)
{
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // The owner can read and enter the directory but not create files in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    answer = locked + "/x.csv";
    // The probe shows whether the permissions are enforced for the current user.
    if (QFile probe(locked + "/probe"); probe.open(QIODevice::WriteOnly)) {
        // Running as root: permissions do not stop writes, so use a path below a file instead.
        probe.close();
        QFile::remove(probe.fileName());
        QFile blocker(dir.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        // Nothing can be created below a regular file, whoever runs the test.
        answer = blocker.fileName() + "/x.csv";
    }
    EXPECT_THROW(awaitTask(service.saveText("a,b", "csv", "x")), std::runtime_error);
    // A failed save must leave no "saved" line in the log.
    EXPECT_FALSE(fileLines(log.path()).join('\n').contains("[file] saved"));
}

TEST(UrlLauncherTest, OpensThroughTheDesktopOrFailsWithNoHandler)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    RealUrlLauncher launcher(log);

    UrlReceiver receiver;
    // The scheme is routed to receiver and unset right after, so the handler does not outlive this
    // call.
    QDesktopServices::setUrlHandler("tonoscope-test", &receiver, "open");
    awaitTask(launcher.openUrl("tonoscope-test://help?x=1"));
    QDesktopServices::unsetUrlHandler("tonoscope-test");
    ASSERT_EQ(receiver.opened.size(), 1);
    // The URL's host is "help", so the receiver got the URL unchanged.
    EXPECT_EQ(receiver.opened[0].host(), "help");

    // Nothing handles this scheme on the offscreen platform.
    try {
        awaitTask(launcher.openUrl("nohandler-scheme:abc"));
        FAIL() << "an unhandled URL must fail";
    } catch (const std::exception &error) {
        // The message must name the exact URL that had no handler.
        EXPECT_STREQ(error.what(), "no handler for nohandler-scheme:abc");
    }
    // An unparseable URL also fails.
    EXPECT_THROW(awaitTask(launcher.openUrl("::not a url")), std::exception);

    const QStringList lines = fileLines(log.path());
    // Each openUrl call adds one line, whether it succeeds or fails.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("[url] openUrl tonoscope-test://help?x=1"));
    EXPECT_TRUE(lines[1].endsWith("[url] openUrl nohandler-scheme:abc FAILED: no handler for nohandler-scheme:abc"));
    // Only the prefix is checked, since the text after FAILED comes from the parse error.
    EXPECT_TRUE(lines[2].contains("[url] openUrl ::not a url FAILED: "));
}

#include "file_dialog_service_test.moc"
