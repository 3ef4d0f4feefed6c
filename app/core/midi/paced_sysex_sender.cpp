/*
 * Sends SysEx messages in order through the client and waits out a gap on the steady clock after
 * each one except the last. pauseUntil sleeps on timers, repeatedly, until the deadline has really
 * passed. sendSysexPaced checks for cancellation before each message and reports progress after
 * each.
 */
#include "core/midi/paced_sysex_sender.h"

#include <QCoro/QCoroTimer>

namespace {

// A timer may fire a little early; a pause promised to slow hardware may not.
QCoro::Task<> pauseUntil(std::chrono::steady_clock::time_point deadline)
{
    while (true) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            co_return;
        // Rounding up means a remainder under 1 ms still sleeps 1 ms instead of 0. The loop then
        // checks the clock again in case the timer woke early.
        co_await QCoro::sleepFor(std::chrono::ceil<std::chrono::milliseconds>(left));
    }
}

} // namespace

QCoro::Task<int> sendSysexPaced(MIDIClient &client, PortId port, std::vector<std::vector<std::uint8_t>> messages,
                                std::chrono::milliseconds gap, PacedSysexSend hooks)
{
    const int total = int(messages.size());
    int sent = 0;
    for (const std::vector<std::uint8_t> &message : messages) {
        if (hooks.cancelled && hooks.cancelled())
            break;
        QList<int> bytes;
        bytes.reserve(qsizetype(message.size()));
        for (std::uint8_t byte : message)
            bytes.append(byte);
        co_await client.send(bytes, port);
        // The deadline is taken only after the send has completed, so the gap counts from when the
        // engine took the message, not from when sending began.
        const auto pauseEnd = std::chrono::steady_clock::now() + gap;
        ++sent;
        if (hooks.progress)
            hooks.progress(sent, total);
        // There is no pause after the last message, nor for a zero or negative gap.
        if (sent < total && gap.count() > 0)
            co_await pauseUntil(pauseEnd);
    }
    co_return sent;
}
