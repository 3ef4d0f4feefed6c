// The Monitor's Open given files that are not logs, and its Save on a disk
// that fills up: the status line gives the reason, the live rows and the
// mode stay as they were, and a file saved earlier stays whole.
#include "monitor_fixture.h"
#include "file_contents.h"
#include "file_size_limit.h"

#include "l10n/app_localizations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

void writeFile(const QString &path, const std::string &bytes)
{
    // Fails the test if the file cannot be opened for writing or the write comes up short.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string randomBytes(std::size_t size)
{
    // A fixed seed makes the same pseudo-random content on every run.
    std::mt19937_64 generator(1216);
    std::string bytes(size, '\0');
    // Fills 8 bytes at a time from each 64-bit word; a tail shorter than 8 bytes stays zero.
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = generator();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

// Peak resident memory of this process in MiB; resetPeak starts a new peak.
double peakResidentMiB()
{
    // Reads VmHWM, given in kB, from the Linux process status, and returns 0 if the line is
    // missing. substr(6) skips the label, and stod skips the spaces and stops before the unit.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double residentMiB()
{
    // Same as above, but reads VmRSS, the current resident size.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void resetPeak()
{
    // On Linux, writing 5 to clear_refs resets the peak resident size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

class MonitorRobustnessTest : public MonitorTest
{
protected:
    // Sends each message, waits until all are recorded, then polls once so they reach the buffer.
    void receive(const QList<QList<int>> &messages)
    {
        for (const QList<int> &bytes : messages)
            send(bytes);
        awaitRecorded(int(messages.size()));
        poll();
    }

    std::vector<qint64> bufferedSeqs()
    {
        std::vector<qint64> seqs;
        for (const RecordedEvent &event : state().buffer())
            seqs.push_back(event.seq);
        return seqs;
    }

    // Runs a monitor command and waits until it has set a status message.
    void runUntilStatus(const char *action)
    {
        // Clears the message first, so a status left over from an earlier command is not taken for
        // this one.
        state().setStatusMessage(std::nullopt);
        actions.run(action);
        // The command finishes asynchronously, so this waits up to 3000 × 10 ms for its status.
        for (int i = 0; i < 3000 && !state().statusMessage(); ++i)
            QTest::qWait(10);
    }
};

} // namespace

TEST_F(MonitorRobustnessTest, FilesThatAreNoLogsShowTheReasonAndKeepTheLiveRows)
{
    startPanel();
    receive({{0x90, 60, 100}, {0xB0, 7, 90}, {0x80, 60, 0}});
    const std::vector<qint64> live = bufferedSeqs();
    ASSERT_EQ(live.size(), 3u);

    const std::size_t depth = 10'000'000;
    const struct {
        const char *name;
        std::string content;
        std::string reason; // empty: the path's "is not UTF-8 text"
    } cases[] = {
        {"random.midilog", randomBytes(100'000'000), ""},
        {"nested.midilog", std::string(depth, '['), "not a Tonoscope log (invalid JSON)"},
        {"nested-kind.midilog",
         R"({"format": "tonoscope-log", "events": [{"kind": )" + std::string(depth, '[') + std::string(depth, ']') +
             "}]}",
         "unreadable log: events[0].kind must be a string, not an array"},
        {"future.midilog", R"({"format": "tonoscope-log", "version": 2, "events": []})",
         "log version 2 is newer than supported (1)"},
    };
    for (const auto &c : cases) {
        openPath = home.file(QString::fromLatin1(c.name));
        writeFile(openPath, c.content);
        // The size before and the freshly reset peak bracket the open, so the printed difference
        // is the extra memory the failed open took.
        const double before = residentMiB();
        resetPeak();
        runUntilStatus("openLog");
        const double peak = peakResidentMiB();
        // The file named by its name, not its whole path.
        const QString name = QString::fromLatin1(c.name);
        // An empty reason means the file failed already as text, as the random bytes do.
        const QString reason = c.reason.empty() ? name + QStringLiteral(" is not UTF-8 text")
                                                : name + QStringLiteral(": ") + QString::fromStdString(c.reason);
        EXPECT_EQ(state().statusMessage().value_or(QString()), l10n(panel.get()).monitorOpenFailed(reason)) << c.name;
        EXPECT_EQ(panel->statusText(), l10n(panel.get()).monitorOpenFailed(reason)) << c.name;
        // After each failed open the live rows are unchanged, and the panel has neither frozen nor
        // switched to a file view.
        EXPECT_EQ(bufferedSeqs(), live) << c.name;
        EXPECT_FALSE(state().buffer().frozen()) << c.name;
        EXPECT_FALSE(state().buffer().viewedFileName().has_value()) << c.name;
        // The figures are printed for reading only; nothing asserts on memory.
        std::printf("[ figures  ] open %-20s %6.1f MB file: peak resident %.1f MiB above the %.1f MiB before\n",
                    c.name, double(c.content.size()) / 1e6, peak - before, before);
        QFile::remove(openPath);
    }

    // Live data still arrives afterwards.
    receive({{0x91, 64, 80}});
    EXPECT_EQ(state().buffer().size(), 4u);
}

TEST_F(MonitorRobustnessTest, AFullDiskShowsTheSaveErrorAndKeepsTheEarlierFile)
{
    startPanel();
    for (int i = 0; i < 40; ++i)
        send({0xB0, 7, i});
    awaitRecorded(40);
    poll();
    ASSERT_EQ(state().buffer().size(), 40u);

    for (const char *action : {"saveLog", "saveCsv"}) {
        const bool csv = std::string(action) == "saveCsv";
        const QString target = home.file(csv ? "session.csv" : "session.midilog");
        writeFile(target, "saved earlier\n");
        // savePath has no extension; the target names show that the command appends .midilog or
        // .csv.
        savePath = home.file("session");
        {
            // Within this block, writes past 512 bytes fail with "File too large", which the 40
            // events exceed. The limit ends with the block, before the file is read back.
            FileSizeLimit full(512);
            runUntilStatus(action);
        }
        const QString status = state().statusMessage().value_or(QString());
        const QString name = QFileInfo(target).fileName();
        // The file the user chose, not the temporary file written first.
        EXPECT_TRUE(status.startsWith(l10n(panel.get()).monitorSaveFailed(QStringLiteral("cannot write ") + name +
                                                                          QStringLiteral(": "))
                                          .chopped(1)))
            << action << ": " << status.toStdString();
        EXPECT_TRUE(status.endsWith(QStringLiteral(": File too large)"))) << action << ": " << status.toStdString();
        EXPECT_EQ(panel->statusText(), status) << action;
        EXPECT_EQ(fileBytes(target), "saved earlier\n") << action;
        // In the CSV round, the .midilog target from the first round also matches "session*",
        // which is why the count is 2.
        EXPECT_EQ(QDir(home.path()).entryList({"session*"}, QDir::Files).size(), csv ? 2 : 1)
            << action << ": no temporary file is left behind";
        EXPECT_EQ(state().buffer().size(), 40u) << action;
    }
}
