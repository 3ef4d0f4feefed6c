#pragma once
// Calls the engine the way the app does: arguments encoded into an engine-allocated
// buffer, dispatch through the C ABI, the one reply collected from the reply hook.
#include "tonoscope_engine.h"

#include <tonoscope/wire/function_ids.h>
#include <tonoscope/wire/records.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tonoscope::test {

struct Reply {
    std::uint8_t action = 0xFF;
    std::vector<std::uint8_t> payload;

    // The payload as an error text; fails the test when the reply is not an error.
    std::string errorText() const;
    wire::Reader reader() const { return wire::Reader(payload); }
};

class EngineCaller {
public:
    // Chooses the backend for this process before the engine starts.
    static void useBackend(const char *name);

    static Reply call(wire::FunctionId id, const wire::Writer &args = {});
    static Reply callRaw(std::int32_t id, const std::vector<std::uint8_t> &args);
    // Dispatches without waiting; the reply arrives for `port`.
    static std::int64_t dispatchAsync(std::int32_t id, const std::vector<std::uint8_t> &args);
    static Reply awaitReply(std::int64_t port);
    // How many replies arrived for port (to prove "exactly one").
    static int replyCount(std::int64_t port);
};

// Typed calls that expect success and fail the test otherwise.
std::vector<wire::PortInfoDto> listInputs();
std::vector<wire::PortInfoDto> listOutputs();
wire::LoopbackDto createLoopback(const std::string &name);
void expectOk(const Reply &reply);
Reply callWithPort(wire::FunctionId id, const std::string &port);
Reply send(const std::string &port, const std::vector<std::uint8_t> &bytes);
std::vector<wire::EventDto> lastEvents(std::uint64_t since, std::uint32_t max);
wire::StatsDto stats();
std::vector<wire::NoteDto> activeNotes();
Reply addRoute(const std::string &from, const std::string &to, std::int32_t transpose = 0,
               const std::vector<std::uint8_t> &filter = {});
// The same call as a caller that knows route options makes it.
Reply addRouteWithOptions(const std::string &from, const std::string &to, std::int32_t transpose,
                          const wire::RouteOptionsDto &options);
Reply setRouteTransform(const std::string &routeId, std::int32_t transpose, const wire::RouteOptionsDto &options);

// Polls lastEvents until `count` events after `since` arrived or the time is up.
std::vector<wire::EventDto> waitForEvents(std::uint64_t since, std::size_t count,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(5));
// The newest sequence number now in the history (0 when empty).
std::uint64_t newestSeq();

} // namespace tonoscope::test
