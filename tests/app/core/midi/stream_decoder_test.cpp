// The stream decoder and the texts of its readings, over message sequences as
// devices send them: every step gives the meaning its row would show.
#include "core/midi/message_meaning.h"
#include "core/midi/stream_decoder.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string &hex)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(hex);
    std::string byte;
    while (in >> byte)
        bytes.push_back(std::uint8_t(std::stoi(byte, nullptr, 16)));
    return bytes;
}

struct Step {
    std::string hex;
    const char *meaning; // what this message's row says beyond its description
    std::int64_t timeUs = 0;
    const char *source = "in-1";
};

struct StreamCase {
    const char *name;
    std::vector<Step> steps;
};

void PrintTo(const StreamCase &c, std::ostream *out)
{
    *out << c.name;
}

class StreamDecoderTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamDecoderTest, ReadsEachMessageInTheLightOfTheOnesBefore)
{
    MidiStreamDecoder decoder;
    int index = 0;
    for (const Step &step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << ": " << step.hex);
        const std::vector<std::uint8_t> raw = bytesOf(step.hex);
        const StreamReading reading = decoder.read(QString::fromLatin1(step.source), raw, step.timeUs);
        EXPECT_EQ(messageMeaning(raw, reading, MeaningWords::english()).toStdString(), step.meaning);
    }
}

// 24 fps (rate 0) … 29.97 drop-frame (rate 2): the eight quarter frames of one time.
std::vector<Step> quarterFrames(int hours, int minutes, int seconds, int frames, int rate, const char *eighth)
{
    const int values[8] = {frames & 0x0F,  frames >> 4,  seconds & 0x0F, seconds >> 4,
                           minutes & 0x0F, minutes >> 4, hours & 0x0F,   (hours >> 4) | (rate << 1)};
    std::vector<Step> steps;
    for (int piece = 0; piece < 8; ++piece) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "f1 %02x", piece << 4 | values[piece]);
        steps.push_back({hex, piece == 7 ? eighth : ""});
    }
    return steps;
}

