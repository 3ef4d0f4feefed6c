#pragma once
// Capturing what arrives on chosen inputs, shared by the commands that print
// it (dump) and save it (record).
#include "engine_session.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct CaptureOptions {
    std::optional<long long> count;
    std::optional<std::chrono::milliseconds> duration;
    std::vector<std::string_view> operands; // the other arguments, in order
};

// "--count N" and "--seconds S" among the arguments; any other option is a UsageError.
CaptureOptions parseCaptureOptions(std::span<const std::string_view> args);

class Capture
{
public:
    using Batch = std::function<void(const QList<RecordedEvent> &events)>;

    // Connects the inputs (none given: every input not named Tonoscope, as the
    // app connects by itself). Only what arrives from then on is captured.
    Capture(EngineSession &session, const std::vector<std::string_view> &portIds);

    // The port's display name, or the id of a port the engine does not list.
    QString nameOf(const QString &portId) const { return _names.value(portId, portId); }

    // Fetches until `count` events were captured, `duration` has passed or
    // Ctrl+C / SIGTERM arrived. Each batch of new events from the chosen inputs,
    // oldest first, goes to `onBatch`; `onPoll` runs after every fetch.
    void run(const CaptureOptions &options, const Batch &onBatch, const std::function<void()> &onPoll = {});

    long long captured() const { return _captured; }
    // Events that left the engine's history before they could be fetched.
    long long missed() const { return _missed; }
    std::chrono::steady_clock::duration elapsed() const { return std::chrono::steady_clock::now() - _started; }

private:
    EngineSession &_session;
    QHash<QString, QString> _names;
    QList<PortId> _chosen;
    std::int64_t _cursor = 0;
    long long _captured = 0;
    long long _missed = 0;
    std::chrono::steady_clock::time_point _started;
};
