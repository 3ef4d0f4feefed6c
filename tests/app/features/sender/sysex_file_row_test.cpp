// The Sender's "Send file…" over the real engine (in-process backend): the file is
// chosen through the real file dialog service (its chooser answers with the test's
// file), its messages arrive on a loopback pair's input side, and the gap between
// them is read from the engine's arrival stamps.
#include "bridge_fixture.h"
#include "features/sender/sender_panel.h"
#include "features/sender/sysex_file_row.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "l10n/app_localizations.h"
#include "platform/file_dialog_service.h"
#include "theme/app_theme.h"
#include "theme/themed_label.h"

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds `count` messages of `length` bytes each: F0 first, F7 last, and body bytes `(m + i) &
// 0x7F`. Each byte stays below 0x80, and each message differs from the one before it. For example,
// in bank(12, 40) byte 1 is 1 in message 0 and 2 in message 1. With length 2 the loop body never
// runs and the message is just F0 F7.
std::vector<std::vector<std::uint8_t>> bank(int count, int length)
{
    std::vector<std::vector<std::uint8_t>> messages;
    for (int m = 0; m < count; ++m) {
        std::vector<std::uint8_t> message(std::size_t(length), 0);
        message.front() = 0xF0;
        for (int i = 1; i + 1 < length; ++i)
            message[std::size_t(i)] = std::uint8_t((m + i) & 0x7F);
        message.back() = 0xF7;
        messages.push_back(message);
    }
    return messages;
}

// Builds a SenderPanel over a loopback pair with the real dialog service. Clicking Send therefore
// opens whatever file write() last produced, and the sent messages are read back from the engine's
// recorded events.
class SysexFileRowTest : public BridgeTest
{
protected:
    AppLog &log = appServices.log();
    PreferencesController &preferences = appServices.preferences();
    QTemporaryDir dir;
    QString chosen; // what the open dialog answers
    // The chooser ignores its caption and filter and returns `chosen` as it stands when the dialog
    // runs, so calling write() before the click decides the file.
    RealFileDialogService dialogs{log, nullptr, [this](const QString &, const QString &) { return chosen; }};
    PortChangeNotifier portChanges;
    std::unique_ptr<VirtualSourceController> source;
    std::unique_ptr<SenderPanel> panel;
    SysexFileRow *row = nullptr;
    // The seq of the last event recorded before the test sends anything; reads after it see only
    // this test's messages.
    std::int64_t cursor = 0;

    // The panel goes before the source it was built with, and both go before the fixture that owns
    // the engine client.
    void TearDown() override
    {
        panel.reset();
        source.reset();
        BridgeTest::TearDown();
    }

    // The loopback must exist before the source and panel are made. The panel is shown and given
    // up to 5 s to finish loading before its row is taken. The cursor is then set past every event
    // already recorded.
    void start()
    {
        openLoopback();
        source = std::make_unique<VirtualSourceController>(client, preferences, log);
        panel = std::make_unique<SenderPanel>(SenderPanel::Services{client, portChanges, appServices.windows(),
                                                                    *source, log, &dialogs, &preferences});
        panel->resize(760, 1000);
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 5000));
        row = panel->sysexFileRow();
        ASSERT_NE(row, nullptr);
        const QList<RecordedEvent> all = awaitTask(client.lastEvents(0, 100000));
        // With no events yet, the cursor is 0, so every later event counts.
        cursor = all.isEmpty() ? 0 : all.last().seq;
    }

    // Always writes to the same name, bank.syx, overwriting the last file. The QFile closes when
    // it leaves scope, before the test clicks Send.
    QString write(const QByteArray &bytes)
    {
        chosen = dir.filePath(QStringLiteral("bank.syx"));
        QFile file(chosen);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return chosen;
    }

    // Concatenates the messages with nothing between them, as they lie back to back in a .syx
    // file.
    static QByteArray joined(const std::vector<std::vector<std::uint8_t>> &messages)
    {
        QByteArray bytes;
        for (const auto &m : messages)
            bytes.append(reinterpret_cast<const char *>(m.data()), qsizetype(m.size()));
        return bytes;
    }
};

} // namespace

