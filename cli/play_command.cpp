// tonoscope-cli play: a saved log sent to an output port with its original
// spacing, optionally faster or slower and over and over.
#include "command.h"
#include "engine_session.h"
#include "log_file.h"
#include "log_timeline.h"

#include <array>
#include <bitset>
#include <iostream>
#include <string>
#include <thread>

namespace {

struct PlayOptions {
    std::string log;
    QString port;
    double speed = 1;
    bool loop = false;
};

PlayOptions parseOptions(std::span<const std::string_view> args)
{
    PlayOptions options;
    std::vector<std::string_view> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--speed") {
            if (i + 1 >= args.size())
                throw UsageError("--speed needs a value");
            options.speed = parsePositiveNumber("--speed", args[++i]);
        } else if (args[i] == "--loop") {
            options.loop = true;
        } else if (args[i].starts_with("-")) {
            throw UsageError("unknown option " + std::string(args[i]));
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.size() != 2)
        throw UsageError("play needs a log file and an output port id");
    options.log = operands[0];
    options.port = QString::fromUtf8(operands[1].data(), qsizetype(operands[1].size()));
    return options;
}

// Notes this run started and has not ended, so an interrupted run can end them.
class SoundingNotes
{
public:
    void observe(std::span<const std::uint8_t> bytes)
    {
        const int type = bytes[0] & 0xF0;
        if (type != 0x80 && type != 0x90)
            return;
        _notes[bytes[0] & 0x0F].set(bytes[1], type == 0x90 && bytes[2] > 0);
    }
    QList<QList<int>> noteOffs() const
    {
        QList<QList<int>> messages;
        for (int channel = 0; channel < 16; ++channel)
            for (int note = 0; note < 128; ++note)
                if (_notes[std::size_t(channel)].test(std::size_t(note)))
                    messages.append({0x80 | channel, note, 0});
        return messages;
    }

private:
    std::array<std::bitset<128>, 16> _notes;
};

// Sleeps until `when`, looking for Ctrl+C often enough that it feels immediate.
bool waitUntil(const EngineSession &session, std::chrono::steady_clock::time_point when)
{
    while (!session.interrupted()) {
        const auto left = when - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return false;
}

QList<int> values(const std::vector<std::uint8_t> &bytes)
{
    return QList<int>(bytes.begin(), bytes.end());
}

} // namespace

int runPlay(std::span<const std::string_view> args, std::ostream &)
{
    const PlayOptions options = parseOptions(args);
    const MidiLog log = readLogFile(options.log);
    std::vector<TimedEvent> timeline = logTimeline(log);
    const auto skipped = std::erase_if(timeline, [](const TimedEvent &timed) {
        return !isWholeMessage(timed.logged->event.raw);
    });
    if (skipped > 0)
        std::cerr << "tonoscope-cli play: skipping " << skipped << " incomplete or unknown messages\n";

    EngineSession session;
    EngineClient &client = session.client();
    const PortId port{options.port};
    session.await(client.connectOutput(port));

    SoundingNotes sounding;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    bool stopped = timeline.empty();
    while (!stopped) {
        for (const TimedEvent &timed : timeline) {
            const auto offset = std::chrono::duration<double, std::milli>(timed.offsetMs / options.speed);
            if (!waitUntil(session, start + std::chrono::duration_cast<Clock::duration>(offset))) {
                stopped = true;
                break;
            }
            const std::vector<std::uint8_t> &bytes = timed.logged->event.raw;
            session.await(client.send(values(bytes), port));
            sounding.observe(bytes);
        }
        if (!options.loop)
            break;
        // The next round starts where this one ended, so rounds do not drift
        // apart; a log whose events all share one time still gets a breath
        // between rounds instead of flooding the port.
        const double roundMs = std::max(timeline.back().offsetMs / options.speed, 1.0);
        start += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(roundMs));
    }
    if (session.interrupted()) {
        for (const QList<int> &noteOff : sounding.noteOffs())
            session.await(client.send(noteOff, port));
    }
    // The backend hands the last bytes to the MIDI system on its next cycle;
    // leaving at once could close the port before that.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return exitSuccess;
}
