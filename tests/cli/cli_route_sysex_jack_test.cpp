// tonoscope-cli route with options and send --file over a private JACK dummy server,
// with JACK's own example clients as peers. jack_midi_dump's frame stamps show what
// arrived and when.
#include "../support/jack_late_cycles.h"
#include "jack_peers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// Frame stamps become milliseconds by dividing by this: 4000 frames is about 83.3 ms, and the
// 12000-frame loop below repeats every 250 ms.
constexpr double framesPerMs = 48.0;
// Sent messages leave at the start of the next process cycle of the server, so a gap
// seen at the receiver may be up to one cycle (256 frames) shorter than the sender's.
constexpr double cycleMs = 256 / framesPerMs;

// One MIDI message as jack_midi_dump reported it: the frame it was stamped with, and its bytes as
// lowercase hex pairs without the description.
struct Arrived {
    double frame;
    QString bytes;
};

// jack_midi_dump -a: "  42752: f0 41 … f7" (a description may follow the bytes).
std::vector<Arrived> arrived(const QString &output)
{
    std::vector<Arrived> lines;
    // The capture takes only lowercase hex digits and spaces, so it stops at the first character
    // of a description outside that set; trimmed() then removes the space left before it, giving
    // for example "91 48 40".
    static const QRegularExpression line(QStringLiteral(R"(^\s*(\d+): ([0-9a-f ]+))"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(output); it.hasNext();) {
        const auto match = it.next();
        lines.push_back({match.captured(1).toDouble(), match.captured(2).trimmed()});
    }
    return lines;
}

// Writes bytes in the same form arrived() yields, so the two compare as plain strings: F0 7E F7
// becomes "f0 7e f7".
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// `count` SysEx messages of `length` bytes each, every one different.
std::vector<QByteArray> bank(int count, int length)
{
    // Each message starts with F0 and ends with F7, and for the counts used here every byte
    // between is below 0x80, so no status byte cuts it. Bytes 1 and 2 carry the low and high seven
    // bits of m, which keeps the messages distinct. The F7 is written last, so it stands even when
    // the length leaves no room for both counter bytes. For m 0 and length 6 the message is f0 00
    // 00 03 04 f7.
    std::vector<QByteArray> messages;
    for (int m = 0; m < count; ++m) {
        QByteArray message(length, 0);
        message[0] = char(0xF0);
        for (int i = 1; i + 1 < length; ++i)
            message[i] = char((m * 7 + i) & 0x7F);
        message[1] = char(m & 0x7F);
        message[2] = char(m >> 7);
        message[length - 1] = char(0xF7);
        messages.push_back(message);
    }
    return messages;
}

QString writeSyx(const QTemporaryDir &dir, const std::vector<QByteArray> &messages)
{
    // The messages go back to back with nothing between them; the QFile closes, and so flushes,
    // when it leaves scope on return.
    const QString path = dir.filePath(QStringLiteral("bank.syx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    for (const QByteArray &message : messages)
        file.write(message);
    return path;
}

} // namespace

TEST_F(CliJackTest, RouteWithOptionsRemapsTransposesAndFilters)
{
    // jack_midiseq loops every 12000 frames and plays note 60 at frame 0 for 4000 frames.
    Peer sequencer("jack_midiseq", {"Seq", "12000", "0", "60", "4000"});
    Peer dump("jack_midi_dump", {"-a"});
    waitForPort("in", "jack:Seq:out");
    waitForPort("out", "jack:midi-monitor:input");
    QProcess route;
    route.start(QStringLiteral(TONOSCOPE_CLI_PATH),
                {"route", "jack:Seq:out", "jack:midi-monitor:input", "--to-channel", "2", "--transpose", "12",
                 "--types", "note", "--seconds", "3"});
    ASSERT_TRUE(route.waitForReadyRead(5000)) << "the route's id is printed at once";
    ASSERT_TRUE(route.waitForFinished(10000));
    EXPECT_EQ(route.exitCode(), 0) << route.readAllStandardError().toStdString();
    const std::vector<Arrived> lines = arrived(dump.output());
    ASSERT_FALSE(lines.empty()) << "nothing forwarded:\n" << dump.output().toStdString();
    for (const Arrived &line : lines) {
        // Note 60 on channel 1 arrives as note 72 on channel 2, its velocity as played.
        EXPECT_TRUE(line.bytes == "91 48 40" || line.bytes == "81 48 00" || line.bytes == "81 48 40")
            << line.bytes.toStdString();
    }
    // Note offs alone would pass the loop above; this demands at least one forwarded note on.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Arrived &l) { return l.bytes == "91 48 40"; }));
}

TEST_F(CliJackTest, RouteOptionsOutOfRangeAreUsageErrors)
{
    struct Case {
        QStringList options;
        const char *text;
    };
    for (const Case &c : {Case{{"--transpose", "49"}, "--transpose"}, Case{{"--to-channel", "17"}, "--to-channel"},
                          Case{{"--channels", "0-4"}, "--channels"}, Case{{"--types", "note,chords"}, "--types"},
                          Case{{"--velocity", "0"}, "--velocity"}, Case{{"--velocity", "201%"}, "--velocity"}}) {
        // Endpoints a and b name nothing; exit code 2 rather than 1 shows that the option itself
        // was refused, and the message must name it.
        const CliResult result = runCli(QStringList{"route", "a", "b"} + c.options);
        EXPECT_EQ(result.exitCode, 2) << c.options.join(' ').toStdString();
        EXPECT_NE(result.err.find(c.text), std::string::npos) << result.err;
    }
}

// The sent messages that did not arrive (the arrivals matched in order), by index.
std::string missingOnes(const std::vector<QByteArray> &sent, const std::vector<Arrived> &lines)
{
    std::string list;
    // next is the index of the first arrival not yet matched. A sent message that differs from
    // that arrival is listed and next stays put, so one lost message does not list every later
    // one: sent 0, 1, 2 with arrivals 0, 2 gives "1".
    std::size_t next = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (next < lines.size() && lines[next].bytes == hex(sent[i]))
            ++next;
        else
            list += (list.empty() ? "" : ", ") + std::to_string(i);
    }
    return list.empty() ? std::string("none") : list;
}

struct FileCase {
    int messages;
    int length;
    int gapMs; // -1: the default
};

// Runs the one test below once for each FileCase.
class CliSendFile : public CliJackTest, public testing::WithParamInterface<FileCase> {};

TEST_P(CliSendFile, SendsEveryMessageWholeInOrderWithTheGapAfterEach)
{
    const FileCase c = GetParam();
    // 20 ms is the gap the test expects when no --gap-ms is passed.
    const int gapMs = c.gapMs < 0 ? 20 : c.gapMs;
    QTemporaryDir dir;
    const std::vector<QByteArray> messages = bank(c.messages, c.length);
    const QString path = writeSyx(dir, messages);
    // A cycle JACK ran late holds two messages at once however they were paced.
    retryWhileJackRanLate([&] {
    Peer dump("jack_midi_dump", {"-a"});
    waitForPort("out", "jack:midi-monitor:input");

    QStringList args{"send", "jack:midi-monitor:input", "--file", path};
    // Only an explicit gap is passed, so the -1 cases exercise send's own default.
    if (c.gapMs >= 0)
        args << "--gap-ms" << QString::number(c.gapMs);
    QProcess send;
    send.start(QStringLiteral(TONOSCOPE_CLI_PATH), args);
    // The dump's output is read all along: a full pipe would stall it and it would drop
    // what JACK hands it meanwhile.
    QElapsedTimer sending;
    sending.start();
    // Polls every 50 ms until send exits, for at most 60 s; each output() call drains the pipe in
    // between.
    while (!send.waitForFinished(50) && sending.elapsed() < 60000)
        dump.output();
    ASSERT_EQ(send.state(), QProcess::NotRunning);
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();

    std::vector<Arrived> lines;
    QElapsedTimer timer;
    timer.start();
    // Arrivals may trail send's exit, so this waits up to 5 s for the full count.
    while (timer.elapsed() < 5000 && lines.size() < messages.size()) {
        QThread::msleep(50);
        lines = arrived(dump.output());
    }
    ASSERT_EQ(lines.size(), messages.size()) << "messages arrived; missing: " << missingOnes(messages, lines);
    std::vector<double> gaps;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(lines[i].bytes, hex(messages[i])) << "message " << i;
        if (i > 0) {
            const double gap = (lines[i].frame - lines[i - 1].frame) / framesPerMs;
            gaps.push_back(gap);
            // This is only a lower bound: with the default 20 ms gap and 256-frame cycles of about
            // 5.33 ms, a gap down to about 14.67 ms passes.
            EXPECT_GE(gap, gapMs - cycleMs) << "gap before message " << i;
        }
    }
    if (!gaps.empty()) {
        const double mean = std::accumulate(gaps.begin(), gaps.end(), 0.0) / double(gaps.size());
        // These figures are printed for reading, not checked.
        std::printf("[ FIGURES  ] %d x %d bytes, gap %d ms: received gaps min %.2f ms, mean %.2f ms, max %.2f ms\n",
                    c.messages, c.length, gapMs, *std::min_element(gaps.begin(), gaps.end()), mean,
                    *std::max_element(gaps.begin(), gaps.end()));
    }
    });
}

