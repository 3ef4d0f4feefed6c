// Saving and opening through Qt's own file dialogs, driven like a user would:
// the test waits for the modal dialog, types a path into its name field and
// presses Return. Files are real files in a temporary home.
#include "core/diagnostics/app_version.h"
#include "core/midi/engine_errors.h"
#include "features/monitor/monitor_toolbar.h"
#include "file_contents.h"
#include "monitor_fixture.h"
#include "theme/themed_label.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QDateTime>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

namespace {
// The fields a saved event keeps, as one comparable text.
QString eventFields(const RecordedEvent &event)
{
    // Each raw byte is written in decimal and separated by spaces, so {0x90, 60, 100} becomes "144
    // 60 100". A change to any byte therefore changes the text.
    QStringList bytes;
    for (std::uint8_t byte : event.raw)
        bytes.append(QString::number(byte));
    // An absent optional is printed as "-", so an event without a channel never compares equal to
    // one on channel 0.
    auto optional = [](const std::optional<int> &value) { return value ? QString::number(*value) : QStringLiteral("-"); };
    // Nine fields are joined with '|', and the source sits at index 7.
    // SaveThenOpenGivesTheSameEventsAndTimes relies on that position when it rewrites the source
    // column of the expected rows.
    return QStringList{QString::number(event.seq), event.kind, optional(event.channel), optional(event.note),
                       optional(event.velocity), QString::number(event.deltaMs), bytes.join(u' '), event.source,
                       event.destination}
        .join(u'|');
}

// One entry per event, in the buffer's own iteration order, so comparing two of these lists checks
// the order of the events as well as their contents.
QStringList bufferFields(const MonitorBuffer &buffer)
{
    QStringList fields;
    for (const RecordedEvent &event : buffer)
        fields.append(eventFields(event));
    return fields;
}

// Truncate matters because one path, hostile.midilog, is rewritten for every case. A failed open
// ends only this helper with a fatal failure, and the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}
} // namespace

// Replaces the fixture's dialog service with Qt's real file dialogs and answers them from a timer.
// A test can then save and open through the same path that a click on the toolbar takes.
class MonitorFileDialogTest : public MonitorTest
{
protected:
    // Held as a member so that the pointer stored in panelDialogs during SetUp stays valid for the
    // whole test.
    RealFileDialogService qtDialogs{log, nullptr}; // Qt's own open and save dialogs
    // Counts only the dialogs that the timer actually found and answered. runThroughDialog
    // compares this count before and after an action to tell whether a dialog came up.
    int dialogsShown = 0;
    QString suggestedName; // what the last dialog's name field held when it opened
    // The name filter the last dialog had selected, checked against the filter each action is
    // expected to offer.
    QString dialogFilter;

    // The base SetUp runs first, and every test calls startPanel only after this method has
    // swapped in Qt's dialogs.
    void SetUp() override
    {
        MonitorTest::SetUp();
        // The platform's own dialogs cannot be driven from here; Qt's are what a desktop without one shows.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        panelDialogs = &qtDialogs;
    }

    void TearDown() override
    {
        // The attribute applies to the whole application, so it is reset here to keep other
        // fixtures in the same process from inheriting it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        MonitorTest::TearDown();
    }

