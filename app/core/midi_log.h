#pragma once
// Captured MIDI traffic as files: the .midilog log (a JSON document the monitor
// opens again) and the CSV table for spreadsheets, which is written only.
// Writer and reader stay in step: every log written reads back to the same
// events, times (to the microsecond) and version text.
#include "log_date_time.h"
#include "midi_records.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A text that is not a log this version can read. The message says why:
// "not a Tonoscope log", "log version 2 is newer than supported (1)", or which
// member of which event has the wrong type.
class MidiLogFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct LoggedEvent {
    RecordedEvent event;
    std::optional<LogDateTime> time; // arrival time, when known
};

struct MidiLog {
    static constexpr int formatVersion = 1;

    QList<LoggedEvent> events; // the monitor's buffer order: newest first
    LogDateTime savedAt;
    QString appVersion;

    nlohmann::ordered_json toJson() const;
    // The file text: one-space indent, one member or element per line, every
    // line ended by a line feed.
    std::string toJsonString() const;
    // The same text in pieces, for writers that stream events to disk rather
    // than hold them: jsonHead, then for each event in file order (newest
    // first) jsonEventSeparator and appendJsonEvent, then jsonTail. Joined they
    // are exactly what toJsonString writes.
    static std::string jsonHead(const LogDateTime &savedAt, const QString &appVersion);
    static std::string_view jsonEventSeparator(bool first) { return first ? "\n  " : ",\n  "; }
    static void appendJsonEvent(std::string &out, const LoggedEvent &event);
    static std::string_view jsonTail(bool anyEvents) { return anyEvents ? "\n ]\n}\n" : "]\n}\n"; }
    // Header line, then one line per event, oldest first; CR LF after every line.
    std::string toCsv() const;

    // Reads a whole log or throws MidiLogFormatError; never gives a partial log.
    // Members of unknown keys are ignored; memory stays bounded by the events
    // read, however deep or large the rest of the text is.
    static MidiLog fromJsonString(std::string_view text);
};
