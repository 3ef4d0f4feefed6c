// Reading a .midilog. The text is walked once as a stream of JSON events and
// only what a log holds is kept: a hostile file (huge, deeply nested, a byte
// list of millions of elements) costs no more memory than the events it
// carries. Every rule is checked after the whole text has proved to be JSON,
// in a fixed order, so the error a file gets does not depend on member order.
#include "midi_log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

namespace {

using json = nlohmann::json;

// What the next value in the stream will fill: one slot per recognised member of the document or
// of an event, plus array elements and the document itself. ignore covers unknown keys.
enum class Slot {
    ignore, document, format, version, appVersion, savedAt, events,
    eventElement, seq, time, kind, channel, note, velocity, deltaMs, raw, source, destination,
    rawElement,
};

// The containers the reader enters and tracks in _open. Any other object or array is skipped by a
// depth count rather than pushed.
enum class Container { document, events, event, raw };

// The members of an event, in the order their rules are checked.
constexpr Slot firstMemberSlot = Slot::seq;
// The member slots must stay contiguous from seq to destination in Slot, because _memberErrors is
// indexed by slot minus seq. With ten members the count is 10.
constexpr std::size_t memberSlotCount = std::size_t(Slot::destination) - std::size_t(Slot::seq) + 1;

bool isMemberSlot(Slot slot)
{
    return slot >= Slot::seq && slot <= Slot::destination;
}

// A JSON number as an integer: fractions cut off toward zero, values beyond
// the range saturate.
std::int64_t truncated(double value)
{
    // 2^63 is exact in a double, so anything at or above it saturates and anything below it
    // converts without overflow. For example, 1e19 gives the int64 maximum and -3.7 gives -3.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // NaN maps to 0, which keeps the cast below defined for every input.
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
    // Values outside int clamp to its bounds, so a channel of 5e9 becomes the int maximum instead
    // of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Events of one log mostly repeat the same few kinds and port names: equal
// texts share one QString instead of one allocation per event.
class SharedTexts
{
public:
    // Only the most recent text is remembered, so runs of the same text share one QString, while
    // alternating texts are converted each time.
    QString get(const std::string &utf8)
    {
        if (utf8 != _lastUtf8) {
            _lastUtf8 = utf8;
            _last = QString::fromStdString(utf8);
        }
        return _last;
    }

private:
    std::string _lastUtf8;
    QString _last;
};

class LogReader
{
public:
    MidiLog result();

    // The nlohmann SAX interface.
    bool null() { return scalar(Value::null); }
    bool boolean(bool) { return scalar(Value::boolean); }
    bool number_integer(json::number_integer_t value)
    {
        // The low byte comes from the integer cast: as a raw element, 300 stores 44 and -1 stores
        // 255.
        return number(value, double(value), static_cast<std::uint8_t>(value));
    }
    bool number_unsigned(json::number_unsigned_t value)
    {
        // Unsigned values above the int64 maximum saturate for integer slots. The low byte still
        // comes from the full unsigned value.
        return number(std::int64_t(std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max())),
                      double(value), static_cast<std::uint8_t>(value));
    }
    // Floats pass no low byte, so number() works one out from the real value when the float is a
    // raw element.
    bool number_float(json::number_float_t value, const std::string &) { return number(truncated(value), value); }
    bool string(std::string &value);
    bool binary(json::binary_t &) { return scalar(Value::other); }
    bool start_object(std::size_t) { return open(Value::object); }
    bool start_array(std::size_t) { return open(Value::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string &name);
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        // nlohmann's exception id 406 reports a number overflow while parsing, and every other
        // parse error counts as invalid JSON. Returning false ends the parse.
        _syntaxError = error.id == 406 ? "not a Tonoscope log (number out of range)"
                                       : "not a Tonoscope log (invalid JSON)";
        return false;
    }

private:
    enum class Value { null, boolean, number, string, object, array, other };

    static const char *describe(Value value);
    Slot nextSlot();
    bool scalar(Value value);
    bool number(std::int64_t integer, double real, std::optional<std::uint8_t> lowByte = std::nullopt);
    bool open(Value value);
    bool close();
    void wrongType(Slot slot, Value found);
    void setMissing(Slot slot);
    void finishEvent();

    // This error is set only by parse_error. When it is set, result() reports it before any other
    // rule.
    std::string _syntaxError;
    std::vector<Container> _open;
    std::size_t _skipped = 0; // depth inside a value that is being ignored
    // Set by the last key and taken by the value that follows it.
    Slot _memberSlot = Slot::ignore;

    bool _isLog = false;
    // Errors are recorded rather than thrown while streaming. result() throws them in a fixed
    // order once the text has proved to be JSON.
    std::int64_t _version = 0;
    std::string _versionError, _appVersionError, _savedAtError, _eventError;
    bool _hasEvents = false;
    MidiLog _log;
    // Counts elements of the events array as each one starts, so the current event is _eventIndex
    // - 1.
    std::size_t _eventIndex = 0;
    LoggedEvent _event;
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

// Called once for each value outside a skipped region. The top-level value is the document, and
// elements of events or raw get their element slot. Inside an object, the slot set by the
// preceding key is taken and reset, so a value after an unknown key falls to ignore. Clearing the
// member's old error here lets a repeated member's last occurrence decide.
Slot LogReader::nextSlot()
{
    if (_open.empty())
        return Slot::document;
    switch (_open.back()) {
    // Any value in the events array counts toward the index, so an element that is not an object
    // still shifts the numbers of later events.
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
    // Every slot the callers pass here has an entry in the table.
    const char *rule = "";
    for (const auto &[candidate, text] : expected)
        if (candidate == slot)
            rule = text;
    // For example, a string where seq belongs gives "seq must be a number, not a string". Document
    // members get their prefix here, and event members get theirs in finishEvent.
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

bool LogReader::scalar(Value value)
{
    if (_skipped > 0)
        return true;
    const Slot slot = nextSlot();
    switch (slot) {
    // A format or events member holding the wrong kind of value undoes an earlier valid one, since
    // the last occurrence counts.
    case Slot::format: _isLog = false; break;
    case Slot::events: _hasEvents = false; break;
    case Slot::ignore:
    case Slot::document:
    case Slot::eventElement:
    case Slot::rawElement: break;
    default:
        // A null resets the member as if it were absent. Any other scalar in a typed slot is a
        // type error.
        if (value == Value::null)
            setMissing(slot);
        else
            wrongType(slot, value);
    }
    return true;
}

bool LogReader::number(std::int64_t integer, double real, std::optional<std::uint8_t> lowByte)
{
    if (_skipped > 0)
        return true;
    const Slot slot = nextSlot();
    switch (slot) {
    case Slot::version:
        _version = integer;
        _versionError.clear();
        break;
    // Integer members take the truncated value, so seq 3.9 reads as 3, while deltaMs keeps the
    // real value.
    case Slot::seq: _event.event.seq = integer; break;
    case Slot::channel: _event.event.channel = narrowed(integer); break;
    case Slot::note: _event.event.note = narrowed(integer); break;
    case Slot::velocity: _event.event.velocity = narrowed(integer); break;
    case Slot::deltaMs: _event.event.deltaMs = real; break;
    case Slot::rawElement:
        // Integer tokens arrive with their low byte already taken, and floats work it out here. A
        // real that is not finite adds no byte.
        if (lowByte) {
            _event.event.raw.push_back(*lowByte);
        } else if (std::isfinite(real)) {
            // The low 8 bits of the whole number, also where it exceeds 64 bits.
            double byte = std::fmod(std::trunc(real), 256.0);
            // For example, -1.5 truncates to -1, fmod keeps -1, and adding 256 stores 255.
            _event.event.raw.push_back(static_cast<std::uint8_t>(byte < 0 ? byte + 256 : byte));
        }
        break;
    case Slot::format: _isLog = false; break;
    case Slot::events: _hasEvents = false; break;
    case Slot::ignore:
    case Slot::document:
    case Slot::eventElement: break;
    default: wrongType(slot, Value::number);
    }
    return true;
}

bool LogReader::string(std::string &value)
{
    if (_skipped > 0)
        return true;
    const Slot slot = nextSlot();
    switch (slot) {
    // Only the exact text tonoscope-log marks the document as a log. Any other string clears the
    // mark.
    case Slot::format: _isLog = value == "tonoscope-log"; break;
    case Slot::appVersion:
        _log.appVersion = QString::fromStdString(value);
        _appVersionError.clear();
        break;
    case Slot::savedAt:
        // An unparsable savedAt becomes a default LogDateTime without an error. An unparsable
        // event time leaves time empty.
        _log.savedAt = LogDateTime::parse(value).value_or(LogDateTime());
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
    return true;
}

bool LogReader::open(Value value)
{
    if (_skipped > 0) {
        ++_skipped;
        return true;
    }
    const Slot slot = nextSlot();
    // Only these four container shapes are entered. Every other object or array starts a skip that
    // _skipped counts, so its contents cost no memory and change no state.
    if (value == Value::object && slot == Slot::document) {
        _open.push_back(Container::document);
    } else if (value == Value::array && slot == Slot::events) {
        // A repeated "events" member replaces the earlier one, as with any key.
        _hasEvents = true;
        _log.events.clear();
        _eventError.clear();
        _eventIndex = 0;
        _open.push_back(Container::events);
    } else if (value == Value::object && slot == Slot::eventElement) {
        // A fresh event starts with kind "unknown", so an event with no kind member keeps that
        // label.
        _event = LoggedEvent{};
        _event.event.kind = QStringLiteral("unknown");
        _open.push_back(Container::event);
    } else if (value == Value::array && slot == Slot::raw) {
        // A repeated raw array replaces the bytes read before it.
        _event.event.raw.clear();
        _open.push_back(Container::raw);
    } else {
        if (slot == Slot::format)
            _isLog = false;
        else if (slot == Slot::events)
            _hasEvents = false;
        else if (slot != Slot::ignore && slot != Slot::document && slot != Slot::eventElement &&
                 slot != Slot::rawElement)
            wrongType(slot, value);
        // A depth of 1 stands for this container. Nested opens and closes move it up and down
        // until this container's own close brings it back to 0.
        _skipped = 1;
    }
    return true;
}

bool LogReader::close()
{
    if (_skipped > 0) {
        --_skipped;
        return true;
    }
    // Closing an event object keeps or rejects the event before the event leaves the stack.
    if (_open.back() == Container::event)
        finishEvent();
    _open.pop_back();
    return true;
}

// null counts as a missing member.
void LogReader::setMissing(Slot slot)
{
    // A null clears the member's earlier error too, since only the last occurrence counts. The
    // version falls back to 0, which passes the version check.
    RecordedEvent &event = _event.event;
    switch (slot) {
    case Slot::version:
        _version = 0;
        _versionError.clear();
        break;
    case Slot::appVersion:
        _log.appVersion.clear();
        _appVersionError.clear();
        break;
    case Slot::savedAt:
        _log.savedAt = {};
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
    // Only the first broken event is reported. Its members are checked in Slot order, so an error
    // in seq wins over one in kind whatever their order in the text. Every error is cleared for
    // the next event.
    for (std::string &error : _memberErrors) {
        if (!error.empty() && _eventError.empty()) {
            // _eventIndex already counts this event, hence the minus one, so the first event is
            // events[0].
            _eventError = "unreadable log: events[" + std::to_string(_eventIndex - 1) + "]." + error;
            _log.events.clear(); // the read fails; keep no memory for the rest
        }
        error.clear();
    }
    // After the first failure no more events are kept, while the rest of the text is still read as
    // JSON.
    if (_eventError.empty())
        _log.events.append(std::move(_event));
    _event = LoggedEvent{};
}

bool LogReader::key(std::string &name)
{
    if (_skipped > 0)
        return true;
    using Keys = std::span<const std::pair<std::string_view, Slot>>;
    static const std::pair<std::string_view, Slot> documentKeys[] = {
        {"format", Slot::format}, {"version", Slot::version}, {"appVersion", Slot::appVersion},
        {"savedAt", Slot::savedAt}, {"events", Slot::events},
    };
    static const std::pair<std::string_view, Slot> eventKeys[] = {
        {"seq", Slot::seq}, {"time", Slot::time}, {"kind", Slot::kind}, {"channel", Slot::channel},
        {"note", Slot::note}, {"velocity", Slot::velocity}, {"deltaMs", Slot::deltaMs}, {"raw", Slot::raw},
        {"source", Slot::source}, {"destination", Slot::destination},
    };
    // Resetting first means an unknown key leaves ignore. Keys arrive only in document or event
    // objects, since every other object is skipped, so anything that is not the document is an
    // event.
    _memberSlot = Slot::ignore;
    const bool inDocument = _open.back() == Container::document;
    for (const auto &[candidate, slot] : inDocument ? Keys(documentKeys) : Keys(eventKeys))
        if (candidate == name)
            _memberSlot = slot;
    return true;
}

MidiLog LogReader::result()
{
    // The rules are checked in this fixed order: syntax, format mark, version type, version
    // number, events presence, then appVersion, savedAt and the first bad event.
    if (!_syntaxError.empty())
        throw MidiLogFormatError(_syntaxError);
    if (!_isLog)
        throw MidiLogFormatError("not a Tonoscope log");
    if (!_versionError.empty())
        throw MidiLogFormatError(_versionError);
    // A version of zero or below, including a missing one, is accepted. Only newer versions are
    // refused.
    if (_version > MidiLog::formatVersion)
        throw MidiLogFormatError("log version " + std::to_string(_version) + " is newer than supported (" +
                                 std::to_string(MidiLog::formatVersion) + ")");
    if (!_hasEvents)
        throw MidiLogFormatError("log has no events");
    for (const std::string *error : {&_appVersionError, &_savedAtError, &_eventError})
        if (!error->empty())
            throw MidiLogFormatError(*error);
    return std::move(_log);
}

} // namespace

MidiLog MidiLog::fromJsonString(std::string_view text)
{
    LogReader reader;
    // The return value is not needed here: a syntax error is recorded by parse_error and thrown by
    // result().
    json::sax_parse(text.begin(), text.end(), &reader);
    return reader.result();
}
