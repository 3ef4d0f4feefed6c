/*
 * Test helper that calls the engine through its C ABI and collects the replies. dispatchAsync
 * copies the encoded arguments into an engine-allocated buffer, gives the call a fresh port and
 * dispatches it. The reply hook files each reply under its port and wakes every waiter, and
 * awaitReply blocks on that until a reply for the port is there. The typed wrappers build
 * arguments with wire::Writer, require action 0, then decode the whole payload.
 */
#include "engine_caller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace tonoscope::test {

namespace {

std::mutex mutex;
std::condition_variable arrived;
std::map<std::int64_t, std::vector<Reply>> replies;
// Ports start at 1 and are atomic, so calls dispatched from several threads never share a reply
// slot.
std::atomic<std::int64_t> nextPort{1};

// The first reply byte is the action and the rest is the payload. A zero-length reply is kept as a
// default Reply with its action still unset.
void onReply(std::int64_t port, const std::uint8_t *reply, std::int32_t length)
{
    Reply r;
    if (length > 0) {
        r.action = reply[0];
        r.payload.assign(reply + 1, reply + length);
    }
    {
        std::lock_guard lock(mutex);
        replies[port].push_back(std::move(r));
    }
    // Notified after the lock is released, so woken waiters do not block straight away on the
    // mutex.
    arrived.notify_all();
}

} // namespace

std::string Reply::errorText() const
{
    EXPECT_EQ(action, 1) << "expected an error reply";
    // An error payload must be exactly one text; trailing bytes make expectEnd throw, which is
    // reported here as a failure.
    try {
        auto r = reader();
        std::string text = r.readText();
        r.expectEnd();
        return text;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "error payload does not decode: " << e.what();
        return {};
    }
}

void EngineCaller::useBackend(const char *name)
{
    setenv("TONOSCOPE_MIDI_BACKEND", name, 1);
    // The hook is installed again on every dispatch, so calls work even when useBackend was never
    // called.
    tonoscope_engine_set_reply_hook(&onReply);
}

std::int64_t EngineCaller::dispatchAsync(std::int32_t id, const std::vector<std::uint8_t> &args)
{
    tonoscope_engine_set_reply_hook(&onReply);
    const auto size = static_cast<std::int32_t>(args.size());
    std::uint8_t *buffer = tonoscope_engine_buffer_alloc(0);
    buffer = tonoscope_engine_buffer_resize(buffer, size);
    if (!args.empty())
        std::copy(args.begin(), args.end(), buffer);
    const std::int64_t port = nextPort++;
    tonoscope_engine_dispatch(id, port, buffer, size, size);
    return port;
}

Reply EngineCaller::awaitReply(std::int64_t port)
{
    std::unique_lock lock(mutex);
    // replies[port] creates an empty entry for an unknown port, so the predicate is safe from the
    // first check.
    if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return !replies[port].empty(); })) {
        ADD_FAILURE() << "no reply for port " << port;
        return {};
    }
    // The reply is copied, not removed, so replyCount still sees it along with any later reply for
    // the same port.
    return replies[port].front();
}

int EngineCaller::replyCount(std::int64_t port)
{
    std::lock_guard lock(mutex);
    return static_cast<int>(replies[port].size());
}

Reply EngineCaller::callRaw(std::int32_t id, const std::vector<std::uint8_t> &args)
{
    return awaitReply(dispatchAsync(id, args));
}

Reply EngineCaller::call(wire::FunctionId id, const wire::Writer &args)
{
    return callRaw(static_cast<std::int32_t>(id), args.bytes());
}

void expectOk(const Reply &reply)
{
    // The decoded error text is reported before the action check fails, so the failure shows why
    // the engine refused.
    if (reply.action == 1)
        ADD_FAILURE() << "engine error: " << reply.errorText();
    EXPECT_EQ(reply.action, 0);
}

