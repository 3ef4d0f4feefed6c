#include "core/logfile/midi_log.h"

#include "core/files/json_text.h"
#include "core/midi/message_meaning.h"

#include <algorithm>
#include <array>
#include <charconv>

using nlohmann::ordered_json;

namespace {

ordered_json eventJson(const LoggedEvent &logged)
{
    const RecordedEvent &event = logged.event;
    ordered_json map = ordered_json::object();
    map["seq"] = event.seq;
    if (logged.time)
        map["time"] = logged.time->toIsoString();
    map["kind"] = event.kind.toStdString();
    if (event.channel)
        map["channel"] = *event.channel;
    if (event.note)
        map["note"] = *event.note;
    if (event.velocity)
        map["velocity"] = *event.velocity;
    map["deltaMs"] = event.deltaMs;
    ordered_json raw = ordered_json::array();
    raw.get_ref<ordered_json::array_t &>().reserve(event.raw.size());
    for (const std::uint8_t byte : event.raw)
        raw.push_back(byte);
    map["raw"] = std::move(raw);
    map["source"] = event.source.toStdString();
    map["destination"] = event.destination.toStdString();
    return map;
}

ordered_json headJson(const LogDateTime &savedAt, const QString &appVersion)
{
    ordered_json map = ordered_json::object();
    map["format"] = "tonoscope-log";
    map["version"] = MidiLog::formatVersion;
    map["app"] = "Tonoscope";
    map["appVersion"] = appVersion.toStdString();
    map["savedAt"] = savedAt.toIsoString();
    return map;
}

template <typename Integer>
void appendNumber(std::string &out, Integer value)
{
    char digits[24];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

void appendOptional(std::string &out, const std::optional<int> &value, int offset = 0)
{
    if (value)
        appendNumber(out, std::int64_t(*value) + offset);
}

// Only the free-text fields can hold a quote, comma or line break.
void appendCsvText(std::string &out, std::string_view utf8)
{
    if (utf8.find_first_of("\",\r\n") == std::string_view::npos) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendCsvHex(std::string &out, const std::vector<std::uint8_t> &raw)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += digits[raw[i] >> 4];
        out += digits[raw[i] & 0x0F];
    }
}

void appendJsonEventWith(std::string &out, const LoggedEvent &logged, LogTextCache &texts)
{
    // The layout of the encoder for an object two levels deep (in the top
    // object's "events" array), written directly.
    const RecordedEvent &event = logged.event;
    out += "{\n   \"seq\": ";
    appendNumber(out, event.seq);
    if (logged.time) {
        out += ",\n   \"time\": \"";
        logged.time->appendIsoString(out);
        out += '"';
    }
    out += ",\n   \"kind\": ";
    out += texts.get(event.kind);
    const auto optional = [&out](std::string_view key, const std::optional<int> &value) {
        if (value) {
            out += key;
            appendNumber(out, *value);
        }
    };
    optional(",\n   \"channel\": ", event.channel);
    optional(",\n   \"note\": ", event.note);
    optional(",\n   \"velocity\": ", event.velocity);
    out += ",\n   \"deltaMs\": ";
    appendJsonDouble(out, event.deltaMs);
    if (event.raw.empty()) {
        out += ",\n   \"raw\": []";
    } else {
        out += ",\n   \"raw\": [";
        for (std::size_t i = 0; i < event.raw.size(); ++i) {
            out += i == 0 ? "\n    " : ",\n    ";
            appendNumber(out, unsigned(event.raw[i]));
        }
        out += "\n   ]";
    }
    out += ",\n   \"source\": ";
    out += texts.get(event.source);
    out += ",\n   \"destination\": ";
    out += texts.get(event.destination);
    out += "\n  }";
}

} // namespace

