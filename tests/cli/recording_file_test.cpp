// The file `record` writes: streamed through a spool, put in place whole, and
// exactly the text the monitor's writer gives for the same events.
#include "recording_file.h"

#include "../support/file_contents.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a logged event from raw bytes. A first byte of 0xF0 makes it sysex and anything else
// note_on. Only a 0x90 status fills channel, note and velocity from the next two bytes.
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
    // The first event has no predecessor, so its delta is zero; every later one is 1.5 apart.
    logged.event.deltaMs = seq == 1 ? 0 : 1.5;
    logged.event.raw = std::move(raw);
    logged.event.source = QStringLiteral("Keys");
    // Times grow by 1500 per sequence number from a fixed base, so every run writes the same
    // timestamps.
    logged.time = LogDateTime(LogDateTime::Fields(1'700'000'000'000'000 + seq * 1500), false);
    return logged;
}

} // namespace

TEST(RecordingFileTest, WritesNewestFirstAsTheMonitorsWriterDoes)
{
    // Many small events (several spool chunks) and a SysEx whose text is larger
    // than one chunk, so the backward walk has to widen its window.
    std::vector<std::uint8_t> longSysex(400'000, 0x11);
    // Only the ends become F0 and F7; the 0x11 filler keeps it one 400,000-byte SysEx.
    longSysex.front() = 0xF0;
    longSysex.back() = 0xF7;
    const struct {
        const char *name;
        int events;
        bool withLongSysex;
    } cases[] = {{"none", 0, false}, {"one", 1, false}, {"many", 12'000, false}, {"long-sysex", 50, true}};

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("take/capture.midilog"));
        MidiLog expected;
        {
            RecordingFile file(path);
            for (int seq = 1; seq <= c.events; ++seq) {
                // In the long-sysex case event 25 carries the large SysEx. Every other event is a
                // note on whose note number cycles through 0 to 127.
                const LoggedEvent logged = event(seq, c.withLongSysex && seq == 25
                                                          ? longSysex
                                                          : std::vector<std::uint8_t>{0x90, std::uint8_t(seq % 128), 100});
                file.append(logged);
                // The file lists the newest event first, so the expected log prepends each one.
                expected.events.prepend(logged);
            }
            EXPECT_EQ(file.count(), c.events);
            EXPECT_FALSE(QFile::exists(path)) << "nothing is in place before the recording ends";
            // Leaving the inner scope after finish destroys the RecordingFile before the directory
            // is listed below.
            file.finish(QStringLiteral("2.0.0"));
        }
        const QByteArray written = fileBytes(path);
        const MidiLog read = MidiLog::fromJsonString(written.toStdString());
        expected.appVersion = QStringLiteral("2.0.0");
        // The save time cannot be predicted, so it is copied from what was read back; all else
        // must match byte for byte.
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
        // Destroyed without finish: the earlier file must keep its bytes and no spool may remain
        // beside it.
        RecordingFile file(path);
        file.append(event(1, {0x90, 60, 100}));
    }
    EXPECT_EQ(fileBytes(path), "earlier take");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("capture.midilog")});
}

TEST(RecordingFileTest, AnUnwritablePlaceFailsAtOnceWithTheReason)
{
    QTemporaryDir dir;
    // A plain file stands where the recording's directory would have to be created.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    try {
        RecordingFile file(blocker + QStringLiteral("/capture.midilog"));
        FAIL() << "a directory below a plain file cannot be created";
    } catch (const std::runtime_error &error) {
        // The constructor throws, and its message must contain the blocking path.
        EXPECT_NE(std::string(error.what()).find(blocker.toStdString()), std::string::npos) << error.what();
    }
}
