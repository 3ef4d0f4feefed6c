#pragma once
// Reading a .midilog named on the command line, piece by piece: the file's
// text is never held whole, only the events read from it.
#include "core/logfile/midi_log.h"

#include <string>

// The whole log, or std::runtime_error: "cannot read PATH: <system reason>" when
// the file cannot be read, "PATH: <reader's message>" when it is not a log this
// version reads.
MidiLog readLogFile(const std::string &path);
// The same, handing each event to `events` as it is read, in file order.
MidiLogHeader readLogFile(const std::string &path, MidiLogEventSink &events);
