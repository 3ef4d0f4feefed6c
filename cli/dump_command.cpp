// tonoscope-cli dump: prints every message recorded from the chosen inputs as
// it arrives, one tab-separated line each, as the monitor copies a row.
#include "capture.h"
#include "command.h"

#include "core/logfile/log_date_time.h"
#include "core/midi/event_line.h"

int runDump(std::span<const std::string_view> args, std::ostream &out)
{
    const CaptureOptions options = parseCaptureOptions(args);
    EngineSession session;
    Capture capture(session, options.operands);
    capture.run(options, [&](const QList<RecordedEvent> &events) {
        for (const RecordedEvent &event : events) {
            const QString time = LogDateTime::fromUtcMicros(event.arrivalUs).clockText();
            out << eventLine(event, time, capture.nameOf(event.source), false, true).toStdString() << '\n';
        }
        out.flush();
    });
    return exitSuccess;
}
