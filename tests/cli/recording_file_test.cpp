// The file `record` writes: streamed through a spool, put in place whole, and
// exactly the text the monitor's writer gives for the same events.
#include "recording_file.h"

#include "../support/file_contents.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

LoggedEvent event(std::int64_t seq, std::vector<std::uint8_t> raw)
{
    LoggedEvent logged;
    logged.event.seq = seq;
    logged.event.kind = raw[0] == 0xF0 ? QStringLiteral("sysex") : QStringLiteral("note_on");
    if (raw[0] == 0x90) {
        logged.event.channel = 0;
        logged.event.note = raw[1];
        logged.event.velocity = raw[2];
    }
    logged.event.deltaMs = seq == 1 ? 0 : 1.5;
    logged.event.raw = std::move(raw);
    logged.event.source = QStringLiteral("Keys");
    logged.time = LogDateTime(LogDateTime::Fields(1'700'000'000'000'000 + seq * 1500), false);
    return logged;
}

} // namespace

TEST(RecordingFileTest, WritesNewestFirstAsTheMonitorsWriterDoes)
{
    // Many small events (several spool chunks) and a SysEx whose text is larger
    // than one chunk, so the backward walk has to widen its window.
    std::vector<std::uint8_t> longSysex(400'000, 0x11);
    longSysex.front() = 0xF0;
    longSysex.back() = 0xF7;
    const struct {
        const char *name;
        int events;
        bool withLongSysex;
    } cases[] = {{"none", 0, false}, {"one", 1, false}, {"many", 12'000, false}, {"long-sysex", 50, true}};

    const LogDateTime wallAt(LogDateTime::Fields(1'700'000'000'000'000), false);
    const ArrivalClock::Clock::time_point steadyAt{};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("take/capture.midilog"));
        ArrivalClock clock(wallAt, steadyAt);
        std::vector<std::pair<LoggedEvent, ArrivalClock::Placement>> spooled;
        {
            RecordingFile file(path);
            // Fetches of 1,000 events each, 1.5 ms apart; the first fetch comes
            // 80 ms late, the later ones 2 ms, so every time written early moves.
            for (int first = 1; first <= c.events; first += 1000) {
                const int last = std::min(c.events, first + 999);
                QList<RecordedEvent> batch;
                for (int seq = first; seq <= last; ++seq)
                    batch.append(event(seq, c.withLongSysex && seq == 25 ? longSysex
                                                                         : std::vector<std::uint8_t>{0x90, std::uint8_t(seq % 128), 100})
                                     .event);
                const double lateMs = first == 1 ? 80 : 2;
                const auto fetched = steadyAt + std::chrono::microseconds(std::llround((last * 1.5 + lateMs) * 1000));
                const std::vector<ArrivalClock::Placement> placements = clock.place(batch, fetched);
                for (qsizetype i = 0; i < batch.size(); ++i) {
                    const LoggedEvent logged{batch[i], clock.timeOf(placements[std::size_t(i)])};
                    file.append(logged, placements[std::size_t(i)]);
                    spooled.emplace_back(logged, placements[std::size_t(i)]);
                }
            }
            EXPECT_EQ(file.count(), c.events);
            EXPECT_FALSE(QFile::exists(path)) << "nothing is in place before the recording ends";
            file.finish(QStringLiteral("2.0.0"), clock);
        }
        MidiLog expected;
        for (auto &[logged, placement] : spooled) {
            logged.time = clock.timeOf(placement);
            expected.events.prepend(logged);
        }
        if (c.events > 1000) {
            EXPECT_EQ(expected.events.last().time->sinceEpoch() - wallAt.sinceEpoch(), LogDateTime::Fields(3500))
                << "placed by the fetch with the shortest wait";
        }
        const QByteArray written = fileBytes(path);
        const MidiLog read = MidiLog::fromJsonString(written.toStdString());
        expected.appVersion = QStringLiteral("2.0.0");
        expected.savedAt = read.savedAt;
        EXPECT_EQ(written.toStdString(), expected.toJsonString());
        EXPECT_EQ(read.events.size(), c.events);
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("take"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("capture.midilog")})
            << "no spool or temporary file is left behind";
    }
}

TEST(RecordingFileTest, AnUnfinishedRecordingLeavesTheOldFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.midilog"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier take");
    }
    {
        RecordingFile file(path);
        file.append(event(1, {0x90, 60, 100}), {});
    }
    EXPECT_EQ(fileBytes(path), "earlier take");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("capture.midilog")});
}

TEST(RecordingFileTest, AnUnwritablePlaceFailsAtOnceWithTheReason)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    try {
        RecordingFile file(blocker + QStringLiteral("/capture.midilog"));
        FAIL() << "a directory below a plain file cannot be created";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find(blocker.toStdString()), std::string::npos) << error.what();
    }
}
