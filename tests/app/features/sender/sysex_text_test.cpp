/*
 * Table-driven tests of parseSysexText check that each text either yields its bytes or reports the
 * error kind and the first refused piece. A parameterized suite runs one test per table row. A
 * separate test checks the Sender's formatting helpers: stripping a label's trailing colon, note
 * and controller item texts, and plain or signed value readouts.
 */
#include "core/midi/sysex_text.h"
#include "features/sender/sender_formatting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// One message shared by the valid rows that spell it in different ways.
const QList<int> identityRequest{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// One table row. `bytes` is checked only for valid text, and `piece` only for invalidPiece, but
// every row fills both so all three fields can be compared on every run.
struct SysexCase {
    const char *text;
    SysexText::Error error;
    QList<int> bytes; // when valid
    const char *piece; // when a piece is refused
};

using E = SysexText::Error;
// The rows set the rules. Pieces may be split by commas, tabs, newlines or spaces in any mix, and
// a run of commas yields no piece. Hex is case-insensitive, with an optional 0x or 0X. Leading
// zeros and a + sign are accepted, and "-0" gives 0. frame covers text that is not F0 … F7 or that
// holds a data byte of 0x80 or more. invalidPiece names the first piece that is not a byte: "zz"
// is reported before the missing frame, and full-width digits are refused.
const SysexCase sysexCases[] = {
    {"F0 7E 7F 06 01 F7", E::none, identityRequest, ""},
    {"F0,7E,7F,06,01,F7", E::none, identityRequest, ""},
    {"f0 7e 7f 06 01 f7", E::none, identityRequest, ""},
    {"0xF0 0x7E 0X7F 0x06 0x01 0xf7", E::none, identityRequest, ""},
    {"  F0 ,, 7E\t7F\n06 , 01 F7 ", E::none, identityRequest, ""},
    {"F0 F7", E::none, {0xF0, 0xF7}, ""},
    {"F0 +7F -0 F7", E::none, {0xF0, 0x7F, 0x00, 0xF7}, ""},
    {"F0 0007 F7", E::none, {0xF0, 0x07, 0xF7}, ""},
    {"F0", E::frame, {}, ""},
    {"F7", E::frame, {}, ""},
    {"", E::frame, {}, ""},
    {" , ", E::frame, {}, ""},
    {"F0 80 F7", E::frame, {}, ""},
    {"F0 7E 7F", E::frame, {}, ""},
    {"7E F0 F7", E::frame, {}, ""},
    {"F0 7E7F F7", E::invalidPiece, {}, "7E7F"},
    {"F0 0x F7", E::invalidPiece, {}, "0x"},
    {"F0 -1 F7", E::invalidPiece, {}, "-1"},
    {"F0 100 F7", E::invalidPiece, {}, "100"},
    {"F0 0x0x01 F7", E::invalidPiece, {}, "0x0x01"},
    {"F0 G1 F7", E::invalidPiece, {}, "G1"},
    {"F0 + F7", E::invalidPiece, {}, "+"},
    {"F0 -0x1 F7", E::invalidPiece, {}, "-0x1"},
    {"F0 \uFF10\uFF11 F7", E::invalidPiece, {}, "\uFF10\uFF11"},
    {"zz 80", E::invalidPiece, {}, "zz"},
};

class SysexTextTest : public testing::TestWithParam<SysexCase> {};
} // namespace

TEST_P(SysexTextTest, ParsesOrNamesTheFault)
{
    const SysexCase &c = GetParam();
    const SysexText parsed = parseSysexText(QString::fromUtf8(c.text));
    // The failing text is printed with each mismatch, so a failure names its row.
    EXPECT_EQ(parsed.error, c.error) << c.text;
    // As vectors: Qt 6.4 compares two empty lists with memcmp on a null pointer.
    EXPECT_EQ(std::vector<int>(parsed.bytes.begin(), parsed.bytes.end()), std::vector<int>(c.bytes.begin(), c.bytes.end()))
        << c.text;
    EXPECT_EQ(parsed.piece, QString::fromUtf8(c.piece)) << c.text;
}

// ValuesIn makes one test instance for each row of the table.
INSTANTIATE_TEST_SUITE_P(Texts, SysexTextTest, testing::ValuesIn(sysexCases));

TEST(SenderFormatting, LabelsItemsAndReadouts)
{
    // One trailing colon is removed, ASCII or full-width, together with trailing spaces. "Ratio::"
    // keeps its first colon, and a colon inside the text, as in "a: b", stays.
    const std::pair<QString, QString> labels[] = {
        {"Send to:", "Send to"},   {"送信先：", "送信先"}, {"Senden an:  ", "Senden an"},
        {"Ratio::", "Ratio:"},     {"Channel", "Channel"}, {"a: b", "a: b"},
    };
    for (const auto &[label, shown] : labels)
        EXPECT_EQ(withoutTrailingColon(label), shown) << label.toStdString();

    // Notes use C4 = 60, so 0 is C-1 and 127 is G9. Two spaces separate the name from the number
    // in brackets.
    EXPECT_EQ(senderNoteItem(60), "C4  (60)");
    EXPECT_EQ(senderNoteItem(0), "C-1  (0)");
    EXPECT_EQ(senderNoteItem(61), "C#4  (61)");
    EXPECT_EQ(senderNoteItem(127), "G9  (127)");
    // A controller with a name gets " · name"; one without, such as 3, shows only its number.
    EXPECT_EQ(senderControllerItem(7), "CC 7 · Volume");
    EXPECT_EQ(senderControllerItem(3), "CC 3");
    EXPECT_EQ(senderValueText(100), "100");
    EXPECT_EQ(senderValueText(0, true), "0");
    // In signed form a value is rounded and given a sign, so 0.6 shows "+1", while zero has no
    // sign.
    EXPECT_EQ(senderValueText(0.6, true), "+1");
    EXPECT_EQ(senderValueText(8191, true), "+8191");
    EXPECT_EQ(senderValueText(-8192, true), "-8192");
}