    // Answers the next file dialog: types `path` and presses Return, or cancels when `path` is empty.
    void answerNextDialog(const QString &path)
    {
        // A modal dialog blocks inside its own event loop, so it is answered from a timer that
        // keeps firing there. Parenting the timer to the panel deletes it with the panel when no
        // dialog ever shows.
        auto *timer = new QTimer(panel.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, path] {
            // Polls every 10 ms until the active modal widget is a visible QFileDialog. Anything
            // else, or a dialog not yet shown, just waits for the next tick.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            // Stopping and deferring the deletion makes each call answer exactly one dialog.
            // deleteLater is needed because this code runs inside the timer's own slot.
            timer->stop();
            timer->deleteLater();
            ++dialogsShown;
            // "fileNameEdit" is the object name of the name field in Qt's own dialog. The
            // assertion below only returns from this lambda.
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr) << "Qt's dialog has a name field";
            // Read before anything is typed, so it holds the name the application suggested.
            suggestedName = field->text();
            dialogFilter = dialog->selectedNameFilter();
            // An empty path rejects the dialog, which is how the tests model a user pressing
            // Cancel.
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // Pasted in one go: typed letter by letter, the dialog would select every folder on the way.
            field->selectAll();
            field->insert(path);
            // A completer popup left open could take the Return key, so it is closed before Return
            // is sent to the field.
            if (field->completer() != nullptr && field->completer()->popup()->isVisible())
                field->completer()->popup()->hide();
            QTest::keyClick(field, Qt::Key_Return);
        });
        timer->start();
    }

    // Runs a monitor action through a dialog answered with `path`, and waits until the status line or the mode changes.
    void runThroughDialog(const char *action, const QString &path)
    {
        // These snapshots let the loop below tell when the answered dialog has had its effect: a
        // new status text or a different viewed file.
        const int shown = dialogsShown;
        const QString before = panel->statusText();
        const std::optional<QString> viewed = state().buffer().viewedFileName();
        answerNextDialog(path);
        // The action opens the dialog. The timer set up just before answers it from inside the
        // dialog's event loop.
        actions.run(QString::fromLatin1(action));
        // A cancelled dialog changes nothing, so only an answered one is waited for.
        for (int i = 0; i < 500 && (dialogsShown == shown || (!path.isEmpty() && panel->statusText() == before &&
                                                              state().buffer().viewedFileName() == viewed));
             ++i)
            QTest::qWait(10);
        // The wait gives up after 500 × 10 ms, about five seconds. Failing to see one more dialog
        // in that time stops the test here.
        ASSERT_EQ(dialogsShown, shown + 1) << action << ": no dialog came up";
    }

    // Sends each message through the test loopback and waits until the engine has recorded that
    // many. One poll then brings them all into the buffer together.
    void receive(const QList<QList<int>> &messages)
    {
        for (const QList<int> &bytes : messages)
            send(bytes);
        awaitRecorded(int(messages.size()));
        poll();
    }

    // A log file written by another session: sources are names, not port ids.
    QString writeLog(const QString &name, const QList<QList<int>> &messages)
    {
        // Builds the log in memory and writes its JSON, as another session would have saved it.
        // Times are the current time, and the source is a fixed name rather than a port id.
        MidiLog log;
        log.savedAt = LogDateTime::now();
        log.appVersion = QStringLiteral("2.0.0");
        // The first event gets sequence number 9001 and each later one gets the next number.
        std::int64_t seq = 9000;
        for (const QList<int> &bytes : messages) {
            LoggedEvent logged;
            logged.event.seq = ++seq;
            // The kind follows the first byte only. {0xF8} becomes "clock" and {0x90, 40, 1}
            // becomes "note_on", whatever the rest of the bytes are.
            logged.event.kind = bytes[0] >= 0xF0 ? QStringLiteral("clock") : QStringLiteral("note_on");
            for (int byte : bytes)
                logged.event.raw.push_back(std::uint8_t(byte));
            logged.event.source = QStringLiteral("Old Synth");
            logged.time = LogDateTime::now();
            // Prepending keeps the file newest first. The last message in `messages` becomes the
            // first event in the file.
            log.events.prepend(logged);
        }
        const QString path = home.file(name);
        writeFile(path, QByteArray::fromStdString(log.toJsonString()));
        return path;
    }
};