TEST_F(SysexFileRowTest, SendsEachMessageWholeInOrderWithTheGapAndRemembersTheGap)
{
    start();
    const AppLocalizations &texts = l10n(panel.get());
    EXPECT_EQ(row->gapBox()->value(), 20) << "the default gap";
    // Focusing and selecting all first makes the typed "35" replace the 20 instead of being added
    // to it.
    row->gapBox()->setFocus();
    row->gapBox()->selectAll();
    QTest::keyClicks(row->gapBox(), "35");
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.prefs().sysexGapMs == 35; }, 2000));
    // Waits for both the in-memory preferences and the stored file, since the store is written
    // after the controller changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appServices.store().readCurrent()->sysexGapMs == 35; }, 2000))
        << "the gap is kept for the next start";

    const auto messages = bank(12, 40);
    write(joined(messages));
    QTest::mouseClick(row->sendButton(), Qt::LeftButton);
    // Checked right after the click, while the first 35 ms gap is still running.
    EXPECT_TRUE(row->cancelButton()->isVisible()) << "Cancel shows while the file is sent";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isSending(); }, 10000));
    EXPECT_EQ(row->progressLabel()->text(), texts.senderFileProgress(12, 12));
    EXPECT_EQ(row->progressLabel()->text(), "12 / 12 messages");
    EXPECT_FALSE(row->cancelButton()->isVisible());

    const QList<RecordedEvent> events = eventsAfter(cursor, 12);
    ASSERT_EQ(events.size(), 12);
    for (qsizetype i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].raw, messages[std::size_t(i)]) << "message " << i;
        if (i > 0) {
            // Arrival stamps are in microseconds, so 35 ms is 35 000. Only a lower bound is
            // checked, because scheduling can only lengthen a gap.
            EXPECT_GE(events[i].arrivalUs - events[i - 1].arrivalUs, 35'000) << "gap before message " << i;
        }
    }
}

TEST_F(SysexFileRowTest, CancelStopsBetweenMessages)
{
    start();
    // With a 200 ms gap the 40 messages take about 7.8 s. Cancelling once "2 / 40" shows lands
    // well before the end.
    row->gapBox()->setValue(200);
    write(joined(bank(40, 20)));
    QTest::mouseClick(row->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->progressLabel()->text() == "2 / 40 messages"; }, 5000));
    QTest::mouseClick(row->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isSending(); }, 2000));
    // A wait longer than one gap, so a message sent after Cancel would have time to arrive and be
    // counted.
    QTest::qWait(300);
    const QList<RecordedEvent> events = awaitTask(client.lastEvents(cursor, 100));
    EXPECT_GE(events.size(), 2);
    EXPECT_LE(events.size(), 3) << "at most the message under way when Cancel was pressed";
}

TEST_F(SysexFileRowTest, AFileThatDoesNotParseSendsNothingAndSaysWhy)
{
    start();
    const AppLocalizations &texts = l10n(panel.get());
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Each case pairs a file's bytes with the localized reason the row must show. The same row is
    // reused, so each click must replace the previous reason. The empty file comes last, so its
    // text is the one checked after the loop.
    for (const Case &c : {Case{QByteArray::fromHex("f07e7f0601f7f04300"), texts.senderFileTruncated(6)},
                          Case{QByteArray::fromHex("f07e7f0601f7ff"), texts.senderFileOutside(6)},
                          Case{QByteArray::fromHex("f0437ff8f7"), texts.senderFileInterrupted(0, 3)},
                          Case{QByteArray(), texts.senderFileEmpty()}}) {
        write(c.bytes);
        QTest::mouseClick(row->sendButton(), Qt::LeftButton);
        // The reason is shown prefixed with the file's name and a colon.
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->errorLabel()->text() == "bank.syx: " + c.text; }, 2000))
            << row->errorLabel()->text().toStdString();
        EXPECT_TRUE(row->errorLabel()->isVisible());
        EXPECT_EQ(row->errorLabel()->textColor(), AppTheme::current().palette().error);
    }
    EXPECT_EQ(row->errorLabel()->text(), "bank.syx: The file holds no SysEx message");
    QTest::qWait(100);
    // None of the four files produced an event, even after a short wait.
    EXPECT_TRUE(awaitTask(client.lastEvents(cursor, 100)).isEmpty());

    // A good file afterwards clears the reason.
    write(QByteArray::fromHex("f07e7f0601f7"));
    QTest::mouseClick(row->sendButton(), Qt::LeftButton);
    // The error label hides once a file parses, and the one message is then sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->errorLabel()->isVisible() && !row->isSending(); }, 2000));
    EXPECT_EQ(eventsAfter(cursor, 1).size(), 1);
}
