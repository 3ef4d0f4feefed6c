// What a route makes of each message: types, channels, remap, transpose and velocity,
// alone and together, as the recorder thread and the JACK cycle both forward it.
#include "routed_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tonoscope::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using wire::RouteOptionsDto;
using wire::RouteVelocity;

// One table row: the route's transpose in semitones, its filter bytes, its options, the message
// that arrives and the bytes expected out. An empty out means the route forwards nothing.
struct TransformCase {
    const char *name;
    std::int32_t transpose;
    Bytes filterBytes;
    RouteOptionsDto options;
    Bytes in;
    Bytes out; // empty: not forwarded
};

// Each helper sets one option and leaves the rest of RouteOptionsDto at its defaults, so a row
// that uses it tests that option alone.
RouteOptionsDto types(std::uint8_t t)
{
    return {.types = t};
}
// Bit n-1 stands for channel n. So 0x000F is channels 1 to 4, which drops 0x94 (channel 5), and
// 0x8000 is channel 16 alone.
RouteOptionsDto channels(std::uint16_t c)
{
    return {.channels = c};
}
// The target channel counts from 1, so toChannel(10) writes 9 into the low nibble of the status:
// 0x90 becomes 0x99.
RouteOptionsDto toChannel(std::uint8_t c)
{
    return {.toChannel = c};
}
RouteOptionsDto fixed(std::uint8_t v)
{
    return {.velocityMode = RouteVelocity::fixed, .velocity = v};
}
// The velocity is a percentage of the incoming one, rounded and held within 1..127, as the rows
// show. 99 at 50 gives 49.5, rounded to 50. 10 at 1 gives 0.1, raised to 1. 100 at 200 gives 200,
// cut to 127.
RouteOptionsDto percent(std::uint8_t v)
{
    return {.velocityMode = RouteVelocity::percent, .velocity = v};
}

