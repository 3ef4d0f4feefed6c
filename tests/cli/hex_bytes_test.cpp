/*
 * Checks parseHexBytes against two tables. Spaces, commas, an optional 0x or 0X prefix, runs of
 * digits split into pairs, and single digits all yield the listed bytes. Bad text throws
 * HexBytesError, and its message quotes the offending token and gives the reason.
 */
#include "hex_bytes.h"

#include <gtest/gtest.h>

TEST(HexBytesTest, AcceptedForms)
{
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        const char *text;
        Bytes expected;
    } cases[] = {
        {"90 3c 64", {0x90, 0x3C, 0x64}},
        {"F0 7E 7F 06 01 F7", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {"F0,7E, 7F ,06", {0xF0, 0x7E, 0x7F, 0x06}},
        {"0x90 0X3C 0xa", {0x90, 0x3C, 0x0A}},
        {"903c64", {0x90, 0x3C, 0x64}},
        {"  f8\t\n", {0xF8}},
        {"0", {0x00}},
        {"0x0", {0x00}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseHexBytes(c.text), c.expected) << c.text;
}

TEST(HexBytesTest, ErrorsNameTheToken)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"", "no bytes given"},
        {" , ,", "no bytes given"},
        {"90 zz", "\"zz\" is not a hex byte (not a hex digit)"},
        {"90 3c6", "\"3c6\" is not a hex byte (odd number of digits)"},
        {"0x123", "\"0x123\" is not a hex byte (more than two digits)"},
        {"0x", "\"0x\" is not a hex byte (no digits)"},
        {"-1", "\"-1\" is not a hex byte (not a hex digit)"},
        {"90;3c", "\"90;3c\" is not a hex byte (not a hex digit)"},
    };
    for (const auto &c : cases) {
        try {
            parseHexBytes(c.text);
            // Reached only when parseHexBytes returns normally, so an input that should be
            // rejected is reported rather than passing silently.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HexBytesError &error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}
