// tonoscope-cli dump: prints every message recorded from the chosen inputs as
// it arrives, one tab-separated line each, as the monitor copies a row.
#include "command.h"
#include "engine_session.h"

#include "core/event_line.h"

#include <QHash>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace {
struct DumpOptions {
    std::optional<long long> count;
    std::optional<std::chrono::milliseconds> duration;
    QList<PortId> ports;
};

DumpOptions parseOptions(std::span<const std::string_view> args)
{
    DumpOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--count" || arg == "--seconds") {
            if (i + 1 >= args.size())
                throw UsageError(std::string(arg) + " needs a value");
            const double value = parsePositiveNumber(arg, args[++i]);
            if (arg == "--count") {
                if (value != std::floor(value) || value > double(std::numeric_limits<long long>::max()))
                    throw UsageError("--count needs a whole number");
                options.count = static_cast<long long>(value);
            } else {
                options.duration = std::chrono::milliseconds(static_cast<long long>(std::ceil(value * 1000)));
            }
        } else if (arg.starts_with("-")) {
            throw UsageError("unknown option " + std::string(arg));
        } else {
            options.ports.append(PortId{QString::fromUtf8(arg.data(), qsizetype(arg.size()))});
        }
    }
    return options;
}
} // namespace

int runDump(std::span<const std::string_view> args, std::ostream &out)
{
    const DumpOptions options = parseOptions(args);
    EngineSession session;
    EngineClient &client = session.client();

    QHash<QString, QString> names;
    const QList<PortInfo> inputs = session.await(client.listInputs());
    for (const PortInfo &port : inputs)
        names.insert(port.id.value, port.name);
    QList<PortId> chosen = options.ports;
    if (chosen.isEmpty()) {
        // Everything except the app's own virtual source, as the app connects by itself.
        for (const PortInfo &port : inputs)
            if (port.name != QLatin1String("Tonoscope"))
                chosen.append(port.id);
    }
    // Only what arrives from now on is printed.
    const QList<RecordedEvent> earlier = session.await(client.lastEvents(0, std::numeric_limits<int>::max()));
    std::int64_t cursor = earlier.isEmpty() ? 0 : earlier.last().seq;
    for (const PortId &port : chosen)
        session.await(client.connectInput(port));

    const auto started = std::chrono::steady_clock::now();
    long long printed = 0;
    while (!options.count || printed < *options.count) {
        const QList<RecordedEvent> events = session.await(client.lastEvents(cursor, 500));
        const LogDateTime now = LogDateTime::now();
        for (const RecordedEvent &event : events) {
            cursor = event.seq;
            if (!chosen.contains(PortId{event.source}))
                continue;
            out << eventLine(event, now, names.value(event.source, event.source), false, true).toStdString() << '\n';
            if (options.count && ++printed >= *options.count)
                break;
        }
        out.flush();
        if (events.size() == 500)
            continue; // more are waiting
        std::optional<std::chrono::milliseconds> slice = std::chrono::milliseconds(20);
        if (options.duration) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            if (elapsed >= *options.duration)
                break;
            slice = std::min(*slice, *options.duration - elapsed);
        }
        if (session.waitFor(slice))
            break;
    }
    return exitSuccess;
}