// A complete system exclusive message from F0 to F7, which the rows either pass unchanged or drop
// whole.
const Bytes identity{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// Trace of the row everything at once: 0x91 is a Note On on channel 2, and bit 1 of 0x0002 lets it
// through. The remap to 3 gives 0x92, transpose -24 takes note 64 to 40, and 150 percent takes
// velocity 80 to 120. A transposed note outside 0..127 drops the whole message. A filter byte of
// 0xB0 also drops Control Change on channel 4, as 0xB3 shows.
const TransformCase cases[] = {
    // A route without options is today's route: everything passes as it came.
    {"plain note", 0, {}, {}, {0x90, 60, 100}, {0x90, 60, 100}},
    {"plain sysex", 0, {}, {}, identity, identity},
    {"plain clock", 0, {}, {}, {0xF8}, {0xF8}},
    {"plain running data byte", 0, {}, {}, {0x3C}, {0x3C}},

    // Types alone.
    {"notes only pass a note off", 0, {}, types(wire::routeNotes), {0x83, 60, 0}, {0x83, 60, 0}},
    {"notes only drop cc", 0, {}, types(wire::routeNotes), {0xB0, 7, 100}, {}},
    {"notes only drop sysex", 0, {}, types(wire::routeNotes), identity, {}},
    {"notes only drop clock", 0, {}, types(wire::routeNotes), {0xF8}, {}},
    {"cc type passes cc", 0, {}, types(wire::routeControlChange), {0xB5, 1, 64}, {0xB5, 1, 64}},
    {"aftertouch covers poly", 0, {}, types(wire::routeAftertouch), {0xA0, 60, 10}, {0xA0, 60, 10}},
    {"aftertouch covers channel pressure", 0, {}, types(wire::routeAftertouch), {0xD0, 10}, {0xD0, 10}},
    {"program type", 0, {}, types(wire::routeProgramChange), {0xC2, 5}, {0xC2, 5}},
    {"pitch bend type", 0, {}, types(wire::routePitchBend), {0xE0, 0, 64}, {0xE0, 0, 64}},
    {"sysex type passes sysex", 0, {}, types(wire::routeSysex), identity, identity},
    {"clock type passes active sensing", 0, {}, types(wire::routeClock), {0xFE}, {0xFE}},
    {"clock type drops start", 0, {}, types(wire::routeClock), {0xFA}, {}},
    {"system type passes start", 0, {}, types(wire::routeSystem), {0xFA}, {0xFA}},
    {"system type passes song position", 0, {}, types(wire::routeSystem), {0xF2, 0, 8}, {0xF2, 0, 8}},
    {"system type drops clock", 0, {}, types(wire::routeSystem), {0xF8}, {}},
    {"no types drop everything", 0, {}, types(0), {0x90, 60, 100}, {}},
    {"a chosen type drops a stray data byte", 0, {}, types(wire::routeNotes), {0x3C}, {}},

    // Channels alone; channel-less messages are not theirs to drop.
    {"channel 1 of 1-4 passes", 0, {}, channels(0x000F), {0x90, 60, 100}, {0x90, 60, 100}},
    {"channel 4 of 1-4 passes", 0, {}, channels(0x000F), {0xB3, 7, 1}, {0xB3, 7, 1}},
    {"channel 5 of 1-4 dropped", 0, {}, channels(0x000F), {0x94, 60, 100}, {}},
    {"channel 16 alone", 0, {}, channels(0x8000), {0xCF, 3}, {0xCF, 3}},
    {"channels leave sysex", 0, {}, channels(0x0001), identity, identity},
    {"channels leave clock", 0, {}, channels(0x0001), {0xF8}, {0xF8}},

    // Remap alone.
    {"remap note to 10", 0, {}, toChannel(10), {0x90, 36, 90}, {0x99, 36, 90}},
    {"remap pitch bend keeps data", 0, {}, toChannel(2), {0xE5, 0x12, 0x34}, {0xE1, 0x12, 0x34}},
    {"remap program keeps its two bytes", 0, {}, toChannel(16), {0xC0, 7}, {0xCF, 7}},
    {"remap to own channel unchanged", 0, {}, toChannel(1), {0x80, 60, 64}, {0x80, 60, 64}},
    {"remap leaves sysex", 0, {}, toChannel(10), identity, identity},
    {"remap leaves clock", 0, {}, toChannel(10), {0xF8}, {0xF8}},

    // Transpose alone.
    {"transpose up an octave", 12, {}, {}, {0x90, 60, 100}, {0x90, 72, 100}},
    {"transpose note off too", 12, {}, {}, {0x80, 60, 0}, {0x80, 72, 0}},
    {"transpose poly aftertouch", -12, {}, {}, {0xA0, 60, 5}, {0xA0, 48, 5}},
    {"transpose to 127 kept", 48, {}, {}, {0x90, 79, 1}, {0x90, 127, 1}},
    {"transpose past 127 dropped", 48, {}, {}, {0x90, 80, 1}, {}},
    {"transpose to 0 kept", -48, {}, {}, {0x90, 48, 1}, {0x90, 0, 1}},
    {"transpose below 0 dropped", -48, {}, {}, {0x90, 47, 1}, {}},
    {"transpose leaves cc", 12, {}, {}, {0xB0, 60, 1}, {0xB0, 60, 1}},

    // Velocity alone: Note Off and Note On 0 keep theirs.
    {"fixed velocity", 0, {}, fixed(100), {0x90, 60, 3}, {0x90, 60, 100}},
    {"fixed velocity leaves note off", 0, {}, fixed(100), {0x80, 60, 40}, {0x80, 60, 40}},
    {"fixed velocity leaves note on 0", 0, {}, fixed(100), {0x90, 60, 0}, {0x90, 60, 0}},
    {"fixed velocity leaves aftertouch", 0, {}, fixed(100), {0xA0, 60, 40}, {0xA0, 60, 40}},
    {"half velocity", 0, {}, percent(50), {0x90, 60, 100}, {0x90, 60, 50}},
    {"half velocity rounds", 0, {}, percent(50), {0x90, 60, 99}, {0x90, 60, 50}},
    {"double velocity clamps at 127", 0, {}, percent(200), {0x90, 60, 100}, {0x90, 60, 127}},
    {"tiny velocity clamps at 1", 0, {}, percent(1), {0x90, 60, 10}, {0x90, 60, 1}},
    {"percent leaves note off", 0, {}, percent(200), {0x80, 60, 100}, {0x80, 60, 100}},

    // Combined, as a user sets them up.
    {"ch 1-4 to 10 notes only +12",
     12,
     {},
     {.types = wire::routeNotes, .channels = 0x000F, .toChannel = 10},
     {0x92, 60, 100},
     {0x99, 72, 100}},
    {"ch 1-4 to 10 notes only drops channel 5",
     12,
     {},
     {.types = wire::routeNotes, .channels = 0x000F, .toChannel = 10},
     {0x94, 60, 100},
     {}},
    {"ch 1-4 to 10 notes only drops cc on 1",
     12,
     {},
     {.types = wire::routeNotes, .channels = 0x000F, .toChannel = 10},
     {0xB0, 7, 100},
     {}},
    {"everything at once",
     -24,
     {},
     {.types = wire::routeNotes | wire::routeSysex, .channels = 0x0002, .toChannel = 3,
      .velocityMode = RouteVelocity::percent, .velocity = 150},
     {0x91, 64, 80},
     {0x92, 40, 120}},
    {"everything at once passes sysex whole",
     -24,
     {},
     {.types = wire::routeNotes | wire::routeSysex, .channels = 0x0002, .toChannel = 3,
      .velocityMode = RouteVelocity::percent, .velocity = 150},
     identity,
     identity},
    {"remap and transpose dropped together", 12, {}, toChannel(5), {0x90, 120, 100}, {}},
    {"filter bytes still drop", 0, {0xB0}, toChannel(5), {0xB3, 7, 1}, {}},
    {"filter bytes and remap pass the rest", 0, {0xB0}, toChannel(5), {0x93, 7, 1}, {0x94, 7, 1}},
};

// An empty fixture; each row of cases becomes one run of the test below.
class RouteTransform : public testing::TestWithParam<TransformCase> {};

TEST_P(RouteTransform, ForwardsWhatTheRouteMakesOfTheMessage)
{
    const TransformCase &c = GetParam();
    // The scratch array starts at 0xEE, a value found in no expected output, so a result that kept
    // any unwritten byte of it would fail the comparison.
    std::array<std::uint8_t, 3> changed{0xEE, 0xEE, 0xEE};
    const auto routed = routedMessage(c.transpose, c.filterBytes, c.options, c.in, changed);
    // The returned range is copied into a vector so that an empty result compares equal to an
    // empty out.
    EXPECT_EQ(Bytes(routed.begin(), routed.end()), c.out);
}

// Test names may hold only letters, digits and underscores, so every other character becomes an
// underscore: ch 1-4 to 10 notes only +12 becomes ch_1_4_to_10_notes_only__12. The cast keeps
// std::isalnum from getting a negative char.
INSTANTIATE_TEST_SUITE_P(Cases, RouteTransform, testing::ValuesIn(cases), [](const auto &testInfo) {
    std::string name = testInfo.param.name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

} // namespace
} // namespace tonoscope::engine
