#include "core/midi/midi_display.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

struct DescribeCase {
    const char *name;
    const char *kind;
    Bytes raw;
    const char16_t *expected;
    std::optional<int> note = std::nullopt;
    std::optional<int> velocity = std::nullopt;
    bool middleC3 = false;
    bool programFromOne = true;
};

void PrintTo(const DescribeCase &c, std::ostream *out)
{
    *out << c.name;
}

class DescribeEventTest : public testing::TestWithParam<DescribeCase> {};
} // namespace

TEST_P(DescribeEventTest, GivesTheExactText)
{
    const DescribeCase &c = GetParam();
    EXPECT_EQ(describeEvent(QString::fromLatin1(c.kind), c.raw, c.middleC3, c.note, c.programFromOne, c.velocity),
              QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DescribeEventTest,
    testing::Values(
        DescribeCase{"noteOn", "note_on", {0x90, 0x3C, 0x64}, u"C4 (60) · vel 100"},
        DescribeCase{"noteOff", "note_off", {0x80, 0x45, 0x00}, u"A4 (69) · vel 0"},
        DescribeCase{"noteMiddleC3", "note_on", {0x90, 0x3C, 0x64}, u"C3 (60) · vel 100", {}, {}, true},
        DescribeCase{"noteLowestOctaveSign", "note_on", {0x90, 0x00, 0x01}, u"C-1 (0) · vel 1"},
        DescribeCase{"noteLowestMiddleC3", "note_on", {0x90, 0x0B, 0x01}, u"B-2 (11) · vel 1", {}, {}, true},
        DescribeCase{"noteStatusOnly", "note_on", {0x90}, u"—"},
        DescribeCase{"noteEmptyRaw", "note_off", {}, u"—"},
        DescribeCase{"noteFromEngineWithoutVelocity", "note_on", {0x90}, u"C4 (60)", 60},
        DescribeCase{"engineValuesWin", "note_on", {0x90, 0x3C, 0x64}, u"D4 (62) · vel 5", 62, 5},
        DescribeCase{"engineValuesNotMasked", "note_on", {}, u"G9 (200) · vel 300", 200, 300},
        DescribeCase{"rawDataMasked", "note_on", {0x90, 0xBC, 0xE4}, u"C4 (60) · vel 100"},
        DescribeCase{"twoByteNote", "note_on", {0x90, 0x3C}, u"C4 (60)"},
        DescribeCase{"polyAftertouch", "poly_aftertouch", {0xA0, 0x40, 0x25}, u"E4 (64) · 37"},
        DescribeCase{"polyAftertouchNoPressure", "poly_aftertouch", {0xA0, 0x40}, u"E4 (64) · 0"},
        DescribeCase{"polyAftertouchIgnoresEngine", "poly_aftertouch", {0xA0, 0x40, 0x25}, u"E4 (64) · 37", 1, 2},
        DescribeCase{"polyAftertouchShort", "poly_aftertouch", {0xA0}, u"—"},
        DescribeCase{"channelPressure", "channel_pressure", {0xD0, 0x5A}, u"90"},
        DescribeCase{"channelPressureMasked", "channel_pressure", {0xD0, 0xDA}, u"90"},
        DescribeCase{"channelPressureShort", "channel_pressure", {0xD0}, u"—"},
        DescribeCase{"ccNamed", "control_change", {0xB0, 0x07, 0x64}, u"CC 7 Volume = 100"},
        DescribeCase{"ccUnnamed", "control_change", {0xB0, 0x03, 0x40}, u"CC 3 = 64"},
        DescribeCase{"ccTwoBytes", "control_change", {0xB0, 0x07}, u"CC 7 Volume = 0"},
        DescribeCase{"ccMaskedController", "control_change", {0xB0, 0x87, 0xFF}, u"CC 7 Volume = 127"},
        DescribeCase{"ccShort", "control_change", {0xB0}, u"—"},
        DescribeCase{"programFromOne", "program_change", {0xC0, 0x00}, u"1"},
        DescribeCase{"programFromZero", "program_change", {0xC0, 0x00}, u"0", {}, {}, false, false},
        DescribeCase{"programTop", "program_change", {0xC0, 0x7F}, u"128"},
        DescribeCase{"programShort", "program_change", {0xC0}, u"—"},
        DescribeCase{"bendCenter", "pitch_bend", {0xE0, 0x00, 0x40}, u"0 (center)"},
        DescribeCase{"bendTop", "pitch_bend", {0xE0, 0x7F, 0x7F}, u"+8191"},
        DescribeCase{"bendBottom", "pitch_bend", {0xE0, 0x00, 0x00}, u"-8192"},
        DescribeCase{"bendJustAbove", "pitch_bend", {0xE0, 0x01, 0x40}, u"+1"},
        DescribeCase{"bendMasked", "pitch_bend", {0xE0, 0xFF, 0xFF}, u"+8191"},
        DescribeCase{"bendTwoBytes", "pitch_bend", {0xE0, 0x00}, u"—"},
        DescribeCase{"sysexRoland", "sysex", {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, u"Roland · 6 bytes"},
        DescribeCase{"sysexNovation", "sysex", {0xF0, 0x00, 0x20, 0x29, 0x01, 0xF7}, u"Novation · 6 bytes"},
        DescribeCase{"sysexUnknownThreeByte", "sysex", {0xF0, 0x00, 0x01, 0xF7}, u"SysEx · 4 bytes"},
        DescribeCase{"sysexShortThreeByte", "sysex", {0xF0, 0x00, 0x20}, u"SysEx · 3 bytes"},
        DescribeCase{"sysexEndOnly", "sysex", {0xF0, 0xF7}, u"SysEx · 2 bytes"},
        DescribeCase{"sysexEmpty", "sysex", {}, u"SysEx · 0 bytes"},
        DescribeCase{"songPosition", "song_position", {0xF2, 0x05, 0x00}, u"beat 2.2"},
        DescribeCase{"songPositionZero", "song_position", {0xF2, 0x00, 0x00}, u"beat 1.1"},
        DescribeCase{"songPositionHighByte", "song_position", {0xF2, 0x00, 0x01}, u"beat 33.1"},
        DescribeCase{"songPositionMax", "song_position", {0xF2, 0x7F, 0x7F}, u"beat 4096.4"},
        DescribeCase{"songPositionShort", "song_position", {0xF2, 0x05}, u""},
        DescribeCase{"songPositionByBytesAlone", "unknown", {0xF2, 0x85, 0x80}, u"beat 2.2"},
        DescribeCase{"songSelect", "song_select", {0xF3, 0x00}, u"song 1"},
        DescribeCase{"songSelectMasked", "song_select", {0xF3, 0xFF}, u"song 128"},
        DescribeCase{"songSelectShort", "song_select", {0xF3}, u""},
        DescribeCase{"clock", "clock", {0xF8}, u""},
        DescribeCase{"unknownEmpty", "unknown", {}, u""}),
    [](const testing::TestParamInfo<DescribeCase> &c) { return std::string(c.param.name); });

TEST(EventLabelTest, NamesByKindThenByStatusThenFromTheKind)
{
    const struct {
        const char *kind;
        Bytes raw;
        const char *expected;
    } cases[] = {
        {"note_on", {0x90, 0x3C, 0x64}, "Note On"},
        {"note_off", {}, "Note Off"},
        {"control_change", {}, "Control Change"},
        {"program_change", {}, "Program Change"},
        {"pitch_bend", {}, "Pitch Bend"},
        {"poly_aftertouch", {}, "Poly Aftertouch"},
        {"channel_pressure", {}, "Channel Pressure"},
        {"sysex", {}, "SysEx"},
        {"sysex", {0xF8}, "SysEx"}, // the kind wins over the first byte
        {"clock", {0xF8}, "Clock"},
        {"mtc_quarter_frame", {0xF1, 0x10}, "MTC Quarter Frame"},
        {"song_position", {0xF2, 0, 0}, "Song Position"},
        {"song_select", {0xF3, 0}, "Song Select"},
        {"tune_request", {0xF6}, "Tune Request"},
        {"start", {0xFA}, "Start"},
        {"continue", {0xFB}, "Continue"},
        {"stop", {0xFC}, "Stop"},
        {"active_sensing", {0xFE}, "Active Sensing"},
        {"reset", {0xFF}, "System Reset"},
        {"unknown", {0xF8}, "Clock"},
        {"system_common", {}, "System Common"},
        {"unknown", {}, "Unknown"},
        {"unknown", {0xF4}, "Unknown"},
        {"clock", {}, "Clock"},
        {"active_sensing", {}, "Active Sensing"},
        // Counts by kind have no bytes and read as the table's rows do.
        {"mtc_quarter_frame", {}, "MTC Quarter Frame"},
        {"reset", {}, "System Reset"},
        {"tune_request", {}, "Tune Request"},
        {"song_position", {}, "Song Position"},
        {"a__b_", {}, "A  B "},
        {"_x", {}, " X"},
        {"", {}, ""},
        {"mIxed_CASE", {}, "MIxed CASE"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eventLabel(QString::fromLatin1(c.kind), c.raw), QString::fromLatin1(c.expected)) << c.kind;
}

TEST(NoteNameTest, OctavesAndClamping)
{
    const struct {
        int note;
        bool middleC3;
        const char *expected;
    } cases[] = {
        {60, false, "C4"}, {60, true, "C3"}, {69, false, "A4"}, {0, false, "C-1"},   {0, true, "C-2"},
        {127, false, "G9"}, {127, true, "G8"}, {-5, false, "C-1"}, {200, false, "G9"}, {61, false, "C#4"},
        {11, false, "B-1"}, {12, false, "C0"}, {23, true, "B-1"}, {24, true, "C0"},   {70, false, "A#4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(noteName(c.note, c.middleC3), QString::fromLatin1(c.expected)) << c.note << " " << c.middleC3;
}

TEST(NoteNameTest, SharpsOnlyAcrossAnOctave)
{
    QStringList names;
    for (int note = 60; note < 72; ++note)
        names << noteName(note);
    EXPECT_EQ(names.join(u' '), QStringLiteral("C4 C#4 D4 D#4 E4 F4 F#4 G4 G#4 A4 A#4 B4"));
}

TEST(CcNameTest, EveryNamedControllerAndTheGaps)
{
    QStringList named;
    for (int controller = 0; controller < 128; ++controller)
        if (ccName(controller) != QStringLiteral("CC %1").arg(controller))
            named << QStringLiteral("%1 %2").arg(controller).arg(ccName(controller));
    EXPECT_EQ(named.join(QStringLiteral(", ")),
              QStringLiteral(
                  "0 Bank Select, 1 Modulation, 2 Breath, 4 Foot, 5 Portamento Time, 6 Data Entry, 7 Volume, "
                  "8 Balance, 10 Pan, 11 Expression, 12 Effect Control 1, 13 Effect Control 2, 16 General Purpose 1, "
                  "17 General Purpose 2, 18 General Purpose 3, 19 General Purpose 4, 32 Bank Select LSB, "
                  "33 Modulation LSB, 38 Data Entry LSB, 64 Sustain, 65 Portamento, 66 Sostenuto, 67 Soft Pedal, "
                  "68 Legato, 69 Hold 2, 70 Sound Variation, 71 Resonance, 72 Release Time, 73 Attack Time, "
                  "74 Cutoff, 75 Decay Time, 76 Vibrato Rate, 77 Vibrato Depth, 78 Vibrato Delay, "
                  "84 Portamento Control, 91 Reverb, 92 Tremolo, 93 Chorus, 94 Detune, 95 Phaser, "
                  "96 Data Increment, 97 Data Decrement, 98 NRPN LSB, 99 NRPN MSB, 100 RPN LSB, 101 RPN MSB, "
                  "120 All Sound Off, 121 Reset All Controllers, 122 Local Control, 123 All Notes Off, "
                  "124 Omni Off, 125 Omni On, 126 Mono On, 127 Poly On"));
    EXPECT_EQ(ccName(3), QStringLiteral("CC 3"));
    EXPECT_EQ(ccName(128), QStringLiteral("CC 128"));
    EXPECT_EQ(ccName(-1), QStringLiteral("CC -1"));
}

TEST(SysexManufacturerTest, EveryKnownIdAndWhatIsNotOne)
{
    QStringList oneByte;
    for (int id = 1; id < 256; ++id)
        if (const auto name = sysexManufacturer(Bytes{0xF0, std::uint8_t(id), 0xF7}))
            oneByte << QStringLiteral("%1 %2").arg(id, 2, 16, QLatin1Char('0')).arg(*name);
    EXPECT_EQ(oneByte.join(QStringLiteral(", ")),
              QStringLiteral("01 Sequential, 04 Moog, 06 Lexicon, 07 Kurzweil, 0f Ensoniq, 10 Oberheim, 18 E-mu, "
                             "1a ART, 33 Clavia (Nord), 3e Waldorf, 40 Kawai, 41 Roland, 42 Korg, 43 Yamaha, "
                             "44 Casio, 47 Akai, 7d Non-commercial, 7e Universal Non-Realtime, "
                             "7f Universal Realtime"));

    QStringList threeByte;
    for (int id = 0; id < 0x10000; ++id)
        if (const auto name = sysexManufacturer(Bytes{0xF0, 0x00, std::uint8_t(id >> 8), std::uint8_t(id)}))
            threeByte << QStringLiteral("%1 %2").arg(id, 4, 16, QLatin1Char('0')).arg(*name);
    EXPECT_EQ(threeByte.join(QStringLiteral(", ")),
              QStringLiteral("000e Alesis, 0066 Mackie, 2029 Novation, 2032 Behringer, 2033 Access, 203c Elektron, "
                             "206b Arturia, 2109 Native Instruments, 2110 ROLI, 2132 Expressive E"));

    EXPECT_FALSE(sysexManufacturer(Bytes{}));
    EXPECT_FALSE(sysexManufacturer(Bytes{0xF0}));
    EXPECT_FALSE(sysexManufacturer(Bytes{0x90, 0x41, 0x10})) << "only System Exclusive has a maker";
    EXPECT_FALSE(sysexManufacturer(Bytes{0xF0, 0x00, 0x20})) << "a three-byte ID needs all three bytes";
    EXPECT_FALSE(sysexManufacturer(Bytes{0xF0, 0x00, 0x00, 0x00}));
}

TEST(ClockSteadinessTest, TempoFromTheSpanJitterFromTheScatter)
{
    // A 120 BPM clock (20.833 ms) as a cycle-start path hands it over: its intervals rounded
    // to a 5.333 ms period, 16.0 ms in 3 of 32 and 21.333 ms in the others; the median
    // would read 117.2.
    std::vector<double> rounded;
    for (int i = 0; i < 32; ++i)
        rounded.push_back(i % 32 < 3 ? 16.0 : 64.0 / 3);
    const struct {
        const char *what;
        std::vector<double> intervals;
        std::optional<double> bpm;
        double jitterMs;
    } cases[] = {
        {"steady", std::vector<double>(24, 20.0), 125.0, 0.0},
        {"exact 120 BPM", std::vector<double>(48, 1000.0 / 48), 120.0, 0.0},
        {"rounded to periods", rounded, 60000.0 / (24 * (3 * 16.0 + 29 * 64.0 / 3) / 32), 1.56},
        {"too few", std::vector<double>(5, 20.0), std::nullopt, 0},
        {"none", {}, std::nullopt, 0},
        {"glitches and a pause left out, too few left", {20, 20, 20, 20, 20, 0.4, 250}, std::nullopt, 0},
        {"glitches and a pause left out", {20, 20, 20, 20, 20, 20, 0.4, 250, 0.5, 200}, 125.0, 0.0},
        {"uneven", {10, 30, 10, 30, 10, 30}, 125.0, 10.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto clock = clockSteadiness(c.intervals);
        ASSERT_EQ(clock.has_value(), c.bpm.has_value());
        if (!clock)
            continue;
        EXPECT_NEAR(clock->bpm, *c.bpm, 1e-9);
        EXPECT_NEAR(clock->jitterMs, c.jitterMs, 0.01);
        EXPECT_EQ(clock->shortestMs, *std::min_element(c.intervals.begin(), c.intervals.end(), [](double a, double b) {
            return (a > 0.5 && a < 200 ? a : 1e9) < (b > 0.5 && b < 200 ? b : 1e9);
        }));
    }
    EXPECT_NEAR(clockSteadiness(rounded)->bpm, 120.0, 0.05) << "the rounded clock reads its true tempo";
}

TEST(HexTextTest, LowerCasePairsOrADash)
{
    EXPECT_EQ(hexText(Bytes{0x90, 0x3C, 0x64}), QStringLiteral("90 3c 64"));
    EXPECT_EQ(hexText(Bytes{0x00, 0x0F, 0xFF}), QStringLiteral("00 0f ff"));
    EXPECT_EQ(hexText(Bytes{0xF8}), QStringLiteral("f8"));
    EXPECT_EQ(hexText(Bytes{}), QString::fromUtf16(u"—"));
}
