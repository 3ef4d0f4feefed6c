// A log of a million events saved again from the window: the path is asked for
// first, the file is written while the window goes on answering, the status
// line shows how far it got, and every event comes back with its own time.
#include "core/logfile/midi_log.h"
#include "monitor_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {
constexpr qsizetype millionEvents = 1'000'000;

// Events 1 ms and 1 µs apart, newest first, as a log holds them.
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
        [&file](char *into, std::size_t capacity) { return std::size_t(std::max<qint64>(0, file.read(into, qint64(capacity)))); },
        std::size_t(file.size()));
}
class MonitorLargeSaveTest : public MonitorTest
{
};
} // namespace

TEST_F(MonitorLargeSaveTest, AMillionEventLogIsSavedWhileTheWindowAnswers)
{
    const QString original = home.file("million.midilog");
    writeMillionEventLog(original);
    startPanel();
    openPath = original;
    actions.run("openLog");
    for (int i = 0; i < 12000 && state().buffer().size() != std::size_t(millionEvents); ++i)
        QTest::qWait(10);
    ASSERT_EQ(state().buffer().size(), std::size_t(millionEvents));

    // Cancelling asks before anything is gathered: nothing is written, nothing said.
    savePath.clear();
    const QString before = panel->statusText();
    QElapsedTimer cancel;
    cancel.start();
    actions.run("saveLog");
    QCoreApplication::processEvents();
    const qint64 cancelMs = cancel.elapsed();
    EXPECT_EQ(panel->statusText(), before);

    QStringList statuses;
    QObject::connect(&state().buffer(), &MonitorBuffer::statusReported,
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
    for (int i = 0; i < 120000 && !panel->statusText().startsWith("Saved"); ++i)
        QTest::qWait(1);
    const qint64 saveMs = saving.elapsed();
    timer.stop();
    ASSERT_EQ(panel->statusText(), "Saved: copy.midilog");
    EXPECT_GE(ticks - ticksAtStart, 10) << "the window's timer never ran while the file was written";
    const bool progressShown = std::any_of(statuses.cbegin(), statuses.cend(), [](const QString &status) {
        return status.startsWith("Saving copy.midilog… ") && status.endsWith(" %");
    });
    EXPECT_TRUE(progressShown) << statuses.join(" | ").toStdString();
    std::printf("[ figures ] save of %lld events: %lld ms written, longest pause of the window %lld ms, "
                "cancelled dialog %lld ms, %d timer ticks\n",
                static_cast<long long>(millionEvents), static_cast<long long>(saveMs),
                static_cast<long long>(longestGap), static_cast<long long>(cancelMs), ticks - ticksAtStart);

    const MidiLog source = readLog(original);
    const MidiLog copy = readLog(home.file("copy.midilog"));
    ASSERT_EQ(copy.events.size(), millionEvents);
    for (qsizetype i : {qsizetype(0), millionEvents / 2, millionEvents - 1}) {
        EXPECT_EQ(copy.events[i].event.seq, source.events[i].event.seq) << i;
        EXPECT_EQ(copy.events[i].time, source.events[i].time) << i;
        EXPECT_EQ(copy.events[i].event.raw, source.events[i].event.raw) << i;
    }
}