// The name shows count, length and gap, for example 40x32_gapdefault or 200x266_gap20.
INSTANTIATE_TEST_SUITE_P(Files, CliSendFile,
                         testing::Values(FileCase{1, 6, -1}, FileCase{40, 32, -1}, FileCase{200, 266, 20},
                                         FileCase{40, 32, 50}),
                         [](const auto &testInfo) {
                             const FileCase &c = testInfo.param;
                             return std::to_string(c.messages) + "x" + std::to_string(c.length) + "_gap"
                                    + (c.gapMs < 0 ? std::string("default") : std::to_string(c.gapMs));
                         });

TEST_F(CliJackTest, SendFileReadsStandardInput)
{
    Peer dump("jack_midi_dump", {"-a"});
    waitForPort("out", "jack:midi-monitor:input");
    QProcess send;
    send.start(QStringLiteral(TONOSCOPE_CLI_PATH), {"send", "jack:midi-monitor:input", "--file", "-"});
    // Two SysEx messages, f0 7e 7f 06 01 f7 and f0 43 00 00 f7, arrive as one stream and must come
    // out split and in order.
    send.write(QByteArray::fromHex("f07e7f0601f7f0430000f7"));
    send.closeWriteChannel();
    ASSERT_TRUE(send.waitForFinished(20000));
    EXPECT_EQ(send.exitCode(), 0) << send.readAllStandardError().toStdString();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && arrived(dump.output()).size() < 2)
        QThread::msleep(50);
    const std::vector<Arrived> lines = arrived(dump.output());
    ASSERT_EQ(lines.size(), 2u) << dump.output().toStdString();
    EXPECT_EQ(lines[0].bytes, "f0 7e 7f 06 01 f7");
    EXPECT_EQ(lines[1].bytes, "f0 43 00 00 f7");
}
