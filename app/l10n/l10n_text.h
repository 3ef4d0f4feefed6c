#pragma once
// One catalogue text as a UTF-8 literal. There is no default: a table of texts
// whose initialiser leaves a member out does not compile.
#include <cstddef>

class L10nText
{
public:
    consteval L10nText(const char *utf8) : _utf8(utf8) {}
    // Only for a plural form the language does not have (routingCountOne in ja, ko, zh).
    consteval L10nText(std::nullptr_t) : _utf8(nullptr) {}

    const char *utf8() const { return _utf8; }
    bool isNull() const { return _utf8 == nullptr; }

private:
    const char *_utf8;
};
