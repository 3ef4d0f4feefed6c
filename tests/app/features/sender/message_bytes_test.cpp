#include "core/midi/message_bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
struct BytesCase {
    const char *name;
    std::function<QList<int>()> build;
    QList<int> expected;
};

const BytesCase bytesCases[] = {
    {"note on", [] { return noteOnBytes(0, 60, 100); }, {0x90, 60, 100}},
    {"note on channel 16", [] { return noteOnBytes(15, 60, 100); }, {0x9F, 60, 100}},
    {"note on velocity rounds half up", [] { return noteOnBytes(0, 60, 99.5); }, {0x90, 60, 100}},
    {"note on velocity rounds down", [] { return noteOnBytes(0, 60, 99.4); }, {0x90, 60, 99}},
    {"note on velocity 0 clamps to 1", [] { return noteOnBytes(0, 60, 0); }, {0x90, 60, 1}},
    {"note on velocity 0.4 clamps to 1", [] { return noteOnBytes(0, 60, 0.4); }, {0x90, 60, 1}},
    {"note on velocity 200 clamps to 127", [] { return noteOnBytes(0, 60, 200); }, {0x90, 60, 127}},
    {"note on velocity 127.6 clamps to 127", [] { return noteOnBytes(0, 60, 127.6); }, {0x90, 60, 127}},
    {"note off", [] { return noteOffBytes(0, 60); }, {0x80, 60, 0}},
    {"note off channel 16 note 127", [] { return noteOffBytes(15, 127); }, {0x8F, 127, 0}},
    {"program 1 on channel 16", [] { return programChangeBytes(15, 0); }, {0xCF, 0x00}},
    {"program 128", [] { return programChangeBytes(0, 127); }, {0xC0, 0x7F}},
    {"cc volume", [] { return controlChangeBytes(0, 7, 100); }, {0xB0, 7, 100}},
    {"cc value rounds", [] { return controlChangeBytes(3, 1, 63.5); }, {0xB3, 1, 64}},
    {"cc value clamps low", [] { return controlChangeBytes(0, 7, -3); }, {0xB0, 7, 0}},
    {"cc value clamps high", [] { return controlChangeBytes(0, 7, 130); }, {0xB0, 7, 127}},
    {"pitch lowest", [] { return pitchBendBytes(0, -8192); }, {0xE0, 0x00, 0x00}},
    {"pitch centre", [] { return pitchBendBytes(0, 0); }, {0xE0, 0x00, 0x40}},
    {"pitch highest", [] { return pitchBendBytes(0, 8191); }, {0xE0, 0x7F, 0x7F}},
    {"pitch +1 splits low bits first", [] { return pitchBendBytes(0, 1); }, {0xE0, 0x01, 0x40}},
    {"pitch 0.5 rounds to +1", [] { return pitchBendBytes(0, 0.5); }, {0xE0, 0x01, 0x40}},
    {"pitch -0.5 rounds to -1", [] { return pitchBendBytes(0, -0.5); }, {0xE0, 0x7F, 0x3F}},
    {"pitch beyond the top clamps", [] { return pitchBendBytes(0, 9000); }, {0xE0, 0x7F, 0x7F}},
    {"pitch beyond the bottom clamps", [] { return pitchBendBytes(0, -9000); }, {0xE0, 0x00, 0x00}},
    {"pitch on channel 16", [] { return pitchBendBytes(15, 0); }, {0xEF, 0x00, 0x40}},
};

class MessageBytesTest : public testing::TestWithParam<BytesCase> {};
} // namespace

TEST_P(MessageBytesTest, BuildsTheBytes)
{
    EXPECT_EQ(GetParam().build(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageBytesTest, testing::ValuesIn(bytesCases));