TEST_F(MonitorFileDialogTest, SaveThenOpenGivesTheSameEventsAndTimes)
{
    startPanel();
    // Two receive calls, so the five events arrive over two polls.
    receive({{0x90, 60, 100}, {0xB3, 7, 90}, {0xF0, 0x41, 0x10, 0xF7}});
    receive({{0x93, 64, 20}, {0xE0, 0, 64}});
    // Filters that hide most rows change nothing that is saved.
    state().filterModel().setChannelEnabled(1, false);
    state().filterModel().setSearchQuery(QStringLiteral("pitch"));
    ASSERT_EQ(state().filterModel().filteredEvents().size(), 0);
    const QStringList live = bufferFields(state().buffer());
    QStringList liveTimes;
    for (const MonitorEntry &event : state().buffer())
        liveTimes.append(QString::fromStdString(event.time.value_or(LogDateTime()).toIsoString()));

    // The save is bracketed by two clock readings. If the minute changes during the save, the
    // suggested name may carry either minute and still pass.
    const QDateTime before = QDateTime::currentDateTime();
    runThroughDialog("saveLog", home.file("session"));
    const QDateTime after = QDateTime::currentDateTime();
    // The path typed was "session", so the status line shows that the ".midilog" extension was
    // added.
    EXPECT_EQ(panel->statusText(), "Saved: session.midilog");
    const QRegularExpressionMatch suggested =
        QRegularExpression(QStringLiteral("^Tonoscope (\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d)$")).match(suggestedName);
    ASSERT_TRUE(suggested.hasMatch()) << suggestedName.toStdString();
    EXPECT_TRUE(suggested.captured(1) == before.toString("yyyy-MM-dd HH-mm") ||
                suggested.captured(1) == after.toString("yyyy-MM-dd HH-mm"))
        << suggestedName.toStdString();
    EXPECT_EQ(dialogFilter, "MIDILOG (*.midilog)");

    // The written file is parsed back with the same reader that openLog uses.
    const MidiLog saved = MidiLog::fromJsonString(fileBytes(home.file("session.midilog")).toStdString());
    EXPECT_EQ(saved.appVersion, QString::fromLatin1(appVersion));
    ASSERT_EQ(saved.events.size(), live.size()) << "every buffered event, whatever the filters show";
    for (const LoggedEvent &logged : saved.events)
        EXPECT_EQ(logged.event.source, loop.name) << "sources are saved as names";

    // The CSV lists the same events oldest first.
    runThroughDialog("saveCsv", home.file("session.csv"));
    EXPECT_EQ(panel->statusText(), "Saved: session.csv");
    EXPECT_EQ(dialogFilter, "CSV (*.csv)");
    EXPECT_TRUE(suggestedName.startsWith("Tonoscope ")) << suggestedName.toStdString();
    // Rows are split on CRLF. Empty parts are skipped so a trailing line break adds no row, which
    // leaves a header plus one row per event.
    const QStringList rows = fileText(home.file("session.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), live.size() + 1);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // The buffer is newest first and the CSV is oldest first, so CSV row i matches buffer
        // entry size − i. With five events, row 1 is buffer[4].
        const RecordedEvent &event = state().buffer()[std::size_t(live.size() - i)];
        EXPECT_TRUE(rows[i].startsWith(QString::number(event.seq) + ",")) << rows[i].toStdString();
        EXPECT_TRUE(rows[i].contains("," + loop.name + ",")) << rows[i].toStdString();
    }

    // Opened again: the same events in the same order with the same times.
    runThroughDialog("openLog", home.file("session.midilog"));
    ASSERT_EQ(state().buffer().viewedFileName(), "session.midilog");
    EXPECT_EQ(panel->statusText(), QStringLiteral("File: session.midilog · %1 events").arg(live.size()));
    // The open dialog offers a different filter text from the one the save dialog offered.
    EXPECT_EQ(dialogFilter, "Tonoscope (*.midilog)");
    QStringList expected = live;
    for (QString &fields : expected) {
        QStringList parts = fields.split(u'|');
        // A live event keeps the port in its source, while the saved file holds the port's name,
        // so the expected rows carry the loopback's name here.
        parts[7] = loop.name; // the source column now holds the name
        fields = parts.join(u'|');
    }
    EXPECT_EQ(bufferFields(state().buffer()), expected);
    QStringList openedTimes;
    for (const MonitorEntry &event : state().buffer())
        openedTimes.append(QString::fromStdString(event.time.value_or(LogDateTime()).toIsoString()));
    EXPECT_EQ(openedTimes, liveTimes);
}

TEST_F(MonitorFileDialogTest, SavingWhileAFileIsViewedWritesThatFile)
{
    startPanel();
    receive({{0x90, 60, 100}});
    // A file with three events from another session is opened over a buffer that holds one live
    // event.
    runThroughDialog("openLog", writeLog("old.midilog", {{0x90, 40, 1}, {0xF8}, {0x90, 41, 2}}));
    ASSERT_EQ(state().buffer().viewedFileName(), "old.midilog");
    const QStringList viewed = bufferFields(state().buffer());

    runThroughDialog("saveLog", home.file("copy.midilog"));
    // The status line joins the viewed file's summary and the save message with " · ".
    EXPECT_EQ(panel->statusText(), "File: old.midilog · 3 events · Saved: copy.midilog");
    const MidiLog copy = MidiLog::fromJsonString(fileBytes(home.file("copy.midilog")).toStdString());
    QStringList written;
    for (const LoggedEvent &logged : copy.events)
        written.append(eventFields(logged.event));
    // Saving while a file is viewed writes that file's events, not the live ones, and keeps the
    // "Old Synth" source as it is.
    EXPECT_EQ(written, viewed) << "the viewed file's events, sources unchanged";
}

TEST_F(MonitorFileDialogTest, OpeningAnotherFileKeepsTheLiveRowsFromBeforeTheFirst)
{
    startPanel();
    receive({{0x90, 60, 100}, {0x90, 62, 100}});
    const QStringList live = bufferFields(state().buffer());
    const QString first = writeLog("first.midilog", {{0x90, 30, 1}});
    const QString second = writeLog("second.midilog", {{0x90, 31, 1}, {0x90, 32, 1}});

    runThroughDialog("openLog", first);
    // While a file is viewed, the buffer holds only that file's single event. The live event that
    // arrives now is not shown.
    receive({{0x90, 64, 100}}); // arrives while the file is viewed: not shown, not brought back
    EXPECT_EQ(state().buffer().size(), 1u);
    // Opening a second file replaces the first one, but the live rows from before the first file
    // stay kept aside.
    runThroughDialog("openLog", second);
    EXPECT_EQ(panel->statusText(), "File: second.midilog · 2 events");

    // Cancelling the dialog changes nothing and says nothing.
    runThroughDialog("openLog", QString());
    QTest::qWait(50);
    EXPECT_EQ(state().buffer().viewedFileName(), "second.midilog");
    EXPECT_FALSE(state().statusMessage().has_value());

    // Closing the file brings back exactly the two rows that were live before the first open, and
    // the buffer is no longer frozen.
    state().buffer().closeFile();
    EXPECT_EQ(bufferFields(state().buffer()), live);
    EXPECT_FALSE(state().buffer().frozen());
}

TEST_F(MonitorFileDialogTest, BrokenOrHostileFilesChangeNothingAndSayWhy)
{
    startPanel();
    receive({{0x90, 60, 100}, {0xB0, 7, 1}});
    const QByteArray valid = fileBytes(writeLog("valid.midilog", {{0x90, 30, 1}}));
    // 200000 opening brackets nest the document far deeper than a reader should descend.
    QByteArray deep(200000, '[');
    QByteArray newer = valid;
    newer.replace("\"version\": 1,", "\"version\": 99,");
    QByteArray listKind = valid;
    listKind.replace("\"kind\": \"note_on\"", "\"kind\": [\"note_on\"]");
    // These two assertions confirm that both replacements hit. Otherwise the cases would only
    // repeat the valid file, because the replace calls depend on the exact spacing the writer
    // produces.
    ASSERT_NE(newer, valid) << "the fixture found the version to change";
    ASSERT_NE(listKind, valid) << "the fixture found the kind to change";
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not JSON", "this is not a log"},
        {"another JSON document", R"({"format": "something else", "events": 3})"},
        {"cut short", valid.left(valid.size() / 2)},
        {"deeply nested", "{\"events\": " + deep},
        {"a newer version", newer},
        {"a kind that is a list", listKind},
        {"not UTF-8", "{\"events\": [\"\xff\xfe\"]}"},
        {"empty", ""},
    };
    // Every case is run twice: first over the live buffer, then while valid.midilog is viewed. A
    // failed open must leave either state untouched.
    for (bool viewing : {false, true}) {
        if (viewing)
            runThroughDialog("openLog", home.file("valid.midilog"));
        const QStringList rows = bufferFields(state().buffer());
        const std::optional<QString> viewed = state().buffer().viewedFileName();
        const bool frozen = state().buffer().frozen();
        for (const Case &c : cases) {
            const QString path = home.file(QStringLiteral("hostile.midilog"));
            writeFile(path, c.bytes);
            // What the reader itself says about these bytes.
            QString reason;
            try {
                // Bytes that do not survive a decode and re-encode as UTF-8 are given the same
                // kind of reason as the reader's other errors, so the test can predict the message
                // for the "not UTF-8" case.
                if (QString::fromUtf8(c.bytes).toUtf8() != c.bytes)
                    throw std::runtime_error(path.toStdString() + " is not UTF-8 text");
                MidiLog::fromJsonString(c.bytes.toStdString());
            } catch (const std::exception &error) {
                // errorText turns the exception into the text the panel is expected to show for
                // this file.
                reason = errorText(error);
            }
            // Every case must also be refused by the reader itself. Otherwise the panel's message
            // could not be derived from the reader's reason.
            ASSERT_FALSE(reason.isEmpty()) << c.name << ": the reader accepted it";
            // Clearing the status first keeps an earlier message from standing in for this case's
            // message.
            state().setStatusMessage(std::nullopt);
            runThroughDialog("openLog", path);
            // The file named by its name, and first on the line.
            QString named = reason;
            named.replace(path, "hostile.midilog");
            if (!named.contains("hostile.midilog"))
                named = "hostile.midilog: " + named;
            const QString message = "Could not open the file (" + named + ")";
            // While a file is viewed, its summary follows the error message. The summary uses the
            // singular "1 event".
            EXPECT_EQ(panel->statusText(), viewing ? message + " · File: valid.midilog · 1 event" : message)
                << c.name;
            EXPECT_EQ(bufferFields(state().buffer()), rows) << c.name;
            EXPECT_EQ(state().buffer().viewedFileName(), viewed) << c.name;
            EXPECT_EQ(state().buffer().frozen(), frozen) << c.name;
        }
    }
}

