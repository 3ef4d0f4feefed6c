#include "features/monitor/monitor_buffer.h"

#include "core/diagnostics/app_log.h"
#include "core/diagnostics/app_version.h"
#include "core/midi/engine_errors.h"
#include "core/midi/midi_display.h"
#include "features/monitor/monitor_feed.h"
#include "l10n/app_localizations.h"
#include "platform/file_dialog_service.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

MonitorBuffer::MonitorBuffer(const MonitorFeed &feed, FileDialogService *fileDialogs, AppLog &log, QObject *parent)
    : QObject(parent), _feed(feed), _log(log), _fileDialogs(fileDialogs)
{
}

void MonitorBuffer::_failed(const QString &action, bool opening, const std::exception &error)
{
    // The status line is narrow: it names the file, its tooltip and the log the whole path.
    const auto *file = dynamic_cast<const FileFailure *>(&error);
    const QString shortText = file ? file->shortText() : errorText(error);
    const QString wholeText = file ? file->fullText() : errorText(error);
    _log.add(QStringLiteral("monitor"), action + QStringLiteral(" FAILED: ") + wholeText);
    const AppLocalizations &texts = l10n(this);
    const auto message = [&](const QString &reason) {
        return opening ? texts.monitorOpenFailed(reason) : texts.monitorSaveFailed(reason);
    };
    emit failureReported(message(shortText), message(wholeText));
}

void MonitorBuffer::prependLive(const QList<RecordedEvent> &received)
{
    // Only the newest events that the cap keeps are inserted at all.
    const qsizetype first = _frozen ? received.size() : std::max<qsizetype>(0, received.size() - cap);
    for (qsizetype i = 0; i < first; ++i)
        _decoder.read(received[i].source, received[i].raw, received[i].arrivalUs);
    if (_frozen)
        return;
    const LogDateTime now = LogDateTime::now();
    for (qsizetype i = first; i < received.size(); ++i) {
        // The engine's stamp on arrival, not when the poll fetched it: a burst fetched at
        // once keeps the spacing it came with. An engine that gave none leaves the fetch time.
        const RecordedEvent &event = received[i];
        MonitorEntry entry{event, event.arrivalUs != 0 ? LogDateTime::fromUtcMicros(event.arrivalUs) : now, {}};
        entry.reading = _decoder.read(event.source, event.raw, event.arrivalUs);
        entry.destination = _feed.destinationName(entry);
        _events.push_front(std::move(entry));
    }
    emit eventsPrepended(int(received.size() - first));
    if (_events.size() > std::size_t(cap)) {
        const int excess = int(_events.size()) - cap;
        emit tailAboutToBeTrimmed(excess);
        for (int i = 0; i < excess; ++i)
            _events.pop_back();
    }
}

void MonitorBuffer::clear()
{
    _events.clear();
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
    if (!_viewedFileName)
        _savedLiveEvents = std::move(_events);
    _viewedFileName = name;
    _frozen = true;
    _events.clear();
    // The file's own stream, read oldest first as it arrived; it holds no readings.
    MidiStreamDecoder decoder;
    for (auto it = log.events.rbegin(); it != log.events.rend(); ++it) {
        const std::int64_t timeUs = it->time ? it->time->sinceEpoch().count() : 0;
        const StreamReading reading = decoder.read(it->event.source, it->event.raw, timeUs);
        _events.push_front(MonitorEntry{std::move(it->event), it->time, reading});
    }
    emit fileViewed();
    emit replaced();
}

