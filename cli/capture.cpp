/*
 * Parses the capture options and runs the fetch loop behind them. The constructor must come first:
 * it records port names, chooses the inputs, moves the cursor past everything already in the
 * engine's history, connects the inputs and starts the clock that `elapsed` reads. `run` then
 * fetches from that cursor in batches, keeps events from the chosen sources, counts skipped
 * sequence numbers as missed, and stops on count, duration, interruption or a true result from
 * `waitFor`.
 */
#include "capture.h"

#include "command.h"

#include <cmath>
#include <limits>
#include <string>

CaptureOptions parseCaptureOptions(std::span<const std::string_view> args)
{
    CaptureOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--count" || arg == "--seconds") {
            if (i + 1 >= args.size())
                throw UsageError(std::string(arg) + " needs a value");
            const double value = parsePositiveNumber(arg, args[++i]);
            if (arg == "--count") {
                // A fractional count such as 2.5 fails the floor test, and the upper bound keeps
                // the cast to long long defined.
                if (value != std::floor(value) || value > double(std::numeric_limits<long long>::max()))
                    throw UsageError("--count needs a whole number");
                options.count = static_cast<long long>(value);
            } else {
                // Rounding up keeps a tiny positive value from becoming zero: 1.2345 s gives 1235
                // ms, and 0.0004 s gives 1 ms.
                options.duration = std::chrono::milliseconds(static_cast<long long>(std::ceil(value * 1000)));
            }
        } else if (arg.starts_with("-")) {
            throw UsageError("unknown option " + std::string(arg));
        } else {
            options.operands.push_back(arg);
        }
    }
    return options;
}

Capture::Capture(EngineSession &session, const std::vector<std::string_view> &portIds) : _session(session)
{
    EngineClient &client = session.client();
    const QList<PortInfo> inputs = session.await(client.listInputs());
    for (const PortInfo &port : inputs)
        _names.insert(port.id.value, port.name);
    for (const std::string_view id : portIds)
        _chosen.append(PortId{QString::fromUtf8(id.data(), qsizetype(id.size()))});
    if (_chosen.isEmpty()) {
        for (const PortInfo &port : inputs)
            if (!port.isOwn())
                _chosen.append(port.id);
    }
    // The whole history is fetched only to learn its newest sequence number; an empty history
    // leaves the cursor at 0.
    const QList<RecordedEvent> earlier = session.await(client.lastEvents(0, std::numeric_limits<int>::max()));
    _cursor = earlier.isEmpty() ? 0 : earlier.last().seq;
    for (const PortId &port : _chosen)
        session.await(client.connectInput(port));
    _started = std::chrono::steady_clock::now();
}

void Capture::run(const CaptureOptions &options, const Batch &onBatch, const std::function<void()> &onPoll)
{
    constexpr int batchSize = 500;
    while (!options.count || _captured < *options.count) {
        const QList<RecordedEvent> events = _session.await(_session.client().lastEvents(_cursor, batchSize));
        QList<RecordedEvent> chosen;
        for (const RecordedEvent &event : events) {
            // Sequence numbers have no gaps: a jump means the history moved on
            // before these were fetched.
            _missed += std::max<std::int64_t>(event.seq - _cursor - 1, 0);
            _cursor = event.seq;
            if (!_chosen.contains(PortId{event.source}))
                continue;
            chosen.append(event);
            // Stopping mid-batch means `_captured` never exceeds the count.
            if (options.count && _captured + chosen.size() >= *options.count)
                break;
        }
        _captured += chosen.size();
        if (!chosen.isEmpty())
            onBatch(chosen);
        if (onPoll)
            onPoll();
        if (options.count && _captured >= *options.count)
            break;
        if (_session.interrupted())
            break;
        std::optional<std::chrono::milliseconds> slice = std::chrono::milliseconds(20);
        if (options.duration) {
            const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed());
            if (elapsedMs >= *options.duration)
                break;
            // Near the end the wait is clipped: at 995 ms of a 1000 ms duration, it lasts 5 ms
            // instead of 20.
            slice = std::min(*slice, *options.duration - elapsedMs);
        }
        // A full batch means the engine may already hold more, so the loop fetches again without
        // waiting.
        if (events.size() == batchSize)
            continue; // more are waiting
        if (_session.waitFor(slice))
            break;
    }
}
