/*
 * Turns the engine's asynchronous C entry points into blocking calls: call installs the reply
 * hook, dispatches, and sleeps on a condition variable until onReply stores the reply. ok,
 * okRecord and okList decode a success reply or throw with the engine's error text. All state is
 * static, so only one call can be outstanding at a time.
 */
#pragma once
// Blocking engine calls for benchmarks and probes: dispatch through the C ABI and wait
// for the one reply on the reply hook.
#include "tonoscope_engine.h"

#include <tonoscope/wire/function_ids.h>
#include <tonoscope/wire/records.h>
#include <tonoscope/wire/reply.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tonoscope::bench {

class SyncCall {
public:
    static std::vector<std::uint8_t> call(wire::FunctionId id, const std::vector<std::uint8_t> &args = {})
    {
        // Set on every call, so the hook is this class's own even if something else replaced it in
        // between.
        tonoscope_engine_set_reply_hook(&onReply);
        const auto size = static_cast<std::int32_t>(args.size());
        std::uint8_t *buffer = tonoscope_engine_buffer_alloc(size);
        std::copy(args.begin(), args.end(), buffer);
        std::unique_lock lock(_mutex);
        // Reset under the lock before dispatching. A reply that arrives before the wait starts
        // still leaves _done true, and the wait then returns at once.
        _done = false;
        tonoscope_engine_dispatch(static_cast<std::int32_t>(id), 1, buffer, size, size);
        _cv.wait(lock, [] { return _done; });
        return _reply;
    }

    // The payload of a success reply; throws with the engine's text otherwise.
    static std::vector<std::uint8_t> ok(wire::FunctionId id, const std::vector<std::uint8_t> &args = {})
    {
        const auto reply = call(id, args);
        const auto split = wire::splitReply(reply);
        // A nonzero action marks an error reply, whose payload is a single text.
        if (split.action != 0) {
            wire::Reader r(split.payload);
            throw std::runtime_error("engine error: " + r.readText());
        }
        return {split.payload.begin(), split.payload.end()};
    }

    template <typename Record>
    static Record okRecord(wire::FunctionId id, const std::vector<std::uint8_t> &args = {})
    {
        const auto payload = ok(id, args);
        wire::Reader r(payload);
        return wire::decodeWhole<Record>(r, "reply");
    }

    template <typename Record>
    static std::vector<Record> okList(wire::FunctionId id, const std::vector<std::uint8_t> &args = {})
    {
        const auto payload = ok(id, args);
        wire::Reader r(payload);
        return wire::decodeWholeList<Record>(r, "reply");
    }

    static std::vector<std::uint8_t> text(const std::string &value)
    {
        wire::Writer w;
        w.writeText(value);
        return w.take();
    }

private:
    static void onReply(std::int64_t, const std::uint8_t *reply, std::int32_t length)
    {
        std::lock_guard lock(_mutex);
        // The bytes are copied before the hook returns, under the same lock the waiting call holds
        // while it checks _done.
        _reply.assign(reply, reply + length);
        _done = true;
        _cv.notify_one();
    }

    static inline std::mutex _mutex;
    static inline std::condition_variable _cv;
    static inline bool _done = false;
    static inline std::vector<std::uint8_t> _reply;
};

} // namespace tonoscope::bench