void MonitorBuffer::closeFile()
{
    _viewedFileName.reset();
    _frozen = false;
    _events = _savedLiveEvents ? std::move(*_savedLiveEvents) : std::deque<MonitorEntry>();
    _savedLiveEvents.reset();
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
    const QString extension = csv ? QStringLiteral("csv") : QStringLiteral("midilog");
    const QString suggested = QStringLiteral("Tonoscope ") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm")) + u'.' +
                              extension;
    const QPointer<MonitorBuffer> alive(this);
    try {
        // The path first: a log of a million events is gathered only for a save
        // that happens, never while the user is still choosing.
        const std::optional<QString> path = co_await _fileDialogs->chooseSavePath(extension, suggested);
        if (!alive || !path)
            co_return;
        std::optional<MidiLog> gathered = co_await _gather();
        if (!alive)
            co_return;
        if (!gathered) {
            emit statusReported(l10n(this).monitorNothingToSave());
            co_return;
        }
        // Written to the file as it is produced, on a worker thread with a copy
        // of its own (the buffer goes on changing), which counts its progress
        // where the status line can read it.
        auto written = std::make_shared<std::atomic<qsizetype>>(0);
        const qsizetype total = gathered->events.size();
        FileDialogService::ProduceText produce = [log = std::move(*gathered), csv,
                                                  written](const MidiLog::PutText &put) {
            written->store(0);
            const MidiLog::Progress progress = [written](qsizetype count) { written->store(count); };
            if (csv)
                log.writeCsv(put, progress);
            else
                log.writeJson(put, progress);
        };
        // Only a file that takes a while says how far it got: the first count
        // comes after the first megabyte of text.
        const QString name = QFileInfo(*path).fileName();
        QTimer progressTicker;
        progressTicker.setInterval(progressInterval);
        connect(&progressTicker, &QTimer::timeout, this, [this, written, total, name] {
            if (const qsizetype count = written->load(); count > 0)
                emit statusReported(l10n(this).monitorSaving(name, int(std::min<qsizetype>(99, 100 * count / total))));
        });
        progressTicker.start();
        const QString saved = co_await _fileDialogs->writeStreamed(*path, std::move(produce));
        if (alive)
            emit statusReported(l10n(this).monitorSaved(saved));
    } catch (const std::exception &error) {
        if (alive)
            _failed(csv ? QStringLiteral("save CSV") : QStringLiteral("save log"), false, error);
    }
}

QCoro::Task<std::optional<MidiLog>> MonitorBuffer::_gather()
{
    const QPointer<MonitorBuffer> alive(this);
    // Told when the events change while the window answers between slices.
    QObject watch;
    auto changed = std::make_shared<bool>(false);
    const auto markChanged = [changed] { *changed = true; };
    connect(this, &MonitorBuffer::eventsPrepended, &watch, markChanged);
    connect(this, &MonitorBuffer::tailAboutToBeTrimmed, &watch, markChanged);
    connect(this, &MonitorBuffer::replaced, &watch, markChanged);
    MidiLog log;
    log.appVersion = QString::fromLatin1(appVersion);
    for (bool complete = false; !complete;) {
        *changed = false;
        log.events.clear();
        log.events.reserve(qsizetype(_events.size()));
        QElapsedTimer slice;
        slice.start();
        complete = true;
        for (std::size_t i = 0; i < _events.size(); ++i) {
            const MonitorEntry &entry = _events[i];
            LoggedEvent logged{entry, entry.time};
            logged.event.source = _feed.resolveName(entry.source);
            log.events.append(std::move(logged));
            // Only a still buffer (a file, or frozen) takes breaks: live events
            // are few enough to copy at once, and would change it at every break.
            if (_frozen && i % 4096 == 4095 && slice.elapsed() >= gatherSliceMs) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                if (!alive)
                    co_return std::nullopt;
                if (*changed) {
                    complete = false;
                    break;
                }
                slice.restart();
            }
        }
    }
    if (log.events.isEmpty())
        co_return std::nullopt;
    log.savedAt = LogDateTime::now();
    co_return log;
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
            _failed(QStringLiteral("open log"), true, error);
    }
}

QCoro::Task<> MonitorBuffer::saveSysex(RecordedEvent event)
{
    QList<RecordedEvent> one{std::move(event)};
    co_await saveSysexMessages(std::move(one));
}

QCoro::Task<> MonitorBuffer::saveSysexMessages(QList<RecordedEvent> events)
{
    if (_fileDialogs == nullptr || events.isEmpty())
        co_return;
    const QPointer<MonitorBuffer> alive(this);
    try {
        QByteArray bytes;
        for (const RecordedEvent &event : std::as_const(events))
            bytes.append(reinterpret_cast<const char *>(event.raw.data()), qsizetype(event.raw.size()));
        const std::optional<QString> saved =
            co_await _fileDialogs->saveBytes(bytes, QStringLiteral("syx"), suggestedSysexName(events.first()));
        if (alive && saved)
            emit statusReported(l10n(this).monitorSaved(*saved));
    } catch (const std::exception &error) {
        if (alive)
            _failed(QStringLiteral("save SysEx"), false, error);
    }
}
