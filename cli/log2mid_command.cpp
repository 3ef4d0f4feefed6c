// tonoscope-cli log2mid: a saved log as a Standard MIDI File for a DAW or
// any other tool that reads MIDI files.
#include "command.h"
#include "engine_session.h"
#include "log_file.h"
#include "standard_midi_file.h"

#include "core/files/atomic_file.h"

#include <QFile>

#include <cmath>
#include <iostream>
#include <string>

namespace {

struct LogToMidiOptions {
    std::string log;
    std::string midi;
    int ticksPerQuarter = 480;
    double tempoBpm = 120;
};

LogToMidiOptions parseOptions(std::span<const std::string_view> args)
{
    LogToMidiOptions options;
    std::vector<std::string_view> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Both options go through parsePositiveNumber, so each value is already above 0 here.
        if (arg == "--ppq" || arg == "--tempo") {
            if (i + 1 >= args.size())
                throw UsageError(std::string(arg) + " needs a value");
            const double value = parsePositiveNumber(arg, args[++i]);
            if (arg == "--ppq") {
                // --ppq must also be whole and no larger than maxTicksPerQuarter. For example,
                // "480.5" fails the floor test.
                if (value != std::floor(value) || value > maxTicksPerQuarter)
                    throw UsageError("--ppq needs a whole number from 1 to " + std::to_string(maxTicksPerQuarter));
                options.ticksPerQuarter = static_cast<int>(value);
            } else {
                if (value < minTempoBpm || value > maxTempoBpm)
                    throw UsageError("--tempo needs a number of beats per minute from 3.6 to 60000000");
                options.tempoBpm = value;
            }
        } else if (arg.starts_with("-")) {
            throw UsageError("unknown option " + std::string(arg));
        } else {
            operands.push_back(arg);
        }
    }
    // Options may come before, between or after the operands. Exactly two operands must remain,
    // with the log first and the MIDI file second.
    if (operands.size() != 2)
        throw UsageError("log2mid needs a log file and a MIDI file to write");
    options.log = operands[0];
    options.midi = operands[1];
    return options;
}

} // namespace

int runLogToMidi(std::span<const std::string_view> args, std::ostream &)
{
    const LogToMidiOptions options = parseOptions(args);
    // The whole log is held in memory because the timeline points into its events. It stays alive
    // until standardMidiFile has finished with them.
    const MidiLog log = readLogFile(options.log);
    const StandardMidiFile midi = standardMidiFile(logTimeline(log), options.ticksPerQuarter, options.tempoBpm);
    // Written whole or not at all: a failed conversion never leaves half a file.
    writeFileAtomically(QFile::decodeName(QByteArray(options.midi.data(), qsizetype(options.midi.size()))),
                        QByteArray::fromStdString(midi.bytes));
    // The counts are printed only after the file has been written. A failed write throws before
    // this point, so it prints no counts.
    if (midi.leftOutSystem > 0)
        std::cerr << "tonoscope-cli log2mid: left out " << midi.leftOutSystem
                  << " realtime and system common messages (a MIDI file cannot hold them)\n";
    if (midi.leftOutBroken > 0)
        std::cerr << "tonoscope-cli log2mid: left out " << midi.leftOutBroken << " incomplete or unknown messages\n";
    return exitSuccess;
}
