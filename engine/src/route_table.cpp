/*
 * Keeps the routes in insertion order under one mutex, so control-thread edits and recorder-thread
 * forwarding never see a half-changed route. Routes are found by a linear search on id. Their ids
 * come from a rising counter (route-1, route-2, ...), and removing a route does not free its
 * number. forEachTarget holds the lock while it calls the forwarding callback for each matching
 * route.
 */
#include "route_table.h"

#include "engine_error.h"
#include "routed_message.h"

#include <algorithm>
#include <array>

namespace tonoscope::engine {

std::string RouteTable::add(Route route)
{
    std::lock_guard lock(_mutex);
    // Any id the caller put in the route is overwritten.
    route.id = "route-" + std::to_string(_nextId++);
    _routes.push_back(std::move(route));
    return _routes.back().id;
}

Route RouteTable::remove(const std::string &id)
{
    std::lock_guard lock(_mutex);
    const auto it = std::find_if(_routes.begin(), _routes.end(), [&](const Route &r) { return r.id == id; });
    if (it == _routes.end())
        throw EngineError("unknown route '" + id + "'");
    // The removed route, with its target pointer, goes back to the caller, which decides what to
    // do with the output it referred to.
    Route removed = std::move(*it);
    _routes.erase(it);
    return removed;
}

void RouteTable::setEnabled(const std::string &id, bool enabled)
{
    std::lock_guard lock(_mutex);
    const auto it = std::find_if(_routes.begin(), _routes.end(), [&](const Route &r) { return r.id == id; });
    if (it == _routes.end())
        throw EngineError("unknown route '" + id + "'");
    it->enabled = enabled;
    // A request to switch the route on or off clears any reason the engine gave for halting it.
    it->haltReason.clear();
}

bool RouteTable::halt(const std::string &id, const std::string &reason)
{
    std::lock_guard lock(_mutex);
    const auto it = std::find_if(_routes.begin(), _routes.end(), [&](const Route &r) { return r.id == id; });
    // A route already off is left alone, so a halt never overwrites the state of a route switched
    // off by request.
    if (it == _routes.end() || !it->enabled)
        return false;
    it->enabled = false;
    it->haltReason = reason;
    return true;
}

std::string RouteTable::haltBetween(const std::string &from, const std::string &to, const std::string &reason)
{
    std::lock_guard lock(_mutex);
    for (Route &r : _routes) {
        // Only the first enabled route between the two ports is halted, even when several join
        // them.
        if (r.from == from && r.to == to && r.enabled) {
            r.enabled = false;
            r.haltReason = reason;
            return r.id;
        }
    }
    return {};
}

void RouteTable::setTransform(const std::string &id, std::int32_t transpose, const wire::RouteOptionsDto &options)
{
    std::lock_guard lock(_mutex);
    const auto it = std::find_if(_routes.begin(), _routes.end(), [&](const Route &r) { return r.id == id; });
    if (it == _routes.end())
        throw EngineError("unknown route '" + id + "'");
    it->transpose = transpose;
    it->options = options;
}

std::vector<wire::RouteDto> RouteTable::list() const
{
    std::lock_guard lock(_mutex);
    std::vector<wire::RouteDto> list;
    for (const Route &r : _routes)
        list.push_back({r.id, r.from, r.to, r.enabled, r.transpose, r.filterBytes, r.options, r.haltReason});
    return list;
}

bool RouteTable::contains(const std::string &from, const std::string &to) const
{
    std::lock_guard lock(_mutex);
    // Disabled routes count too, unlike in enabledEdges.
    return std::any_of(_routes.begin(), _routes.end(), [&](const Route &r) { return r.from == from && r.to == to; });
}

std::vector<std::pair<std::string, std::string>> RouteTable::edges() const
{
    std::lock_guard lock(_mutex);
    std::vector<std::pair<std::string, std::string>> edges;
    for (const Route &r : _routes)
        edges.emplace_back(r.from, r.to);
    return edges;
}

std::vector<RouteTable::Edge> RouteTable::enabledEdges() const
{
    std::lock_guard lock(_mutex);
    std::vector<Edge> edges;
    for (const Route &r : _routes)
        if (r.enabled)
            edges.push_back({r.id, r.from, r.to});
    return edges;
}

void RouteTable::forEachTarget(const std::string &source, std::span<const std::uint8_t> bytes,
                               const std::function<void(OutputState &, std::span<const std::uint8_t>)> &forward) const
{
    std::lock_guard lock(_mutex);
    // One buffer serves every route in the loop. A transformed span points into it, so forward
    // must finish with the bytes before the next route overwrites them.
    std::array<std::uint8_t, 3> moved{};
    for (const Route &r : _routes) {
        if (!r.enabled || r.from != source)
            continue;
        // Every route in the table must have its target set, because it is dereferenced here for
        // each message the route passes.
        if (const auto routed = routedMessage(r.transpose, r.filterBytes, r.options, bytes, moved); !routed.empty())
            forward(*r.target, routed);
    }
}

} // namespace tonoscope::engine
