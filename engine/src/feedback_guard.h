#pragma once
// Notices a route whose messages come back to its own source through something the engine
// cannot see (a peer that echoes its input, a cable from an output back into an input):
// the same message the route forwarded arrives again at its source, over and over.
// Recorder thread only.
//
// System real-time messages are left out: a clock repeats the same byte up to a few hundred
// times a second without any loop.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tonoscope::engine {

class FeedbackGuard {
public:
    // A message forwarded counts as coming back when it arrives again within this time.
    static constexpr std::int64_t returnWindowNs = 1'000'000'000;
    // Returns of one message within one window that make a route count as feeding back:
    // more than a player or a sequencer repeats one identical message in a second (a
    // 32nd-note hi-hat at 150 bpm is 20), while a loop brings each message it carries back
    // once per JACK cycle or MIDI round trip (a hundred times a second and more).
    static constexpr std::uint32_t returnsToHalt = 60;

    // A message arrived at `source`; gives the targets of the routes from it that this
    // return made cross the limit (each said once, then watched afresh).
    std::vector<std::string> arrived(const std::string &source, std::span<const std::uint8_t> bytes, std::int64_t nowNs);
    // The route from `source` to `target` forwarded `bytes`.
    void forwarded(const std::string &source, const std::string &target, std::span<const std::uint8_t> bytes,
                   std::int64_t nowNs);

private:
    // One message a route forwarded: when it last did, and how often it came back since
    // windowStart. Counted per message, so a stream of several repeated messages (Note On
    // and Note Off of one note) adds nothing up.
    struct Sent {
        std::int64_t lastForwardNs = 0;
        std::int64_t windowStartNs = 0;
        std::uint32_t returns = 0;
    };
    struct Watch {
        std::unordered_map<std::uint64_t, Sent> sent; // by message hash
    };
    static bool watched(std::span<const std::uint8_t> bytes) { return !bytes.empty() && bytes[0] < 0xF8; }
    static std::uint64_t hashOf(std::span<const std::uint8_t> bytes);

    std::map<std::pair<std::string, std::string>, Watch> _watches; // by source, target
};

} // namespace tonoscope::engine