std::vector<Step> joined(std::vector<Step> first, const std::vector<Step> &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<Step> withoutPiece(std::vector<Step> steps, std::size_t piece)
{
    steps.erase(steps.begin() + std::ptrdiff_t(piece));
    steps.back().meaning = "";
    return steps;
}

std::vector<Step> lastPieces(std::vector<Step> steps, std::size_t from)
{
    std::vector<Step> tail(steps.begin() + std::ptrdiff_t(from), steps.end());
    tail.back().meaning = "";
    return tail;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Parameters, StreamDecoderTest,
    testing::Values(
        StreamCase{"NrpnMsbOnlyThenLsb",
                   {{"b0 63 01", ""},
                    {"b0 62 02", ""},
                    {"b0 06 40", "NRPN 0x0102 (1:2) = 64 (7-bit)"},
                    {"b0 26 00", "NRPN 0x0102 (1:2) = 8,192 (14-bit)"},
                    {"b0 06 7f", "NRPN 0x0102 (1:2) = 127 (7-bit)"}}},
        StreamCase{"RpnPitchBendSensitivity",
                   {{"b0 65 00", ""},
                    {"b0 64 00", ""},
                    {"b0 06 02", "RPN Pitch Bend Sensitivity = 2 st"},
                    {"b0 26 00", "RPN Pitch Bend Sensitivity = 2 st 0 ct"},
                    {"b0 26 32", "RPN Pitch Bend Sensitivity = 2 st 50 ct"}}},
        StreamCase{"NamedRpns",
                   {{"b0 65 00", ""},
                    {"b0 64 01", ""},
                    {"b0 06 60", "RPN Fine Tuning = +50.0 ct"},
                    {"b0 26 00", "RPN Fine Tuning = +50.0 ct"},
                    {"b0 64 02", ""},
                    {"b0 06 34", "RPN Coarse Tuning = -12 st"},
                    {"b0 64 03", ""},
                    {"b0 06 07", "RPN Tuning Program Select = 7"},
                    {"b0 64 04", ""},
                    {"b0 06 02", "RPN Tuning Bank Select = 2"},
                    {"b0 64 05", ""},
                    {"b0 06 01", "RPN Modulation Depth Range = 1 st"},
                    {"b0 26 40", "RPN Modulation Depth Range = 1 st 50 ct"},
                    {"b0 64 06", ""},
                    {"b0 06 01", "RPN 0x0006 (0:6) = 1 (7-bit)"}}},
        StreamCase{"IncrementAndDecrement",
                   {{"b0 63 05", ""},
                    {"b0 62 7f", ""},
                    {"b0 60 00", "NRPN 0x057f (5:127) +1"},
                    {"b0 06 10", "NRPN 0x057f (5:127) = 16 (7-bit)"},
                    {"b0 60 00", "NRPN 0x057f (5:127) +1 = 17 (7-bit)"},
                    {"b0 61 00", "NRPN 0x057f (5:127) -1 = 16 (7-bit)"},
                    {"b0 26 7f", "NRPN 0x057f (5:127) = 2,175 (14-bit)"},
                    {"b0 60 00", "NRPN 0x057f (5:127) +1 = 2,176 (14-bit)"},
                    {"b0 06 00", "NRPN 0x057f (5:127) = 0 (7-bit)"},
                    {"b0 61 00", "NRPN 0x057f (5:127) -1 = 0 (7-bit)"}}},
        StreamCase{"RpnNullEndsTheSelection",
                   {{"b0 65 00", ""},
                    {"b0 64 00", ""},
                    {"b0 06 0c", "RPN Pitch Bend Sensitivity = 12 st"},
                    {"b0 65 7f", ""},
                    {"b0 64 7f", "RPN Null"},
                    {"b0 06 05", "RPN/NRPN not selected"},
                    {"b0 60 00", "RPN/NRPN not selected"}}},
        StreamCase{"DataEntryWithNothingSelected",
                   {{"b0 06 40", "RPN/NRPN not selected"},
                    {"b0 26 00", "RPN/NRPN not selected"},
                    {"b0 63 01", ""},
                    {"b0 06 40", "RPN/NRPN not selected"}}},
        StreamCase{"ASwitchToNrpnLeavesTheRpnBehind",
                   {{"b0 65 00", ""},
                    {"b0 64 00", ""},
                    {"b0 63 01", ""},
                    {"b0 06 02", "RPN/NRPN not selected"},
                    {"b0 62 00", ""},
                    {"b0 06 02", "NRPN 0x0100 (1:0) = 2 (7-bit)"}}},
        StreamCase{"InterleavedChannelsAndSources",
                   {{"b0 63 01", ""},
                    {"b1 65 00", ""},
                    {"b0 62 02", ""},
                    {"b1 64 02", ""},
                    {"b0 06 05", "NRPN 0x0102 (1:2) = 5 (7-bit)"},
                    {"b1 06 46", "RPN Coarse Tuning = +6 st"},
                    {"b2 06 46", "RPN/NRPN not selected"},
                    {"b0 06 05", "RPN/NRPN not selected", 0, "in-2"},
                    {"b0 26 01", "NRPN 0x0102 (1:2) = 641 (14-bit)"}}}));

INSTANTIATE_TEST_SUITE_P(
    Controllers14Bit, StreamDecoderTest,
    testing::Values(
        StreamCase{"PairInTheWindow",
                   {{"b0 01 48", "", 1'000}, {"b0 21 00", "CC 1/33 Modulation = 9,216 (14-bit)", 1'400}}},
        StreamCase{"LsbOnlyUpdatesFollowClosely",
                   {{"b0 01 48", "", 1'000},
                    {"b0 21 00", "CC 1/33 Modulation = 9,216 (14-bit)", 2'000},
                    {"b0 21 7f", "CC 1/33 Modulation = 9,343 (14-bit)", 40'000}}},
        StreamCase{"LsbOutOfTheWindow", {{"b0 01 48", "", 1'000}, {"b0 21 00", "", 61'000}}},
        StreamCase{"OtherControllersBetween",
                   {{"b0 07 64", "", 1'000},
                    {"b0 01 48", "", 1'100},
                    {"b0 0a 40", "", 1'200},
                    {"b0 21 05", "CC 1/33 Modulation = 9,221 (14-bit)", 1'300},
                    {"b0 27 00", "CC 7/39 Volume = 12,800 (14-bit)", 1'400},
                    {"b0 2a 00", "CC 10/42 Pan = 8,192 (14-bit)", 1'500}}},
        StreamCase{"LsbWithoutMsbOrOnAnotherChannel",
                   {{"b0 21 05", "", 1'000}, {"b0 01 48", "", 1'100}, {"b1 21 05", "", 1'200}}},
        StreamCase{"UnnamedControllerAndUnknownTimes",
                   {{"b0 03 01", ""}, {"b0 23 02", "CC 3/35 = 130 (14-bit)"}}},
        StreamCase{"DataEntryIsNeverAPlainPair", {{"b0 06 01", "RPN/NRPN not selected", 1'000},
                                                  {"b0 26 01", "RPN/NRPN not selected", 1'100}}}));

INSTANTIATE_TEST_SUITE_P(
    TimeCode, StreamDecoderTest,
    testing::Values(
        StreamCase{"QuarterFrames24", quarterFrames(1, 2, 3, 4, 0, "MTC 01:02:03:04 @ 24 fps")},
        StreamCase{"QuarterFrames25", quarterFrames(10, 20, 30, 24, 1, "MTC 10:20:30:24 @ 25 fps")},
        StreamCase{"QuarterFrames2997DropFrame", quarterFrames(23, 59, 59, 29, 2, "MTC 23:59:59;29 @ 29.97 fps DF")},
        StreamCase{"QuarterFrames30", quarterFrames(0, 0, 0, 0, 3, "MTC 00:00:00:00 @ 30 fps")},
        StreamCase{"TwoRunsInARow", joined(quarterFrames(1, 0, 0, 0, 1, "MTC 01:00:00:00 @ 25 fps"),
                                           quarterFrames(1, 0, 0, 2, 1, "MTC 01:00:00:02 @ 25 fps"))},
        StreamCase{"JoinedMidRun", joined(lastPieces(quarterFrames(0, 0, 5, 0, 3, ""), 3),
                                          quarterFrames(0, 0, 5, 2, 3, "MTC 00:00:05:02 @ 30 fps"))},
        StreamCase{"APieceMissing", withoutPiece(quarterFrames(0, 0, 5, 0, 3, "x"), 3)},
        StreamCase{"FullFrame", {{"f0 7f 7f 01 01 21 02 03 04 f7", "MTC Full Frame 01:02:03:04 @ 25 fps"}}},
        StreamCase{"SongPosition", {{"f2 00 00", "bar 1, beat 1"},
                                    {"f2 05 00", "bar 1, beat 2"},
                                    {"f2 24 00", "bar 3, beat 2"},
                                    {"f2 00 01", "bar 9, beat 1"}}}));

TEST(StreamDecoderTimecode, KeepsTheLatestTimeOfAnySource)
{
    MidiStreamDecoder decoder;
    EXPECT_FALSE(decoder.lastTimecode());
    for (const Step &step : quarterFrames(1, 2, 3, 4, 1, ""))
        decoder.read(u"a", bytesOf(step.hex), 5'000);
    ASSERT_TRUE(decoder.lastTimecode());
    EXPECT_EQ(decoder.lastTimecode()->time, (Timecode{1, 2, 3, 4, Timecode::Rate::fps25}));
    decoder.read(u"b", bytesOf("f0 7f 7f 01 01 62 00 00 00 f7"), 9'000);
    EXPECT_EQ(decoder.lastTimecode()->time, (Timecode{2, 0, 0, 0, Timecode::Rate::fps30}));
    EXPECT_EQ(decoder.lastTimecode()->timeUs, 9'000);
    decoder.reset();
    EXPECT_FALSE(decoder.lastTimecode());
}

TEST(StreamDecoderRobustness, CutOffAndStrayBytesMeanNothing)
{
    MidiStreamDecoder decoder;
    for (const char *hex : {"", "b0", "b0 06", "f1", "f0", "80 3c", "ff", "00 00 00"}) {
        SCOPED_TRACE(hex);
        const std::vector<std::uint8_t> raw = bytesOf(hex);
        const StreamReading reading = decoder.read(u"in", raw, 0);
        EXPECT_EQ(reading, StreamReading{});
        EXPECT_EQ(messageMeaning(raw, reading, MeaningWords::english()), QString());
    }
}

TEST(MeaningNumbers, GroupThousandsWithTheGivenSeparator)
{
    EXPECT_EQ(groupedNumber(0, u','), QStringLiteral("0"));
    EXPECT_EQ(groupedNumber(999, u','), QStringLiteral("999"));
    EXPECT_EQ(groupedNumber(8192, u','), QStringLiteral("8,192"));
    EXPECT_EQ(groupedNumber(16383, u'.'), QStringLiteral("16.383"));
    EXPECT_EQ(groupedNumber(-1234567, u','), QStringLiteral("-1,234,567"));
}
