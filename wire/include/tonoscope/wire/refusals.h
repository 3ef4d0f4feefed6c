#pragma once
// The engine's refusals a person meets while using the program: the engine writes them
// with these templates (its text is what the log and the command line show), and the app
// reads them back into a kind and the values they name, to say the same in the user's
// language with port names instead of ids. One table for both sides, so a text the engine
// changes is a text the app still knows.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tonoscope::wire {

enum class RefusalKind {
    routeExists,   // {from} {to}
    routeLoop,     // {from} {to}
    unknownInput,  // {port}
    unknownOutput, // {port}
    portGone,      // {port}
    noServer,      // {system}: "JACK server"; empty where the text does not say
    tooLong,       // {size} {limit} {system}: the backend's name
};

struct RefusalTemplate {
    RefusalKind kind;
    std::string_view text; // {name} stands for a value
};

// The first template of each kind is the one the engine writes; later ones are older or
// backend-specific wordings of the same refusal that the app recognises as well.
inline constexpr RefusalTemplate refusalTemplates[] = {
    {RefusalKind::routeExists, "a route from '{from}' to '{to}' already exists"},
    {RefusalKind::routeLoop,
     "route from '{from}' to '{to}' would feed its own messages back to its source (a loop)"},
    {RefusalKind::unknownInput, "unknown input port '{port}'"},
    {RefusalKind::unknownInput, "cannot route from unknown input port '{port}'"},
    {RefusalKind::unknownOutput, "unknown output port '{port}'"},
    {RefusalKind::unknownOutput, "cannot route to unknown output port '{port}'"},
    {RefusalKind::portGone, "output port '{port}' is gone; it opens again when it returns"},
    {RefusalKind::portGone, "port '{port}' no longer exists"},
    {RefusalKind::noServer,
     "no {system} runs (it stopped or has not started): no MIDI ports until one does; the engine attaches "
     "to it by itself"},
    {RefusalKind::noServer, "the JACK server stopped processing; message not sent"},
    {RefusalKind::noServer, "the JACK server stopped"},
    {RefusalKind::tooLong,
     "message of {size} bytes is longer than the {limit} bytes the {system} backend carries in one message"},
    {RefusalKind::tooLong, "message of {size} bytes exceeds the {limit}-byte limit of a JACK MIDI port buffer"},
    {RefusalKind::tooLong, "message of {size} bytes exceeds the {limit}-byte limit of this output"},
};

struct Refusal {
    RefusalKind kind;
    std::map<std::string, std::string, std::less<>> values;

    std::string value(std::string_view name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
};

namespace detail {

// Matches text against a template from the given offsets; a value takes the shortest run
// that lets the rest match, and may not be empty.
inline bool matchFrom(std::string_view pattern, std::string_view text, Refusal &into)
{
    if (pattern.empty())
        return text.empty();
    if (pattern.front() != '{')
        return !text.empty() && text.front() == pattern.front() && matchFrom(pattern.substr(1), text.substr(1), into);
    const std::size_t close = pattern.find('}');
    const std::string name(pattern.substr(1, close - 1));
    const std::string_view rest = pattern.substr(close + 1);
    for (std::size_t length = 1; length <= text.size(); ++length) {
        if (matchFrom(rest, text.substr(length), into)) {
            into.values[name] = std::string(text.substr(0, length));
            return true;
        }
    }
    return false;
}

inline const RefusalTemplate &firstTemplate(RefusalKind kind)
{
    for (const RefusalTemplate &t : refusalTemplates)
        if (t.kind == kind)
            return t;
    return refusalTemplates[0];
}

} // namespace detail

// The engine's text of a refusal, its values put in.
inline std::string refusalText(RefusalKind kind, const std::map<std::string, std::string, std::less<>> &values)
{
    const std::string_view pattern = detail::firstTemplate(kind).text;
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            text += pattern[i];
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        const auto it = values.find(pattern.substr(i + 1, close - i - 1));
        if (it != values.end())
            text += it->second;
        i = close;
    }
    return text;
}

// The refusal a text is, or none for any other text.
inline std::optional<Refusal> readRefusal(std::string_view text)
{
    for (const RefusalTemplate &t : refusalTemplates) {
        Refusal refusal{t.kind, {}};
        if (detail::matchFrom(t.text, text, refusal))
            return refusal;
    }
    return std::nullopt;
}

} // namespace tonoscope::wire
