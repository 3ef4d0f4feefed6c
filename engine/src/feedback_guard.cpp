/*
 * Detects routes whose forwarded messages keep coming back to their source. forwarded records, for
 * each source and target, a hash and a time for every non-real-time message sent. arrived looks
 * that hash up on every route from the source, counts returns within a one-second window and
 * reports the routes that reach returnsToHalt.
 */
#include "feedback_guard.h"

namespace tonoscope::engine {

namespace {
// Forget forwards older than the window once a route has sent this many distinct messages.
constexpr std::size_t prunePast = 512;
} // namespace

std::uint64_t FeedbackGuard::hashOf(std::span<const std::uint8_t> bytes)
{
    // FNV-1a, with the length, so a SysEx and its prefix differ.
    std::uint64_t hash = 1469598103934665603ull ^ bytes.size();
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<std::string> FeedbackGuard::arrived(const std::string &source, std::span<const std::uint8_t> bytes,
                                                std::int64_t nowNs)
{
    std::vector<std::string> crossed;
    if (!watched(bytes))
        return crossed;
    const std::uint64_t hash = hashOf(bytes);
    // The map orders by source, then target, so starting at an empty target visits exactly the
    // routes from source.
    for (auto it = _watches.lower_bound({source, std::string()}); it != _watches.end() && it->first.first == source;
         ++it) {
        Watch &watch = it->second;
        const auto found = watch.sent.find(hash);
        if (found == watch.sent.end() || nowNs - found->second.lastForwardNs > returnWindowNs)
            continue;
        Sent &sent = found->second;
        // A fresh entry has windowStartNs 0, so its first return always opens a new window.
        if (nowNs - sent.windowStartNs > returnWindowNs) {
            sent.windowStartNs = nowNs;
            sent.returns = 0;
        }
        if (++sent.returns >= returnsToHalt) {
            crossed.push_back(it->first.second);
            // Resetting the whole watch forgets every message of the route, so it is reported once
            // and then counted afresh.
            watch = Watch{};
        }
    }
    return crossed;
}

void FeedbackGuard::forwarded(const std::string &source, const std::string &target, std::span<const std::uint8_t> bytes,
                              std::int64_t nowNs)
{
    if (!watched(bytes))
        return;
    Watch &watch = _watches[{source, target}];
    // Stale entries are swept only past 512, so the usual call does a single map insert.
    if (watch.sent.size() > prunePast)
        std::erase_if(watch.sent,
                      [nowNs](const auto &entry) { return nowNs - entry.second.lastForwardNs > returnWindowNs; });
    watch.sent[hashOf(bytes)].lastForwardNs = nowNs;
}

} // namespace tonoscope::engine
