#pragma once
// core/logfile — .midilog files: reader, writer, CSV export and their date-times.
//
// Captured MIDI traffic as files: the .midilog log (a JSON document the monitor
// opens again) and the CSV table for spreadsheets, which is written only.
// Writer and reader stay in step: every log written reads back to the same
// events, times (to the microsecond) and version text.
#include "core/diagnostics/traced_error.h"
#include "core/logfile/log_date_time.h"
#include "core/midi/midi_records.h"
#include "core/midi/stream_decoder.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class JsonInput;

// A text that is not a log this version can read. The message says why:
// "not a Tonoscope log", "log version 2 is newer than supported (1)", or which
// member of which event has the wrong type.
class MidiLogFormatError : public std::runtime_error, public TracedError
{
public:
    using std::runtime_error::runtime_error;
};

struct LoggedEvent {
    RecordedEvent event;
    std::optional<LogDateTime> time; // arrival time, when known
};

// What a log holds besides its events.
struct MidiLogHeader {
    LogDateTime savedAt;
    QString appVersion;
};

// Takes the events of a log as they are read, in file order (newest first).
class MidiLogEventSink
{
public:
    virtual ~MidiLogEventSink() = default;
    // Drops the events taken so far: a later "events" member replaces them, or
    // the read is bound to fail.
    virtual void clear() = 0;
    virtual void add(LoggedEvent &&event) = 0;
    // A hint, renewed as reading goes on: about `count` events in all.
    virtual void expect(std::size_t count) { (void)count; }
};

// The text a file holds for each of a few recent QStrings (escaped for JSON,
// quoted for CSV): events share their kind and port names, so the same QString
// comes back again and is converted once.
class LogTextCache
{
public:
    using Format = void (*)(std::string &out, std::string_view utf8);
    explicit LogTextCache(Format format) : _format(format) {}
    const std::string &get(const QString &text);
    Format format() const { return _format; }

private:
    struct Entry {
        QString text; // held, so its characters stay alive and unchanged
        std::string formatted;
    };
    Format _format;
    std::array<Entry, 8> _entries;
    std::size_t _next = 0;
    std::size_t _used = 0;
};

// CSV lines one event at a time, as MidiLog::writeCsv writes them. Events
// come oldest first, so the last column can say what each message meant in
// the light of the ones before it (message_meaning, in English).
class MidiLogCsvLines
{
public:
    MidiLogCsvLines();
    void append(std::string &out, const LoggedEvent &event);
    // Drops the texts remembered so far; the stream read so far stays.
    void forgetTexts() { _texts = LogTextCache(_texts.format()); }

private:
    LogTextCache _texts;
    MidiStreamDecoder _decoder;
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
    // The same texts handed to `put` in pieces of about a megabyte, so a large
    // log goes to disk without its whole text ever being in memory.
    // `progress`, when given, hears after each piece how many events went out.
    using PutText = std::function<void(std::string_view)>;
    using Progress = std::function<void(qsizetype eventsWritten)>;
    void writeJson(const PutText &put, const Progress &progress = {}) const;
    void writeCsv(const PutText &put, const Progress &progress = {}) const;
    // The CSV text in pieces: csvHeader, then one line per event, oldest first
    // (MidiLogCsvLines).
    static std::string_view csvHeader()
    {
        return "seq,time,kind,channel,note,velocity,source,destination,hex,meaning\r\n";
    }

    // Reads a whole log or throws MidiLogFormatError; never gives a partial log.
    // Members of unknown keys are ignored; memory stays bounded by the events
    // read, however deep or large the rest of the text is.
    static MidiLog fromJsonString(std::string_view text);
    // The same over text that `read` supplies piece by piece (into, capacity)
    // → bytes filled, 0 at the end: a file is never held whole. `expectedSize`
    // is the text's length when known (a file's size), else 0.
    static MidiLog fromJsonStream(const std::function<std::size_t(char *, std::size_t)> &read,
                                  std::size_t expectedSize = 0);
    // The same rules, handing each event to `events` as soon as it is read.
    // Events handed over before a failure are not a log: the caller drops them.
    static MidiLogHeader readJson(JsonInput &input, MidiLogEventSink &events);
};