namespace {

template <typename Record>
std::vector<Record> okList(const Reply &reply, const char *what)
{
    expectOk(reply);
    auto r = reply.reader();
    return wire::decodeWholeList<Record>(r, what);
}

} // namespace

std::vector<wire::PortInfoDto> listInputs()
{
    return okList<wire::PortInfoDto>(EngineCaller::call(wire::FunctionId::ListInputPorts), "inputs");
}

std::vector<wire::PortInfoDto> listOutputs()
{
    return okList<wire::PortInfoDto>(EngineCaller::call(wire::FunctionId::ListOutputPorts), "outputs");
}

wire::LoopbackDto createLoopback(const std::string &name)
{
    wire::Writer w;
    w.writeText(name);
    const Reply reply = EngineCaller::call(wire::FunctionId::CreateLoopback, w);
    expectOk(reply);
    auto r = reply.reader();
    return wire::decodeWhole<wire::LoopbackDto>(r, "loopback");
}

Reply callWithPort(wire::FunctionId id, const std::string &port)
{
    wire::Writer w;
    w.writeText(port);
    return EngineCaller::call(id, w);
}

Reply send(const std::string &port, const std::vector<std::uint8_t> &bytes)
{
    wire::Writer w;
    w.writeText(port);
    w.writeBytes(bytes);
    return EngineCaller::call(wire::FunctionId::Send, w);
}

std::vector<wire::EventDto> lastEvents(std::uint64_t since, std::uint32_t max)
{
    wire::Writer w;
    w.writeU64(since);
    w.writeU32(max);
    return okList<wire::EventDto>(EngineCaller::call(wire::FunctionId::LastEvents, w), "events");
}

wire::StatsDto stats()
{
    const Reply reply = EngineCaller::call(wire::FunctionId::Stats);
    expectOk(reply);
    auto r = reply.reader();
    return wire::decodeWhole<wire::StatsDto>(r, "stats");
}

std::vector<wire::NoteDto> activeNotes()
{
    return okList<wire::NoteDto>(EngineCaller::call(wire::FunctionId::ActiveNotes), "notes");
}

Reply addRoute(const std::string &from, const std::string &to, std::int32_t transpose,
               const std::vector<std::uint8_t> &filter)
{
    wire::Writer w;
    w.writeText(from);
    w.writeText(to);
    w.writeI32(transpose);
    w.writeBytes(filter);
    return EngineCaller::call(wire::FunctionId::AddRoute, w);
}

Reply addRouteWithOptions(const std::string &from, const std::string &to, std::int32_t transpose,
                          const wire::RouteOptionsDto &options)
{
    wire::Writer w;
    w.writeText(from);
    w.writeText(to);
    w.writeI32(transpose);
    // An empty filter takes its place before the options, so the arguments keep addRoute's layout.
    w.writeBytes({});
    encode(w, options);
    return EngineCaller::call(wire::FunctionId::AddRoute, w);
}

Reply setRouteTransform(const std::string &routeId, std::int32_t transpose, const wire::RouteOptionsDto &options)
{
    wire::Writer w;
    w.writeText(routeId);
    w.writeI32(transpose);
    encode(w, options);
    return EngineCaller::call(wire::FunctionId::SetRouteTransform, w);
}

std::vector<wire::EventDto> waitForEvents(std::uint64_t since, std::size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<wire::EventDto> all;
    while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
        // Each later page starts after the newest event already collected, so no event is fetched
        // twice.
        auto page = lastEvents(all.empty() ? since : all.back().seq, 1000);
        if (page.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        all.insert(all.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    }
    return all;
}

// Reads pages of up to 65536 events from seq 0 until one comes back empty, then returns the last
// seq seen. If the history is empty, the first page is empty and 0 is returned.
std::uint64_t newestSeq()
{
    std::uint64_t seq = 0;
    for (;;) {
        const auto page = lastEvents(seq, 65536);
        if (page.empty())
            return seq;
        seq = page.back().seq;
    }
}

} // namespace tonoscope::test
