// tonoscope-cli record: what arrives on the chosen inputs, saved as a .midilog
// the monitor opens (port names as sources, arrival times, this version).
#include "capture.h"
#include "command.h"
#include "recording_file.h"

#include "core/diagnostics/app_version.h"

#include <QFile>

#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

std::string summary(long long events, long long dropped, std::chrono::steady_clock::duration elapsed)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", std::chrono::duration<double>(elapsed).count());
    return std::to_string(events) + " events, " + std::to_string(dropped) + " dropped, " + seconds + " s";
}

} // namespace

int runRecord(std::span<const std::string_view> args, std::ostream &)
{
    const CaptureOptions options = parseCaptureOptions(args);
    if (options.operands.empty())
        throw UsageError("no output file given");
    const std::string path(options.operands.front());
    const std::vector<std::string_view> ports(options.operands.begin() + 1, options.operands.end());

    // Before any port is touched, so an unwritable place fails at once.
    RecordingFile file(QFile::decodeName(QByteArray(path.data(), qsizetype(path.size()))));
    EngineSession session;
    EngineClient &client = session.client();
    Capture capture(session, ports);
    const std::int64_t droppedBefore = session.await(client.stats()).dropped;
    const auto dropped = [&] { return session.await(client.stats()).dropped - droppedBefore + capture.missed(); };

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    auto lastProgress = std::chrono::steady_clock::now();
    // A failure to write (a full disk) ends the recording; what came before it is
    // still saved below, and the failure is the command's result.
    std::optional<std::string> failure;
    try {
        capture.run(
            options,
            [&](const QList<RecordedEvent> &events) {
                for (const RecordedEvent &event : events) {
                    // The engine's own stamp: the spacing the messages arrived with.
                    LoggedEvent logged{event, LogDateTime::fromUtcMicros(event.arrivalUs)};
                    logged.event.source = capture.nameOf(logged.event.source);
                    file.append(logged);
                }
            },
            [&] {
                const auto now = std::chrono::steady_clock::now();
                if (!terminal || now - lastProgress < std::chrono::milliseconds(250))
                    return;
                lastProgress = now;
                std::cerr << "\rrecording: " << summary(file.count(), dropped(), capture.elapsed()) << "\x1b[K"
                          << std::flush;
            });
    } catch (const std::runtime_error &error) {
        failure = error.what();
    }

    const std::string figures = summary(file.count(), dropped(), capture.elapsed());
    file.finish(QString::fromLatin1(appVersion));
    if (terminal)
        std::cerr << "\r\x1b[K";
    if (failure)
        throw std::runtime_error(*failure + "; recording stopped, " + path + " keeps the " + std::to_string(file.count()) +
                                 " events recorded until then");
    std::cerr << path << ": " << figures << std::endl;
    return exitSuccess;
}
