// tonoscope-cli route: keep one route alive, with the same options the Routing
// panel's editor sets, and remove it again when the time is up or on Ctrl+C.
#include "command.h"
#include "engine_session.h"

#include "core/midi/route_options.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Parses through QString::toInt and accepts only whole numbers in [low, high], both ends included;
// for example, "--to-channel 17" against 1 to 16 fails, and "abc" fails because ok stays false.
int boundedInteger(std::string_view option, std::string_view value, int low, int high)
{
    bool ok = false;
    const int number = text(value).toInt(&ok);
    if (!ok || number < low || number > high)
        throw UsageError(std::string(option) + " takes a whole number from " + std::to_string(low) + " to "
                         + std::to_string(high) + ", not \"" + std::string(value) + "\"");
    return number;
}

// A missing duration means --seconds was not given. The transpose stays outside RouteOptions
// because addRoute takes it as a separate argument.
struct RouteArguments {
    std::vector<std::string_view> ports;
    std::optional<std::chrono::milliseconds> duration;
    int transpose = 0;
    RouteOptions options;
};

RouteArguments parseArguments(std::span<const std::string_view> args)
{
    RouteArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Anything not starting with "-" is a port, wherever it stands, so ports and options can
        // be mixed in any order.
        if (!arg.starts_with("-")) {
            parsed.ports.push_back(arg);
            continue;
        }
        // Every option takes the next argument as its value, even one starting with "-" (so
        // "--transpose -12" works). An option with nothing after it fails here, before its name is
        // checked.
        if (i + 1 >= args.size())
            throw UsageError(std::string(arg) + " needs a value");
        const std::string_view value = args[++i];
        if (arg == "--seconds") {
            const double seconds = parsePositiveNumber(arg, value);
            // Rounded up to whole milliseconds, so a positive value never becomes zero: 0.0004 s
            // gives ceil(0.4) = 1 ms.
            parsed.duration = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
        } else if (arg == "--types") {
            const auto types = parseRouteTypes(text(value));
            if (!types)
                throw UsageError("--types takes names from note, cc, program, pitchbend, aftertouch, sysex, "
                                 "clock, system separated by commas, not \"" + std::string(value) + "\"");
            parsed.options.types = *types;
        } else if (arg == "--channels") {
            const auto channels = parseRouteChannels(text(value));
            if (!channels)
                throw UsageError("--channels takes channels 1-16 and ranges like 1-4,10, not \""
                                 + std::string(value) + "\"");
            parsed.options.channels = *channels;
        } else if (arg == "--to-channel") {
            parsed.options.toChannel = boundedInteger(arg, value, 1, 16);
        } else if (arg == "--transpose") {
            parsed.transpose = boundedInteger(arg, value, minRouteTranspose, maxRouteTranspose);
        } else if (arg == "--velocity") {
            // parseRouteVelocity writes straight into parsed.options and only reports whether the
            // text was valid.
            if (!parseRouteVelocity(text(value), parsed.options))
                throw UsageError("--velocity takes a fixed velocity 1-127 or a percentage 1%-200%, not \""
                                 + std::string(value) + "\"");
        } else {
            throw UsageError("unknown option " + std::string(arg));
        }
    }
    return parsed;
}

} // namespace

int runRoute(std::span<const std::string_view> args, std::ostream &out)
{
    const RouteArguments parsed = parseArguments(args);
    // The port count is checked only after every option has parsed, so a bad option is reported
    // first.
    if (parsed.ports.size() != 2)
        throw UsageError("route needs a source port id and a target port id");
    EngineSession session;
    const QString id = session.await(session.client().addRoute(PortId{text(parsed.ports[0])},
                                                               PortId{text(parsed.ports[1])}, parsed.transpose,
                                                               parsed.options));
    // std::endl flushes, so a script reading standard output gets the id while the route is still
    // alive.
    out << id.toStdString() << std::endl;
    session.waitFor(parsed.duration);
    // Runs after the wait ends, so the route exists only while the command runs.
    session.await(session.client().removeRoute(id));
    return exitSuccess;
}
