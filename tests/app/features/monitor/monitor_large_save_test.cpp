// A log of a million events saved again from the window: the path is asked for
// first, the file is written while the window goes on answering, the status
// line shows how far it got, and every event comes back with its own time. A
// window closed halfway through a save still leaves the whole file.
#include "core/logfile/midi_log.h"
#include "file_contents.h"
#include "monitor_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {
constexpr qsizetype millionEvents = 1'000'000;

// Events about 1 ms apart, newest first, as a log holds them.
void writeMillionEventLog(const QString &path)
{
    MidiLog log;
    log.savedAt = LogDateTime::now();
    log.appVersion = QStringLiteral("2.0.0");
    log.events.reserve(millionEvents);
    const std::int64_t start = 1'780'000'000'000'000;
    for (qsizetype i = millionEvents - 1; i >= 0; --i) {
        RecordedEvent event;
        event.seq = i + 1;
        event.kind = QStringLiteral("note_on");
        event.channel = int(i % 16);
        event.note = int(i % 128);
        event.velocity = 100;
        event.raw = {std::uint8_t(0x90 | (i % 16)), std::uint8_t(i % 128), 100};
        event.source = QStringLiteral("Sequencer");
        log.events.append(LoggedEvent{event, LogDateTime::fromUtcMicros(start + i * 1001)});
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    log.writeJson([&file](std::string_view piece) { file.write(piece.data(), qint64(piece.size())); });
}

MidiLog readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    return MidiLog::fromJsonStream(
        [&file](char *into, std::size_t capacity) {
            return std::size_t(std::max<qint64>(0, file.read(into, qint64(capacity))));
        },
        std::size_t(file.size()));
}

void expectSameEvents(const MidiLog &copy, const MidiLog &source)
{
    ASSERT_EQ(copy.events.size(), source.events.size());
    for (qsizetype i : {qsizetype(0), source.events.size() / 2, source.events.size() - 1}) {
        EXPECT_EQ(copy.events[i].event.seq, source.events[i].event.seq) << i;
        EXPECT_EQ(copy.events[i].time, source.events[i].time) << i;
        EXPECT_EQ(copy.events[i].event.raw, source.events[i].event.raw) << i;
    }
}

class MonitorLargeSaveTest : public MonitorTest
{
protected:
    QString original;

    void SetUp() override
    {
        MonitorTest::SetUp();
        original = home.file("million.midilog");
        writeMillionEventLog(original);
    }

    QString status() { return state().statusMessage().value_or(QString()); }

    void openMillionEvents()
    {
        startPanel();
        openPath = original;
        actions.run("openLog");
        for (int i = 0; i < 12000 && state().buffer().size() != std::size_t(millionEvents); ++i)
            QTest::qWait(10);
        ASSERT_EQ(state().buffer().size(), std::size_t(millionEvents));
    }
};
} // namespace

TEST_F(MonitorLargeSaveTest, AMillionEventLogIsSavedWhileTheWindowAnswers)
{
    openMillionEvents();

    // Cancelling asks before anything is gathered: nothing is written, nothing said.
    savePath.clear();
    const QString before = status();
    QElapsedTimer cancel;
    cancel.start();
    actions.run("saveLog");
    QCoreApplication::processEvents();
    const qint64 cancelMs = cancel.elapsed();
    EXPECT_EQ(status(), before);

    QStringList statuses;
    QObject::connect(&state().buffer(), &MonitorBuffer::statusReported, panel.get(),
                     [&statuses](const QString &message) { statuses.append(message); });
    int ticks = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });
    savePath = home.file("copy");
    QElapsedTimer saving;
    saving.start();
    sinceTick.start();
    timer.start();
    actions.run("saveLog");
    const int ticksAtStart = ticks;
    for (int i = 0; i < 120000 && !status().startsWith("Saved"); ++i)
        QTest::qWait(1);
    const qint64 saveMs = saving.elapsed();
    timer.stop();
    ASSERT_EQ(status(), "Saved: copy.midilog");
    EXPECT_GE(ticks - ticksAtStart, 10) << "the window's timer never ran while the file was written";
    const bool progressShown = std::any_of(statuses.cbegin(), statuses.cend(), [](const QString &status) {
        return status.startsWith("Saving copy.midilog… ") && status.endsWith(" %");
    });
    EXPECT_TRUE(progressShown) << statuses.join(" | ").toStdString();
    EXPECT_EQ(statuses.last(), "Saved: copy.midilog");
    std::printf("[ figures ] save of %lld events: %lld ms until saved, longest pause of the window %lld ms, "
                "cancelled dialog %lld ms, %d timer ticks of 10 ms\n",
                static_cast<long long>(millionEvents), static_cast<long long>(saveMs),
                static_cast<long long>(longestGap), static_cast<long long>(cancelMs), ticks - ticksAtStart);

    expectSameEvents(readLog(home.file("copy.midilog")), readLog(original));
    EXPECT_TRUE(fileText(log.path()).contains("[file] saved copy.midilog"));
}

TEST_F(MonitorLargeSaveTest, AWindowClosedDuringASaveLeavesTheWholeFile)
{
    // The window's own dialog service, closed with it while the file is written.
    auto ownDialogs = std::make_unique<RealFileDialogService>(
        log, nullptr, [this](const QString &, const QString &) { return openPath; },
        [this](const QString &, const QString &) { return savePath; });
    panelDialogs = ownDialogs.get();
    openMillionEvents();
    savePath = home.file("closing");
    actions.run("saveCsv");
    for (int i = 0; i < 2000 && !status().startsWith("Saving"); ++i)
        QTest::qWait(1);
    EXPECT_TRUE(status().startsWith("Saving closing.csv… ")) << status().toStdString();
    panel.reset();
    ownDialogs.reset();
    // The writer's answer arrives after both have gone; nothing is left to tell.
    QTest::qWait(50);

    const QStringList lines = fileText(home.file("closing.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), millionEvents + 1) << "a header and every event";
    EXPECT_TRUE(lines[1].startsWith("1,")) << lines[1].toStdString();
    EXPECT_TRUE(lines.last().startsWith("1000000,")) << lines.last().toStdString();
    EXPECT_EQ(QDir(home.path()).entryList({"closing*"}, QDir::Files), QStringList{"closing.csv"})
        << "no temporary file is left behind";
}
