#include "core/midi/midi_kind.h"

#include <gtest/gtest.h>

#include <vector>

TEST(KindOfMessageTest, EveryStatusByte)
{
    const struct {
        std::vector<std::uint8_t> bytes;
        MessageKind expected;
    } cases[] = {
        {{0x90, 0x3C, 0x64}, {"note_on", 0, 60, 100}},
        {{0x9F, 0x3C, 0x00}, {"note_on", 15, 60, 0}}, // velocity 0 is recorded as sent
        {{0x85, 0x40, 0x7F}, {"note_off", 5, 64, 127}},
        {{0x90, 0x3C}, {"unknown"}},
        {{0x90}, {"unknown"}},
        {{0x90, 0x3C, 0x64, 0x00}, {"unknown"}},
        {{0x90, 0xBC, 0xE4}, {"note_on", 0, 188, 228}},
        {{0xC0, 0x05, 0x00}, {"unknown"}},
        {{0xF8, 0x00}, {"unknown"}},
        {{0xF2, 0x05}, {"unknown"}},
        {{0xF0}, {"sysex"}},
        {{0xA3, 0x40, 0x25}, {"poly_aftertouch", 3}},
        {{0xB0, 0x07, 0x64}, {"control_change", 0}},
        {{0xC9, 0x00}, {"program_change", 9}},
        {{0xD1, 0x5A}, {"channel_pressure", 1}},
        {{0xEE, 0x00, 0x40}, {"pitch_bend", 14}},
        {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {"sysex"}},
        {{0xF1, 0x10}, {"mtc_quarter_frame"}},
        {{0xF2, 0x05, 0x00}, {"song_position"}},
        {{0xF3, 0x01}, {"song_select"}},
        {{0xF4}, {"unknown"}},
        {{0xF5}, {"unknown"}},
        {{0xF6}, {"tune_request"}},
        {{0xF7}, {"unknown"}},
        {{0xF8}, {"clock"}},
        {{0xF9}, {"unknown"}},
        {{0xFA}, {"start"}},
        {{0xFB}, {"continue"}},
        {{0xFC}, {"stop"}},
        {{0xFD}, {"unknown"}},
        {{0xFE}, {"active_sensing"}},
        {{0xFF}, {"reset"}},
        {{0x3C, 0x64}, {"unknown"}},
        {{}, {"unknown"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kindOfMessage(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}
