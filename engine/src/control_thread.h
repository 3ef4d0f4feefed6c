#pragma once
// The control thread: runs dispatched calls one at a time in dispatch order and posts
// each reply through the process-wide hook. Owns the engine, created on first use.
#include <cstdint>
#include <memory>
#include <string>

namespace tonoscope::engine {

struct ArgumentBuffer {
    void operator()(std::uint8_t *p) const noexcept;
};
using OwnedBuffer = std::unique_ptr<std::uint8_t, ArgumentBuffer>;

using ReplyHook = void (*)(std::int64_t port, const std::uint8_t *reply, std::int32_t length);

// Any thread.
void setReplyHook(ReplyHook hook) noexcept;
void enqueueCall(std::int32_t functionId, std::int64_t port, OwnedBuffer buffer, std::int32_t length);
// Answers the call with this error in its turn, keeping replies in dispatch order.
void enqueueRefusal(std::int64_t port, std::string error);
// Control thread, while a call runs: when that call was dispatched, on the steady
// clock (steadyNowNs). 0 on every other thread and between calls. A backend that
// places messages in time keeps a sender's spacing by it, whatever the calls waited.
std::int64_t runningCallDispatchedNs() noexcept;

} // namespace tonoscope::engine