const std::string &LogTextCache::get(const QString &text)
{
    for (std::size_t i = 0; i < _used; ++i)
        if (_entries[i].text.constData() == text.constData() && _entries[i].text.size() == text.size())
            return _entries[i].formatted;
    Entry &entry = _entries[_next];
    _next = (_next + 1) % _entries.size();
    _used = std::max(_used, _next == 0 ? _entries.size() : _next);
    entry.text = text;
    entry.formatted.clear();
    _format(entry.formatted, text.toStdString());
    return entry.formatted;
}

MidiLogCsvLines::MidiLogCsvLines() : _texts(appendCsvText) {}

void MidiLogCsvLines::append(std::string &out, const LoggedEvent &logged)
{
    LogTextCache &texts = _texts;
    const RecordedEvent &event = logged.event;
    appendNumber(out, event.seq);
    out += ',';
    if (logged.time)
        logged.time->appendIsoString(out);
    out += ',';
    out += texts.get(event.kind);
    out += ',';
    appendOptional(out, event.channel, 1);
    out += ',';
    appendOptional(out, event.note);
    out += ',';
    appendOptional(out, event.velocity);
    out += ',';
    out += texts.get(event.source);
    out += ',';
    out += texts.get(event.destination);
    out += ',';
    appendCsvHex(out, event.raw);
    out += ',';
    const std::int64_t timeUs = logged.time ? logged.time->sinceEpoch().count() : 0;
    const StreamReading reading = _decoder.read(event.source, event.raw, timeUs);
    if (mayHaveMeaning(event.raw, reading))
        appendCsvText(out, messageMeaning(event.raw, reading, MeaningWords::english()).toStdString());
    out += "\r\n";
}

namespace {
// Hands text on in pieces of about this size.
constexpr std::size_t pieceSize = 1 << 20;
} // namespace

ordered_json MidiLog::toJson() const
{
    ordered_json events = ordered_json::array();
    events.get_ref<ordered_json::array_t &>().reserve(static_cast<std::size_t>(this->events.size()));
    for (const LoggedEvent &event : this->events)
        events.push_back(eventJson(event));
    ordered_json map = headJson(savedAt, appVersion);
    map["events"] = std::move(events);
    return map;
}

std::string MidiLog::jsonHead(const LogDateTime &savedAt, const QString &appVersion)
{
    // The head members as the encoder lays out any object, left open after them
    // for the events array.
    std::string out = encodeJsonText(headJson(savedAt, appVersion), 1);
    out.resize(out.size() - 2); // the closing "\n}"
    out += ",\n \"events\": [";
    return out;
}

void MidiLog::appendJsonEvent(std::string &out, const LoggedEvent &event)
{
    LogTextCache texts(appendJsonString);
    appendJsonEventWith(out, event, texts);
}

void MidiLog::writeJson(const PutText &put, const Progress &progress) const
{
    std::string out = jsonHead(savedAt, appVersion);
    out.reserve(pieceSize + pieceSize / 4);
    LogTextCache texts(appendJsonString);
    bool first = true;
    qsizetype written = 0;
    for (const LoggedEvent &event : events) {
        out += jsonEventSeparator(first);
        first = false;
        appendJsonEventWith(out, event, texts);
        ++written;
        if (out.size() >= pieceSize) {
            put(out);
            out.clear();
            if (progress)
                progress(written);
        }
    }
    out += jsonTail(!events.isEmpty());
    put(out);
}

std::string MidiLog::toJsonString() const
{
    std::string text;
    writeJson([&text](std::string_view piece) { text += piece; });
    return text;
}

void MidiLog::writeCsv(const PutText &put, const Progress &progress) const
{
    std::string out(csvHeader());
    out.reserve(pieceSize + pieceSize / 4);
    MidiLogCsvLines lines;
    qsizetype written = 0;
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        lines.append(out, *it);
        ++written;
        if (out.size() >= pieceSize) {
            put(out);
            out.clear();
            if (progress)
                progress(written);
        }
    }
    put(out);
}

std::string MidiLog::toCsv() const
{
    std::string text;
    writeCsv([&text](std::string_view piece) { text += piece; });
    return text;
}
