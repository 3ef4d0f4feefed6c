// Writes or reads one large .midilog and prints its time and peak memory, so
// bench/scripts/midilog_large.sh can set them beside a reference reader of the
// same file. Each mode runs in a process of its own: peak RSS never goes down,
// so the writer's event list must not count against the reader.
//   midilog_large_tool write N PATH   (streamed to the file, as the monitor saves)
//   midilog_large_tool read PATH      (read in pieces, as tonoscope-cli reads)
//   midilog_large_tool read-text PATH (the whole text loaded first, then parsed)
// Prints one line of key=value pairs; never judges the figures.
#include "core/files/atomic_file.h"
#include "core/logfile/midi_log.h"
#include "core/midi/midi_kind.h"

#include <QFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of this process: on a machine shared with other work
// it varies far less than the clock does.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long peakRssKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // Linux counts it in KiB
}

// Shaped like a session of a keyboard, a controller and a synth's editor:
// mostly notes and clock, some controllers and bends, now and then a SysEx
// dump of varying length. A few events have no arrival time and most have no
// destination, so the writer's absent-member paths are part of the cost.
MidiLog eventMix(int count)
{
    std::mt19937 random(1000000);
    const QString sources[] = {QStringLiteral("Launchkey MK3 MIDI 1"), QStringLiteral("nanoKONTROL2 MIDI 1"),
                               QStringLiteral("JD-Xi MIDI 1")};
    const QString destinations[] = {QString(), QString(), QString(), QStringLiteral("JD-Xi MIDI 1")};

    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    log.savedAt = LogDateTime::now();
    log.events.reserve(count);
    LogDateTime::Fields time = log.savedAt.sinceEpoch() - LogDateTime::Fields(250000);
    // The list is newest first, so it is filled from the newest event back.
    for (int i = count; i >= 1; --i) {
        const std::uint8_t channel = std::uint8_t(random() % 16);
        const std::uint8_t a = std::uint8_t(random() % 128), b = std::uint8_t(random() % 128);
        std::vector<std::uint8_t> raw;
        const unsigned pick = random() % 100;
        if (pick < 25)
            raw = {std::uint8_t(0x90 | channel), a, b};
        else if (pick < 45)
            raw = {std::uint8_t(0x80 | channel), a, 0};
        else if (pick < 60)
            raw = {std::uint8_t(0xB0 | channel), a, b};
        else if (pick < 85)
            raw = {0xF8};
        else if (pick < 92)
            raw = {std::uint8_t(0xE0 | channel), a, b};
        else if (pick < 96)
            raw = {std::uint8_t(0xC0 | channel), a};
        else if (pick < 99)
            raw = {std::uint8_t(0xD0 | channel), a};
        else {
            raw = {0xF0, 0x41, 0x10, 0x00, 0x00, 0x00, 0x0E, 0x12};
            const unsigned payload = 4 + random() % 60;
            for (unsigned k = 0; k < payload; ++k)
                raw.push_back(std::uint8_t(random() % 128));
            raw.push_back(0xF7);
        }
        const MessageKind kind = kindOfMessage(raw);
        LoggedEvent logged;
        RecordedEvent &event = logged.event;
        event.seq = i;
        event.kind = QString::fromLatin1(kind.kind.data(), qsizetype(kind.kind.size()));
        event.channel = kind.channel;
        event.note = kind.note;
        event.velocity = kind.velocity;
        const auto gap = LogDateTime::Fields(1 + random() % 20000);
        event.deltaMs = double(gap.count()) / 1000.0;
        event.raw = std::move(raw);
        event.source = sources[random() % std::size(sources)];
        event.destination = destinations[random() % std::size(destinations)];
        if (random() % 50 != 0)
            logged.time = LogDateTime(time, false);
        time -= gap; // the older neighbour's arrival, so deltaMs matches the times
        log.events.append(std::move(logged));
    }
    return log;
}

int writeLog(int count, const char *path)
{
    const long startRss = peakRssKib();
    auto start = Clock::now();
    const MidiLog log = eventMix(count);
    const double buildSeconds = secondsSince(start);
    const long eventsRss = peakRssKib();

    start = Clock::now();
    const double startCpu = cpuSeconds();
    std::size_t bytes = 0;
    writeFileAtomically(QFile::decodeName(path), [&log, &bytes](const PutBytes &put) {
        log.writeJson([&](std::string_view piece) {
            bytes += piece.size();
            put(piece);
        });
    });
    const double writeSeconds = secondsSince(start);
    std::printf("write events=%lld bytes=%zu build_s=%.3f seconds=%.3f cpu_s=%.3f start_rss_kib=%ld "
                "events_rss_kib=%ld peak_rss_kib=%ld\n",
                static_cast<long long>(log.events.size()), bytes, buildSeconds, writeSeconds,
                cpuSeconds() - startCpu, startRss, eventsRss, peakRssKib());
    return EXIT_SUCCESS;
}

int readLog(const char *path)
{
    const long startRss = peakRssKib();
    const auto start = Clock::now();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "midilog_large_tool: cannot read %s\n", path);
        return EXIT_FAILURE;
    }
    struct stat status {};
    ::fstat(fd, &status);
    std::size_t bytes = 0;
    const MidiLog log = MidiLog::fromJsonStream([fd, &bytes](char *into, std::size_t capacity) {
        const ssize_t n = ::read(fd, into, capacity);
        if (n < 0)
            throw std::runtime_error("cannot read the log");
        bytes += std::size_t(n);
        return std::size_t(n);
    }, std::size_t(status.st_size));
    ::close(fd);
    std::printf("read events=%lld bytes=%zu seconds=%.3f cpu_s=%.3f start_rss_kib=%ld peak_rss_kib=%ld\n",
                static_cast<long long>(log.events.size()), bytes, secondsSince(start), cpuSeconds(), startRss,
                peakRssKib());
    return EXIT_SUCCESS;
}

int readText(const char *path)
{
    const long startRss = peakRssKib();
    auto start = Clock::now();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // One buffer of the file's size: a regrown buffer would add a copy of the
    // text to the peak.
    std::string text(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    if (!in || !in.read(text.data(), std::streamsize(text.size()))) {
        std::fprintf(stderr, "midilog_large_tool: cannot read %s\n", path);
        return EXIT_FAILURE;
    }
    const double fileSeconds = secondsSince(start);
    start = Clock::now();
    const MidiLog log = MidiLog::fromJsonString(text);
    const double parseSeconds = secondsSince(start);
    std::printf("read_text events=%lld bytes=%zu file_s=%.3f parse_s=%.3f seconds=%.3f cpu_s=%.3f "
                "start_rss_kib=%ld peak_rss_kib=%ld\n",
                static_cast<long long>(log.events.size()), text.size(), fileSeconds, parseSeconds,
                fileSeconds + parseSeconds, cpuSeconds(), startRss, peakRssKib());
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "write" && argc == 4)
            return writeLog(std::atoi(argv[2]), argv[3]);
        if (mode == "read" && argc == 3)
            return readLog(argv[2]);
        if (mode == "read-text" && argc == 3)
            return readText(argv[2]);
        std::fprintf(stderr, "usage: midilog_large_tool write N PATH | read PATH | read-text PATH\n");
        return EXIT_FAILURE;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "midilog_large_tool: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
