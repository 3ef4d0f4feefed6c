// tonoscope-cli dump: prints every message recorded from the chosen inputs as
// it arrives, one tab-separated line each, as the monitor copies a row, then
// what the message meant in the light of the ones before it (empty when
// nothing more).
#include "capture.h"
#include "command.h"

#include "core/logfile/log_date_time.h"
#include "core/midi/event_line.h"
#include "core/midi/message_meaning.h"
#include "core/midi/stream_decoder.h"

int runDump(std::span<const std::string_view> args, std::ostream &out)
{
    const CaptureOptions options = parseCaptureOptions(args);
    EngineSession session;
    Capture capture(session, options.operands);
    MidiStreamDecoder decoder;
    capture.run(options, [&](const QList<RecordedEvent> &events) {
        for (const RecordedEvent &event : events) {
            const QString time = LogDateTime::fromUtcMicros(event.arrivalUs).clockText();
            const StreamReading reading = decoder.read(event.source, event.raw, event.arrivalUs);
            out << eventLine(event, time, capture.nameOf(event.source), false, true).toStdString() << '\t'
                << messageMeaning(event.raw, reading, MeaningWords::english()).toStdString() << '\n';
        }
        out.flush();
    });
    return exitSuccess;
}
