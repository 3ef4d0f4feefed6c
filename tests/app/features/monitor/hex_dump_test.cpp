/*
 * Checks the monitor's hex dump text and the file name it suggests for a recorded SysEx event.
 * hexDump is fed byte vectors and compared with whole expected strings: lines of sixteen bytes,
 * each led by an offset, with the hex column padded to full width and a character column after it.
 * A long counting buffer checks that offsets widen past four hex digits. suggestedSysexName gets a
 * RecordedEvent with its kind, raw bytes and sequence number filled in.
 */
#include "features/monitor/hex_dump.h"
#include "features/monitor/monitor_panel_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Bytes 0, 1, 2 and so on, wrapping after 255, so each byte's value is its offset modulo 256.
std::vector<std::uint8_t> counting(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t(i);
    return bytes;
}

struct DumpCase {
    const char *name;
    std::vector<std::uint8_t> bytes;
    QString expected;
};
} // namespace

TEST(HexDump, FormatsLinesOfSixteen)
{
    // Sixteen bytes fill 47 characters of hex (16 × 3 − 1). Six bytes take 17, so 30 spaces pad
    // the column before the two-space gap and the character column.
    const QString pad30(30, u' ');
    const std::vector<DumpCase> cases = {
        {"empty", {}, QString()},
        {"roland", {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, "0000  f0 41 10 42 12 f7" + pad30 + "  .A.B.."},
        {"sixteen bytes are one line",
         {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50},
         "0000  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50  ABCDEFGHIJKLMNOP"},
        {"seventeen bytes start a second line at 0010",
         {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x7E},
         "0000  20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20                  \n"
         "0010  7e" + QString(45, u' ') + "  ~"},
        {"0x7f and control bytes are dots, a space stays a space",
         {0x7F, 0x00, 0x1F, 0x20, 0x80, 0xFF},
         "0000  7f 00 1f 20 80 ff" + pad30 + "  ... ..",},
    };
    for (const DumpCase &c : cases)
        EXPECT_EQ(hexDump(c.bytes), c.expected) << c.name;
}

TEST(HexDump, OffsetsGrowPastFourDigits)
{
    const std::vector<std::uint8_t> bytes = counting(70000);
    const QStringList lines = hexDump(bytes).split(u'\n');
    ASSERT_EQ(lines.size(), 4375);
    EXPECT_TRUE(lines[4095].startsWith("fff0  f0 f1")) << lines[4095].toStdString();
    EXPECT_TRUE(lines[4096].startsWith("10000  00 01 02")) << lines[4096].toStdString();
    EXPECT_TRUE(lines.last().startsWith("11160  60 61")) << lines.last().toStdString();
}

TEST(SysexFileName, NamesTheMakerAndTheSequenceNumber)
{
    struct Case {
        std::vector<std::uint8_t> raw;
        std::int64_t seq;
        const char *expected;
    };
    const Case cases[] = {
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, 1234, "Roland-1234.syx"},
        {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, 7, "Universal_Non-Realtime-7.syx"},
        {{0xF0, 0x33, 0x01, 0xF7}, 17, "Clavia_(Nord)-17.syx"},
        {{0xF0, 0xF7}, 5, "SysEx-5.syx"},
    };
    // A message with nothing between F0 and F7 gets the generic SysEx name. Every name ends with
    // the sequence number and .syx.
    for (const Case &c : cases) {
        RecordedEvent event;
        event.kind = "sysex";
        event.raw = c.raw;
        event.seq = c.seq;
        EXPECT_EQ(suggestedSysexName(event), c.expected);
    }
}
