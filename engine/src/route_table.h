#pragma once
// Routes from an input to an output. The control thread edits the table; the
// recorder thread reads it for every forwarded message.
#include "port_state.h"

#include <tonoscope/wire/records.h>

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tonoscope::engine {

struct Route {
    std::string id;
    std::string from;
    std::string to;
    bool enabled = true;
    std::int32_t transpose = 0;
    // Status bytes that are not forwarded: a channel status (0x80-0xEF) drops that kind on
    // every channel, a system status (0xF0-0xFF) drops exactly that message. Empty forwards all.
    std::vector<std::uint8_t> filterBytes;
    std::shared_ptr<OutputState> target;
    wire::RouteOptionsDto options;
    // Why the engine switched the route off by itself (wire::routeHaltFeedback); cleared
    // when it is switched on or off by request.
    std::string haltReason;
};

class RouteTable {
public:
    // Control thread.
    std::string add(Route route);
    Route remove(const std::string &id); // throws EngineError for an unknown id
    void setEnabled(const std::string &id, bool enabled);
    void setTransform(const std::string &id, std::int32_t transpose, const wire::RouteOptionsDto &options);
    // Switches an enabled route off and says why; false when it is gone or already off.
    // Any thread.
    bool halt(const std::string &id, const std::string &reason);
    // The same for the route between two ports; gives its id, empty when none was halted.
    std::string haltBetween(const std::string &from, const std::string &to, const std::string &reason);
    std::vector<wire::RouteDto> list() const;
    bool contains(const std::string &from, const std::string &to) const;
    std::vector<std::pair<std::string, std::string>> edges() const;
    // The routes that forward now: id, source, target.
    struct Edge {
        std::string id;
        std::string from;
        std::string to;
    };
    std::vector<Edge> enabledEdges() const;

    // Recorder thread: calls forward for every enabled route of source, with the
    // message as that route forwards it (transformed), skipping messages it does not pass.
    void forEachTarget(const std::string &source, std::span<const std::uint8_t> bytes,
                       const std::function<void(OutputState &, std::span<const std::uint8_t>)> &forward) const;

private:
    mutable std::mutex _mutex;
    std::vector<Route> _routes;
    unsigned _nextId = 1;
};

} // namespace tonoscope::engine
