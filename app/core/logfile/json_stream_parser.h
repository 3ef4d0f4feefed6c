#pragma once
// A pull parser for JSON text that hands each value to a handler as it is
// read, with no document tree. It accepts exactly the JSON that nlohmann's
// strict parser accepts (RFC 8259, UTF-8 checked, a leading byte-order mark
// allowed) and fails at the same first fault, so readers built on it keep the
// error texts they had. It never recurses: nesting costs one bit per level.
//
// The text comes either whole (a string_view) or in pieces from a reader
// function, so a file need not be in memory at once. Strings the handler does
// not keep are only checked, however long they are.
//
// Handler interface (all take views valid only during the call):
//   void null(); void boolean(bool);
//   void integer(std::int64_t);          // a negative integer that fits
//   void unsignedInteger(std::uint64_t); // a non-negative integer that fits
//   void real(double);                   // any other number, always finite
//   void string(std::string_view);       // a string value, decoded
//   void key(std::string_view);          // an object member's name, decoded
//   void startObject(); void endObject(); void startArray(); void endArray();
//   std::size_t keepValueText();         // how many bytes of the next string value
//                                        // it needs (0: none, string() gets "")
//   std::size_t keepKeyText();           // the same for the next member name; a longer
//                                        // name reaches key() cut to that length plus one byte
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class JsonParseResult { ok, invalid, numberOutOfRange };

class JsonInput
{
public:
    // Fills up to `capacity` bytes and returns how many; 0 at the end.
    using ReadBytes = std::function<std::size_t(char *into, std::size_t capacity)>;

    explicit JsonInput(std::string_view text)
        : _p(text.data()), _end(text.data() + text.size()), _start(text.data()), _expectedSize(text.size())
    {
    }
    // `expectedSize`: the text's length when known (a file's size), else 0.
    explicit JsonInput(ReadBytes read, std::size_t expectedSize = 0, std::size_t chunkSize = 1 << 20);

    // Bytes read so far, and how many there will be in all (0: unknown). Readers
    // use them to size what they build.
    std::size_t consumed() const { return _before + std::size_t(_p - _start); }
    std::size_t expectedSize() const { return _expectedSize; }

    // The next byte, or -1 at the end. Refilling replaces the bytes before the
    // cursor: scans copy what they keep before calling it at the end of a piece.
    int peek() { return _p < _end ? static_cast<unsigned char>(*_p) : slowPeek(); }

    // The bytes at hand: scans run over them directly and call peek() at _end.
    const char *_p;
    const char *_end;

private:
    int slowPeek();

    const char *_start;       // the first byte at hand
    std::size_t _before = 0;  // bytes of earlier pieces
    std::size_t _expectedSize;
    ReadBytes _read;
    std::size_t _chunkSize = 0;
    std::vector<char> _buffer;
    bool _atEnd = true;
};

// The parts of the parser that do not depend on the handler.
class JsonScanner
{
protected:
    explicit JsonScanner(JsonInput &input) : _in(input) {}

    bool skipSpace();                    // false when the text ended
    bool literal(std::string_view rest); // the bytes after a literal's first
    // Scans a string after its opening quote. Keeps up to `keep` bytes of its
    // decoded text (plus one when longer) in the returned view.
    bool scanString(std::size_t keep, std::string_view &text);
    enum class Number { invalid, integer, unsignedInteger, real, outOfRange };
    Number scanNumber(std::int64_t &integer, std::uint64_t &unsignedInteger, double &real);

    JsonInput &_in;

private:
    bool escape(std::string &out, bool keeping);
    bool multiByte(unsigned char lead, std::string &out, bool keeping);
    int next();

    std::string _text;
    std::string _number;
};

template <typename Handler>
class JsonStreamParser : private JsonScanner
{
public:
    JsonStreamParser(JsonInput &input, Handler &handler) : JsonScanner(input), _handler(handler) {}

    JsonParseResult parse()
    {
        _result = JsonParseResult::invalid;
        if (_in.peek() == 0xEF && !literal("\xEF\xBB\xBF"))
            return _result;
        if (!value())
            return _result;
        for (;;) {
            if (_depth == 0)
                return skipSpace() ? JsonParseResult::invalid : JsonParseResult::ok;
            const bool inObject = _inObject[_depth - 1];
            if (_first) {
                // The first element of a container just opened (never empty).
                _first = false;
                if (inObject && !member())
                    return _result;
                if (!value())
                    return _result;
                continue;
            }
            if (!skipSpace())
                return _result;
            const int c = _in.peek();
            if (c == ',') {
                ++_in._p;
                if (inObject && !member())
                    return _result;
                if (!value())
                    return _result;
            } else if (c == (inObject ? '}' : ']')) {
                ++_in._p;
                close(inObject);
            } else {
                return _result;
            }
        }
    }

private:
    void open(bool object)
    {
        if (_depth == _inObject.size())
            _inObject.push_back(object);
        else
            _inObject[_depth] = object;
        ++_depth;
        _first = true;
    }
    void close(bool object)
    {
        --_depth;
        if (object)
            _handler.endObject();
        else
            _handler.endArray();
    }

    // A member's name and colon, with the space around them.
    bool member()
    {
        std::string_view name;
        if (!skipSpace() || _in.peek() != '"')
            return false;
        ++_in._p;
        if (!scanString(_handler.keepKeyText(), name))
            return false;
        _handler.key(name);
        if (!skipSpace() || _in.peek() != ':')
            return false;
        ++_in._p;
        return true;
    }

    // One value. A container that is not empty is only opened: its elements
    // follow through the loop in parse(), so nesting never recurses.
    bool value()
    {
        if (!skipSpace())
            return false;
        switch (_in.peek()) {
        case '{':
            ++_in._p;
            _handler.startObject();
            if (!skipSpace())
                return false;
            if (_in.peek() == '}') {
                ++_in._p;
                _handler.endObject();
                return true;
            }
            open(true);
            return true;
        case '[':
            ++_in._p;
            _handler.startArray();
            if (!skipSpace())
                return false;
            if (_in.peek() == ']') {
                ++_in._p;
                _handler.endArray();
                return true;
            }
            open(false);
            return true;
        case '"': {
            ++_in._p;
            std::string_view text;
            if (!scanString(_handler.keepValueText(), text))
                return false;
            _handler.string(text);
            return true;
        }
        case 't':
            ++_in._p;
            if (!literal("rue"))
                return false;
            _handler.boolean(true);
            return true;
        case 'f':
            ++_in._p;
            if (!literal("alse"))
                return false;
            _handler.boolean(false);
            return true;
        case 'n':
            ++_in._p;
            if (!literal("ull"))
                return false;
            _handler.null();
            return true;
        default: {
            std::int64_t integer = 0;
            std::uint64_t unsignedInteger = 0;
            double real = 0;
            switch (scanNumber(integer, unsignedInteger, real)) {
            case Number::integer: _handler.integer(integer); return true;
            case Number::unsignedInteger: _handler.unsignedInteger(unsignedInteger); return true;
            case Number::real: _handler.real(real); return true;
            case Number::outOfRange: _result = JsonParseResult::numberOutOfRange; return false;
            default: return false;
            }
        }
        }
    }

    Handler &_handler;
    std::vector<bool> _inObject; // per open container: object or array
    std::size_t _depth = 0;
    bool _first = false; // a container was opened and its first element is next
    JsonParseResult _result = JsonParseResult::invalid;
};
