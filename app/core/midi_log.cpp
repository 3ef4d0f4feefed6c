/*
 * Writes a MidiLog as a .midilog JSON document and as CSV. Each event becomes an ordered_json
 * object with its members in a fixed order, and optional members are left out when they have no
 * value. toJson builds the whole tree, while toJsonString joins jsonHead, separators,
 * appendJsonEvent and jsonTail, so streamed and one-shot text agree. CSV rows are built by hand,
 * in reverse of the buffer order.
 */
#include "midi_log.h"

#include "json_text.h"

#include <charconv>

using nlohmann::ordered_json;

namespace {

ordered_json eventJson(const LoggedEvent &logged)
{
    const RecordedEvent &event = logged.event;
    ordered_json map = ordered_json::object();
    map["seq"] = event.seq;
    // An event with no known time gets no time member at all, rather than a null.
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
    // Reserving first keeps a long raw list to one allocation.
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
    // 24 characters are enough for any 64-bit integer written in decimal with its sign.
    char digits[24];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

void appendOptional(std::string &out, const std::optional<int> &value, int offset = 0)
{
    // Widening to 64 bits lets the offset be added without int overflow. Channels are written
    // one-based, so a stored 0 appears as 1.
    if (value)
        appendNumber(out, std::int64_t(*value) + offset);
}

// Only the free-text fields can hold a quote, comma or line break.
void appendCsvText(std::string &out, const QString &text)
{
    const std::string utf8 = text.toStdString();
    // Text with no quote, comma, CR or LF goes out bare. Otherwise it is wrapped in quotes with
    // inner quotes doubled, so a"b becomes "a""b".
    if (utf8.find_first_of("\",\r\n") == std::string::npos) {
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
    // Lowercase digit pairs separated by single spaces: bytes 90 3C 7F give "90 3c 7f".
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += digits[raw[i] >> 4];
        out += digits[raw[i] & 0x0F];
    }
}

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
    // Trimming two characters depends on that exact ending. The events array is then opened by
    // hand, so that jsonTail can close it.
    out.resize(out.size() - 2); // the closing "\n}"
    out += ",\n \"events\": [";
    return out;
}

void MidiLog::appendJsonEvent(std::string &out, const LoggedEvent &event)
{
    // Events sit two levels deep: in the top object's "events" array.
    appendJsonText(out, eventJson(event), 1, 2);
}

std::string MidiLog::toJsonString() const
{
    std::string out = jsonHead(savedAt, appVersion);
    bool first = true;
    for (const LoggedEvent &event : events) {
        // Only the first event gets no leading comma.
        out += jsonEventSeparator(first);
        first = false;
        appendJsonEvent(out, event);
    }
    // With no events the array closes right after its bracket, as "events": [].
    out += jsonTail(!events.isEmpty());
    return out;
}

std::string MidiLog::toCsv() const
{
    std::string out = "seq,time,kind,channel,note,velocity,source,destination,hex\r\n";
    // Reverse iteration turns the newest-first buffer into oldest-first rows.
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        const RecordedEvent &event = it->event;
        appendNumber(out, event.seq);
        out += ',';
        if (it->time)
            out += it->time->toIsoString();
        out += ',';
        appendCsvText(out, event.kind);
        out += ',';
        appendOptional(out, event.channel, 1);
        out += ',';
        appendOptional(out, event.note);
        out += ',';
        appendOptional(out, event.velocity);
        out += ',';
        appendCsvText(out, event.source);
        out += ',';
        appendCsvText(out, event.destination);
        out += ',';
        appendCsvHex(out, event.raw);
        out += "\r\n";
    }
    return out;
}
