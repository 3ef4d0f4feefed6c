// Reading a .midilog. The text is walked once as a stream of JSON values and
// only what a log holds is kept: a hostile file (huge, deeply nested, a byte
// list of millions of elements) costs no more memory than the events it
// carries. Every rule is checked after the whole text has proved to be JSON,
// in a fixed order, so the error a file gets does not depend on member order.
#include "core/logfile/midi_log.h"

#include "core/logfile/json_stream_parser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include <sys/mman.h>

namespace {

enum class Slot {
    ignore, document, format, version, appVersion, savedAt, events,
    eventElement, seq, time, kind, channel, note, velocity, deltaMs, raw, source, destination,
    rawElement,
};

enum class Container { document, events, event, raw };

// The members of an event, in the order their rules are checked.
constexpr Slot firstMemberSlot = Slot::seq;
constexpr std::size_t memberSlotCount = std::size_t(Slot::destination) - std::size_t(Slot::seq) + 1;

bool isMemberSlot(Slot slot)
{
    return slot >= Slot::seq && slot <= Slot::destination;
}

// A JSON number as an integer: fractions cut off toward zero, values beyond
// the range saturate.
std::int64_t truncated(double value)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

int narrowed(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Events of one log mostly repeat the same few kinds and port names: equal
// texts share one QString instead of one allocation per event. A handful of
// recent texts are remembered, as a log interleaves a few ports.
class SharedTexts
{
public:
    QString get(std::string_view utf8)
    {
        for (Entry &entry : _entries)
            if (entry.utf8.size() == utf8.size() && entry.utf8 == utf8)
                return entry.text;
        Entry &entry = _entries[_next];
        _next = (_next + 1) % _entries.size();
        entry.utf8.assign(utf8);
        entry.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        return entry.text;
    }

private:
    struct Entry {
        std::string utf8;
        QString text;
    };
    std::array<Entry, 8> _entries;
    std::size_t _next = 0;
};

class LogReader
{
public:
    LogReader(JsonInput &input, MidiLogEventSink &sink) : _input(input), _sink(sink) {}

    MidiLogHeader result(JsonParseResult parsed);

    // The JsonStreamParser handler.
    void null() { scalar(Value::null); }
    void boolean(bool) { scalar(Value::boolean); }
    void integer(std::int64_t value) { number(value, double(value), static_cast<std::uint8_t>(value)); }
    void unsignedInteger(std::uint64_t value)
    {
        number(std::int64_t(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max())),
               double(value), static_cast<std::uint8_t>(value));
    }
    void real(double value) { number(truncated(value), value); }
    void string(std::string_view value);
    void startObject() { open(Value::object); }
    void startArray() { open(Value::array); }
    void endObject() { close(); }
    void endArray() { close(); }
    void key(std::string_view name);
    std::size_t keepKeyText() const { return _skipped > 0 ? 0 : longestKey; }
    std::size_t keepValueText() const;

private:
    // Longer names are none of ours; a cut name still differs from all of them.
    static constexpr std::size_t longestKey = 16;
    static constexpr std::size_t wholeText = std::numeric_limits<std::size_t>::max() / 2;

    enum class Value { null, boolean, number, string, object, array, other };

    static const char *describe(Value value);
    Slot nextSlot();
    void scalar(Value value);
    void number(std::int64_t integer, double real, std::optional<std::uint8_t> lowByte = std::nullopt);
    void open(Value value);
    void close();
    void wrongType(Slot slot, Value found);
    void setMissing(Slot slot);
    void finishEvent();
    void estimateEvents();

    JsonInput &_input;
    MidiLogEventSink &_sink;
    std::size_t _added = 0;          // events handed to the sink since it was last cleared
    std::size_t _nextEstimate = 256; // when to tell it again how many to expect
    std::vector<Container> _open;
    std::size_t _skipped = 0; // depth inside a value that is being ignored
    Slot _memberSlot = Slot::ignore;

    bool _isLog = false;
    std::int64_t _version = 0;
    std::string _versionError, _appVersionError, _savedAtError, _eventError;
    bool _hasEvents = false;
    MidiLogHeader _header;
    std::size_t _eventIndex = 0;
    LoggedEvent _event;
    std::vector<std::uint8_t> _rawBytes; // the bytes of the "raw" array being read
    // The rule each member of the current event breaks; a repeated member
    // replaces the earlier value, so only its last occurrence counts.
    std::array<std::string, memberSlotCount> _memberErrors;
    SharedTexts _kinds, _sources, _destinations;
};

const char *LogReader::describe(Value value)
{
    switch (value) {
    case Value::boolean: return "a boolean";
    case Value::number: return "a number";
    case Value::string: return "a string";
    case Value::object: return "an object";
    case Value::array: return "an array";
    default: return "another value";
    }
}

Slot LogReader::nextSlot()
{
    if (_open.empty())
        return Slot::document;
    switch (_open.back()) {
    case Container::events: ++_eventIndex; return Slot::eventElement;
    case Container::raw: return Slot::rawElement;
    default: {
        const Slot slot = std::exchange(_memberSlot, Slot::ignore);
        if (isMemberSlot(slot))
            _memberErrors[std::size_t(slot) - std::size_t(firstMemberSlot)].clear();
        return slot;
    }
    }
}

void LogReader::wrongType(Slot slot, Value found)
{
    static const std::pair<Slot, const char *> expected[] = {
        {Slot::version, "\"version\" must be a number"},
        {Slot::appVersion, "\"appVersion\" must be a string"},
        {Slot::savedAt, "\"savedAt\" must be a string"},
        {Slot::seq, "seq must be a number"},
        {Slot::time, "time must be a string"},
        {Slot::kind, "kind must be a string"},
        {Slot::channel, "channel must be a number"},
        {Slot::note, "note must be a number"},
        {Slot::velocity, "velocity must be a number"},
        {Slot::deltaMs, "deltaMs must be a number"},
        {Slot::raw, "raw must be an array of numbers"},
        {Slot::source, "source must be a string"},
        {Slot::destination, "destination must be a string"},
    };
    const char *rule = "";
    for (const auto &[candidate, text] : expected)
        if (candidate == slot)
            rule = text;
    const std::string message = std::string(rule) + ", not " + describe(found);
    switch (slot) {
    case Slot::version: _versionError = "unreadable log: " + message; break;
    case Slot::appVersion: _appVersionError = "unreadable log: " + message; break;
    case Slot::savedAt: _savedAtError = "unreadable log: " + message; break;
    default:
        if (isMemberSlot(slot))
            _memberErrors[std::size_t(slot) - std::size_t(firstMemberSlot)] = message;
    }
}

void LogReader::scalar(Value value)
{
    if (_skipped > 0)
        return;
    const Slot slot = nextSlot();
    switch (slot) {
    case Slot::format: _isLog = false; break;
    case Slot::events: _hasEvents = false; break;
    case Slot::ignore:
    case Slot::document:
    case Slot::eventElement:
    case Slot::rawElement: break;
    default:
        if (value == Value::null)
            setMissing(slot);
        else
            wrongType(slot, value);
    }
}

void LogReader::number(std::int64_t integer, double real, std::optional<std::uint8_t> lowByte)
{
    if (_skipped > 0)
        return;
    const Slot slot = nextSlot();
    switch (slot) {
    case Slot::version:
        _version = integer;
        _versionError.clear();
        break;
    case Slot::seq: _event.event.seq = integer; break;
    case Slot::channel:
        // No filter could show an event of another channel, and a count that
        // includes it would not match the rows.
        if (integer < 0 || integer > 15)
            _memberErrors[std::size_t(slot) - std::size_t(firstMemberSlot)] =
                "channel must be 0 to 15, not " + std::to_string(integer);
        else
            _event.event.channel = int(integer);
        break;
    case Slot::note: _event.event.note = narrowed(integer); break;
    case Slot::velocity: _event.event.velocity = narrowed(integer); break;
    case Slot::deltaMs: _event.event.deltaMs = real; break;
    case Slot::rawElement:
        if (lowByte) {
            _rawBytes.push_back(*lowByte);
        } else if (std::isfinite(real)) {
            // The low 8 bits of the whole number, also where it exceeds 64 bits.
            double byte = std::fmod(std::trunc(real), 256.0);
            _rawBytes.push_back(static_cast<std::uint8_t>(byte < 0 ? byte + 256 : byte));
        }
        break;
    case Slot::format: _isLog = false; break;
    case Slot::events: _hasEvents = false; break;
    case Slot::ignore:
    case Slot::document:
    case Slot::eventElement: break;
    default: wrongType(slot, Value::number);
    }
}

void LogReader::string(std::string_view value)
{
    if (_skipped > 0)
        return;
    const Slot slot = nextSlot();
    switch (slot) {
    case Slot::format: _isLog = value == "tonoscope-log"; break;
    case Slot::appVersion:
        _header.appVersion = QString::fromUtf8(value.data(), qsizetype(value.size()));
        _appVersionError.clear();
        break;
    case Slot::savedAt:
        _header.savedAt = LogDateTime::parse(value).value_or(LogDateTime());
        _savedAtError.clear();
        break;
    case Slot::time: _event.time = LogDateTime::parse(value); break;
    case Slot::kind: _event.event.kind = _kinds.get(value); break;
    case Slot::source: _event.event.source = _sources.get(value); break;
    case Slot::destination: _event.event.destination = _destinations.get(value); break;
    case Slot::events: _hasEvents = false; break;
    case Slot::ignore:
    case Slot::document:
    case Slot::eventElement:
    case Slot::rawElement: break;
    default: wrongType(slot, Value::string);
    }
}

void LogReader::open(Value value)
{
    if (_skipped > 0) {
        ++_skipped;
        return;
    }
    const Slot slot = nextSlot();
    if (value == Value::object && slot == Slot::document) {
        _open.push_back(Container::document);
    } else if (value == Value::array && slot == Slot::events) {
        // A repeated "events" member replaces the earlier one, as with any key.
        _hasEvents = true;
        _sink.clear();
        _added = 0;
        _eventError.clear();
        _eventIndex = 0;
        _open.push_back(Container::events);
    } else if (value == Value::object && slot == Slot::eventElement) {
        _event = LoggedEvent{};
        _event.event.kind = QStringLiteral("unknown");
        _open.push_back(Container::event);
    } else if (value == Value::array && slot == Slot::raw) {
        _rawBytes.clear();
        _open.push_back(Container::raw);
    } else {
        if (slot == Slot::format)
            _isLog = false;
        else if (slot == Slot::events)
            _hasEvents = false;
        else if (slot != Slot::ignore && slot != Slot::document && slot != Slot::eventElement &&
                 slot != Slot::rawElement)
            wrongType(slot, value);
        _skipped = 1;
    }
}

void LogReader::close()
{
    if (_skipped > 0) {
        --_skipped;
        return;
    }
    if (_open.back() == Container::event)
        finishEvent();
    else if (_open.back() == Container::raw) // one allocation of the exact size per event
        _event.event.raw.assign(_rawBytes.begin(), _rawBytes.end());
    _open.pop_back();
}

// null counts as a missing member.
void LogReader::setMissing(Slot slot)
{
    RecordedEvent &event = _event.event;
    switch (slot) {
    case Slot::version:
        _version = 0;
        _versionError.clear();
        break;
    case Slot::appVersion:
        _header.appVersion.clear();
        _appVersionError.clear();
        break;
    case Slot::savedAt:
        _header.savedAt = {};
        _savedAtError.clear();
        break;
    case Slot::seq: event.seq = 0; break;
    case Slot::time: _event.time.reset(); break;
    case Slot::kind: event.kind = QStringLiteral("unknown"); break;
    case Slot::channel: event.channel.reset(); break;
    case Slot::note: event.note.reset(); break;
    case Slot::velocity: event.velocity.reset(); break;
    case Slot::deltaMs: event.deltaMs = 0; break;
    case Slot::raw: event.raw.clear(); break;
    case Slot::source: event.source.clear(); break;
    case Slot::destination: event.destination.clear(); break;
    default: break;
    }
}

void LogReader::finishEvent()
{
    for (std::string &error : _memberErrors) {
        if (!error.empty() && _eventError.empty()) {
            _eventError = "unreadable log: events[" + std::to_string(_eventIndex - 1) + "]." + error;
            _sink.clear(); // the read fails; keep no memory for the rest
            _added = 0;
        }
        error.clear();
    }
    if (_eventError.empty()) {
        _sink.add(std::move(_event));
        if (++_added == _nextEstimate)
            estimateEvents();
    }
    _event = LoggedEvent{};
}

// The events so far, scaled by the share of the text they came from: logs
// repeat events of much the same size, so the sink can size its list once
// instead of regrowing it.
void LogReader::estimateEvents()
{
    const std::size_t total = _input.expectedSize();
    const std::size_t consumed = _input.consumed();
    if (total == 0 || consumed == 0 || consumed >= total)
        return;
    const double estimate = double(_added) * double(total) / double(consumed) * 1.05 + 64;
    _nextEstimate = std::max(_added + _added / 4, std::size_t(estimate));
    _sink.expect(_nextEstimate);
}

void LogReader::key(std::string_view name)
{
    if (_skipped > 0)
        return;
    _memberSlot = Slot::ignore;
    // Names are told apart by their length and first letter before a compare.
    const auto match = [&](std::string_view candidate, Slot slot) {
        if (name == candidate)
            _memberSlot = slot;
    };
    if (_open.back() == Container::document) {
        switch (name.size()) {
        case 6: name[0] == 'f' ? match("format", Slot::format) : match("events", Slot::events); break;
        case 7: name[0] == 'v' ? match("version", Slot::version) : match("savedAt", Slot::savedAt); break;
        case 10: match("appVersion", Slot::appVersion); break;
        default: break;
        }
        return;
    }
    switch (name.size()) {
    case 3: name[0] == 's' ? match("seq", Slot::seq) : match("raw", Slot::raw); break;
    case 4:
        switch (name[0]) {
        case 't': match("time", Slot::time); break;
        case 'k': match("kind", Slot::kind); break;
        default: match("note", Slot::note); break;
        }
        break;
    case 6: match("source", Slot::source); break;
    case 7: name[0] == 'c' ? match("channel", Slot::channel) : match("deltaMs", Slot::deltaMs); break;
    case 8: match("velocity", Slot::velocity); break;
    case 11: match("destination", Slot::destination); break;
    default: break;
    }
}

std::size_t LogReader::keepValueText() const
{
    if (_skipped > 0 || _open.empty() || _open.back() == Container::events || _open.back() == Container::raw)
        return 0;
    switch (_memberSlot) {
    case Slot::format: return std::string_view("tonoscope-log").size();
    case Slot::appVersion:
    case Slot::savedAt:
    case Slot::time:
    case Slot::kind:
    case Slot::source:
    case Slot::destination: return wholeText;
    default: return 0;
    }
}

MidiLogHeader LogReader::result(JsonParseResult parsed)
{
    if (parsed == JsonParseResult::numberOutOfRange)
        throw MidiLogFormatError("not a Tonoscope log (number out of range)");
    if (parsed != JsonParseResult::ok)
        throw MidiLogFormatError("not a Tonoscope log (invalid JSON)");
    if (!_isLog)
        throw MidiLogFormatError("not a Tonoscope log");
    if (!_versionError.empty())
        throw MidiLogFormatError(_versionError);
    if (_version > MidiLog::formatVersion)
        throw MidiLogFormatError("log version " + std::to_string(_version) + " is newer than supported (" +
                                 std::to_string(MidiLog::formatVersion) + ")");
    if (!_hasEvents)
        throw MidiLogFormatError("log has no events");
    for (const std::string *error : {&_appVersionError, &_savedAtError, &_eventError})
        if (!error->empty())
            throw MidiLogFormatError(*error);
    return std::move(_header);
}

// The events as a list, sized by the reader's estimate: a list that regrows
// holds its old and new copies at once.
class EventList : public MidiLogEventSink
{
public:
    void clear() override
    {
        events = {};
        _mapped = 0;
    }
    void add(LoggedEvent &&event) override
    {
        events.append(std::move(event));
        if (events.size() == _mapped)
            mapAhead();
    }
    void expect(std::size_t count) override
    {
        if (count <= std::size_t(events.capacity()))
            return;
        events.reserve(qsizetype(count));
        _mapped = events.size();
        mapAhead();
    }

