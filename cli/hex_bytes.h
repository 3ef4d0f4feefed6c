#pragma once
// Bytes typed by a person: "90 3c 64", "F0,7E,7F,06,01,F7", "0x90 0x3C", "903c64".
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

class HexBytesError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Tokens are separated by white space or commas. A token is one or two hex
// digits, optionally after "0x", or an even run of digits read as pairs.
// Throws HexBytesError naming the token that is not a byte, or when there are none.
std::vector<std::uint8_t> parseHexBytes(std::string_view text);
