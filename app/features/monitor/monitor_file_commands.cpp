// Saving the buffer, opening a log file and saving one SysEx message: the
// file commands of the Monitor panel's state.
#include "features/monitor/monitor_panel_state.h"

#include "core/diagnostics/app_version.h"
#include "core/midi/engine_errors.h"
#include "core/midi/midi_display.h"
#include "l10n/app_localizations.h"
#include "platform/file_dialog_service.h"

#include <QDateTime>
#include <QPointer>

QString suggestedSysexName(const RecordedEvent &event)
{
    QString maker = sysexManufacturer(event.raw).value_or(QStringLiteral("SysEx"));
    maker.replace(u' ', u'_');
    return maker + QStringLiteral("-") + QString::number(event.seq) + QStringLiteral(".syx");
}

QCoro::Task<> _MonitorPanelState::_save(bool csv)
{
    if (_buffer.empty()) {
        setStatusMessage(l10n(this).monitorNothingToSave());
        co_return;
    }
    if (_fileDialogs == nullptr)
        co_return;
    MidiLog log;
    log.savedAt = LogDateTime::now();
    log.appVersion = QString::fromLatin1(appVersion);
    log.events.reserve(qsizetype(_buffer.size()));
    for (const RecordedEvent &event : _buffer) {
        LoggedEvent logged;
        logged.event = event;
        logged.event.source = _resolveName(event.source);
        const auto time = _arrivalTimes.constFind(event.seq);
        if (time != _arrivalTimes.cend())
            logged.time = *time;
        log.events.append(std::move(logged));
    }
    const QString extension = csv ? QStringLiteral("csv") : QStringLiteral("midilog");
    const QString suggested = QStringLiteral("Tonoscope ") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")) + u'.' +
                              extension;
    const QPointer<_MonitorPanelState> alive(this);
    try {
        // Written to the file as it is produced: the text is never whole in memory.
        FileDialogService::ProduceText produce = [log = std::move(log), csv](const MidiLog::PutText &put) {
            if (csv)
                log.writeCsv(put);
            else
                log.writeJson(put);
        };
        const std::optional<QString> saved = co_await _fileDialogs->saveStreamed(std::move(produce), extension, suggested);
        if (alive && saved)
            setStatusMessage(l10n(this).monitorSaved(*saved));
    } catch (const std::exception &error) {
        if (alive)
            setStatusMessage(l10n(this).monitorSaveFailed(errorText(error)));
    }
}

QCoro::Task<> _MonitorPanelState::_open()
{
    if (_fileDialogs == nullptr)
        co_return;
    const QPointer<_MonitorPanelState> alive(this);
    QStringList extensions;
    extensions.append(QStringLiteral("midilog"));
    try {
        // Read from the file in pieces: a log of a million events is never held as text too.
        std::optional<MidiLog> log;
        const std::optional<QString> name = co_await _fileDialogs->openStreamed(
            extensions, [&log](const FileDialogService::ReadPiece &read, std::size_t size) {
                log = MidiLog::fromJsonStream(read, size);
            });
        if (!name || !log || !alive)
            co_return;
        _viewFile(*name, std::move(*log));
    } catch (const std::exception &error) {
        if (alive)
            setStatusMessage(l10n(this).monitorOpenFailed(errorText(error)));
    }
}

QCoro::Task<> _MonitorPanelState::_saveSysex(RecordedEvent event)
{
    if (_fileDialogs == nullptr)
        co_return;
    const QPointer<_MonitorPanelState> alive(this);
    try {
        const QByteArray bytes(reinterpret_cast<const char *>(event.raw.data()), qsizetype(event.raw.size()));
        const std::optional<QString> saved =
            co_await _fileDialogs->saveBytes(bytes, QStringLiteral("syx"), suggestedSysexName(event));
        if (alive && saved)
            setStatusMessage(l10n(this).monitorSaved(*saved));
    } catch (const std::exception &error) {
        if (alive)
            setStatusMessage(l10n(this).monitorSaveFailed(errorText(error)));
    }
}