TEST_F(MonitorFileDialogTest, AnEmptyBufferOpensNoDialog)
{
    startPanel();
    // This timer would cancel any dialog that came up, so dialogsShown staying at 0 proves that
    // neither save action opened one.
    answerNextDialog(QString()); // would cancel any dialog that came up
    for (const char *action : {"saveLog", "saveCsv"}) {
        state().setStatusMessage(std::nullopt);
        actions.run(QString::fromLatin1(action));
        QTest::qWait(100);
        EXPECT_EQ(panel->statusText(), "No events to save") << action;
    }
    EXPECT_EQ(dialogsShown, 0);
    // No file of either type was written to the home folder.
    EXPECT_TRUE(QDir(home.path()).entryList({"*.midilog", "*.csv"}, QDir::Files).isEmpty());
}

TEST_F(MonitorFileDialogTest, AFailedOpenOrSaveNamesTheFileFirstWithTheWholeTextInATooltipAndTheLog)
{
    startPanel(700, 600);
    receive({{0x90, 60, 100}});
    const QString folder = home.file("a folder with a rather long name/and another one below it");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The JSON parses, but channel 99 is outside the 0 to 15 range the reader accepts.
    writeFile(folder + "/broken.midilog", "{\"format\": \"tonoscope-log\", \"events\": [{\"channel\": 99}]}");
    // A folder named blocked.midilog is created where the save of "blocked" will try to write its
    // file once the extension is added.
    ASSERT_TRUE(QDir().mkpath(folder + "/blocked.midilog"));
    struct Case {
        const char *action, *path, *message;
    };
    // The expected status prefixes. The save reason is only checked up to "cannot ".
    const Case cases[] = {
        {"openLog", "/broken.midilog",
         "Could not open the file (broken.midilog: unreadable log: events[0].channel must be 0 to 15, not 99)"},
        {"saveLog", "/blocked", "Could not save (cannot "},
    };
    for (const Case &c : cases) {
        state().setStatusMessage(std::nullopt);
        runThroughDialog(c.action, folder + c.path);
        const QString status = panel->statusText();
        EXPECT_TRUE(status.startsWith(c.message)) << status.toStdString();
        // The status line names the file but never the long folder path.
        EXPECT_FALSE(status.contains(folder)) << "the name, not the path: " << status.toStdString();
        EXPECT_TRUE(status.contains(c.action == QStringLiteral("openLog") ? "broken.midilog" : "blocked.midilog"));
        const QString tooltip = panel->toolbar().statusLabel().toolTip();
        // The tooltip keeps the whole text, with the folder path included.
        EXPECT_TRUE(tooltip.contains(folder)) << tooltip.toStdString();
        // The tooltip begins with the message's part before '(', for example "Could not open the
        // file ".
        EXPECT_TRUE(tooltip.startsWith(QString::fromLatin1(c.message).section(u'(', 0, 0)));
        // The newest FAILED line in the app log must carry the full path and the monitor's tag.
        const QStringList failures = fileText(log.path()).split(u'\n').filter("FAILED");
        ASSERT_FALSE(failures.isEmpty()) << c.action;
        EXPECT_TRUE(failures.last().contains(folder)) << failures.last().toStdString();
        EXPECT_TRUE(failures.last().contains("[monitor]")) << failures.last().toStdString();
    }
}