    QList<LoggedEvent> events;

private:
    // The list is filled from end to end: mapping the next stretch of its pages
    // in one call spares the kernel a fault for each page. Only a stretch at a
    // time, so an estimate that was too high costs address space, not memory.
    void mapAhead()
    {
        if (_mapped >= events.capacity())
            return;
        const qsizetype until = std::min(events.capacity(), _mapped + stretch);
#ifdef MADV_POPULATE_WRITE
        constexpr std::uintptr_t page = 4096;
        const auto start = (reinterpret_cast<std::uintptr_t>(events.constData() + _mapped) + page - 1) & ~(page - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(events.constData() + until) & ~(page - 1);
        if (end > start)
            ::madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#endif
        _mapped = until;
    }

    static constexpr qsizetype stretch = 1 << 14; // events: a few megabytes
    qsizetype _mapped = 0; // events up to here have their pages mapped
};

MidiLog completeLog(MidiLogHeader header, EventList &list)
{
    MidiLog log;
    log.events = std::move(list.events);
    log.savedAt = header.savedAt;
    log.appVersion = std::move(header.appVersion);
    return log;
}

} // namespace

MidiLogHeader MidiLog::readJson(JsonInput &input, MidiLogEventSink &events)
{
    LogReader reader(input, events);
    JsonStreamParser<LogReader> parser(input, reader);
    return reader.result(parser.parse());
}

MidiLog MidiLog::fromJsonString(std::string_view text)
{
    JsonInput input(text);
    EventList events;
    const MidiLogHeader header = readJson(input, events);
    return completeLog(header, events);
}

MidiLog MidiLog::fromJsonStream(const std::function<std::size_t(char *, std::size_t)> &read,
                                std::size_t expectedSize)
{
    JsonInput input(read, expectedSize);
    EventList events;
    const MidiLogHeader header = readJson(input, events);
    return completeLog(header, events);
}
