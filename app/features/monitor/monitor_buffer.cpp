#include "features/monitor/monitor_buffer.h"

#include "core/diagnostics/app_version.h"
#include "core/midi/engine_errors.h"
#include "core/midi/midi_display.h"
#include "features/monitor/monitor_feed.h"
#include "l10n/app_localizations.h"
#include "platform/file_dialog_service.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

MonitorBuffer::MonitorBuffer(const MonitorFeed &feed, FileDialogService *fileDialogs, QObject *parent)
    : QObject(parent), _feed(feed), _fileDialogs(fileDialogs)
{
}

QString MonitorBuffer::time(std::int64_t seq) const
{
    const auto found = _arrivalTimes.constFind(seq);
    return found == _arrivalTimes.cend() ? QString() : found->clockText();
}

void MonitorBuffer::prependLive(const QList<RecordedEvent> &received)
{
    if (_frozen)
        return;
    // Only the newest events that the cap keeps are inserted at all.
    const qsizetype first = std::max<qsizetype>(0, received.size() - cap);
    const LogDateTime now = LogDateTime::now();
    for (qsizetype i = first; i < received.size(); ++i) {
        RecordedEvent copy = received[i];
        copy.destination = _feed.destinationName(copy);
        // The engine's stamp on arrival, not when the poll fetched it: a burst fetched at
        // once keeps the spacing it came with. An engine that gave none leaves the fetch time.
        _arrivalTimes.insert(copy.seq, copy.arrivalUs != 0 ? LogDateTime::fromUtcMicros(copy.arrivalUs) : now);
        _events.push_front(std::move(copy));
    }
    emit eventsPrepended(int(received.size() - first));
    if (_events.size() > std::size_t(cap)) {
        const int excess = int(_events.size()) - cap;
        emit tailAboutToBeTrimmed(excess);
        for (int i = 0; i < excess; ++i) {
            _arrivalTimes.remove(_events.back().seq);
            _events.pop_back();
        }
    }
}

void MonitorBuffer::clear()
{
    _events.clear();
    _arrivalTimes.clear();
    emit replaced();
}

void MonitorBuffer::setFrozen(bool frozen)
{
    if (_frozen == frozen)
        return;
    _frozen = frozen;
    emit modeChanged();
}

void MonitorBuffer::viewFile(const QString &name, MidiLog log)
{
    if (!_viewedFileName) {
        _savedLiveEvents = std::move(_events);
        _savedLiveArrivalTimes = std::move(_arrivalTimes);
    }
    _viewedFileName = name;
    _frozen = true;
    _events.clear();
    _arrivalTimes.clear();
    for (LoggedEvent &logged : log.events) {
        if (logged.time)
            _arrivalTimes.insert(logged.event.seq, *logged.time);
        _events.push_back(std::move(logged.event));
    }
    emit fileViewed();
    emit replaced();
}

void MonitorBuffer::closeFile()
{
    _viewedFileName.reset();
    _frozen = false;
    _events = _savedLiveEvents ? std::move(*_savedLiveEvents) : std::deque<RecordedEvent>();
    _arrivalTimes = _savedLiveArrivalTimes ? std::move(*_savedLiveArrivalTimes) : QHash<std::int64_t, LogDateTime>();
    _savedLiveEvents.reset();
    _savedLiveArrivalTimes.reset();
    emit replaced();
}

QString suggestedSysexName(const RecordedEvent &event)
{
    QString maker = sysexManufacturer(event.raw).value_or(QStringLiteral("SysEx"));
    maker.replace(u' ', u'_');
    return maker + QStringLiteral("-") + QString::number(event.seq) + QStringLiteral(".syx");
}

QCoro::Task<> MonitorBuffer::save(bool csv)
{
    if (_events.empty()) {
        emit statusReported(l10n(this).monitorNothingToSave());
        co_return;
    }
    if (_fileDialogs == nullptr)
        co_return;
    MidiLog log;
    log.savedAt = LogDateTime::now();
    log.appVersion = QString::fromLatin1(appVersion);
    log.events.reserve(qsizetype(_events.size()));
    for (const RecordedEvent &event : _events) {
        LoggedEvent logged;
        logged.event = event;
        logged.event.source = _feed.resolveName(event.source);
        const auto time = _arrivalTimes.constFind(event.seq);
        if (time != _arrivalTimes.cend())
            logged.time = *time;
        log.events.append(std::move(logged));
    }
    const QString extension = csv ? QStringLiteral("csv") : QStringLiteral("midilog");
    const QString suggested = QStringLiteral("Tonoscope ") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")) + u'.' +
                              extension;
    const QPointer<MonitorBuffer> alive(this);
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
            emit statusReported(l10n(this).monitorSaved(*saved));
    } catch (const std::exception &error) {
        if (alive)
            emit statusReported(l10n(this).monitorSaveFailed(errorText(error)));
    }
}

QCoro::Task<> MonitorBuffer::open()
{
    if (_fileDialogs == nullptr)
        co_return;
    const QPointer<MonitorBuffer> alive(this);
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
        viewFile(*name, std::move(*log));
    } catch (const std::exception &error) {
        if (alive)
            emit statusReported(l10n(this).monitorOpenFailed(errorText(error)));
    }
}

QCoro::Task<> MonitorBuffer::saveSysex(RecordedEvent event)
{
    if (_fileDialogs == nullptr)
        co_return;
    const QPointer<MonitorBuffer> alive(this);
    try {
        const QByteArray bytes(reinterpret_cast<const char *>(event.raw.data()), qsizetype(event.raw.size()));
        const std::optional<QString> saved =
            co_await _fileDialogs->saveBytes(bytes, QStringLiteral("syx"), suggestedSysexName(event));
        if (alive && saved)
            emit statusReported(l10n(this).monitorSaved(*saved));
    } catch (const std::exception &error) {
        if (alive)
            emit statusReported(l10n(this).monitorSaveFailed(errorText(error)));
    }
}
