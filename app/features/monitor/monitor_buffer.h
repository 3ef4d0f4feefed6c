#pragma once
// The Monitor's events: newest first, at most `cap` of them, each with the
// clock time it arrived (or the time its log file gives). The modes decide
// what enters: live events, none while frozen, or a log file's events while
// the live ones are put aside. The buffer saves itself as a log or a CSV
// table, saves one SysEx message as a .syx file and opens a log to view.
//
// Threading: UI thread only. The file commands run detached; after each
// dialog they check the buffer still exists.
#include "core/logfile/log_date_time.h"
#include "core/logfile/midi_log.h"
#include "core/midi/midi_records.h"
#include "core/midi/stream_decoder.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <optional>

class AppLog;
class FileDialogService;
class MonitorFeed;

// One buffered event with the clock time it arrived, or the time its log file
// gives. The time is the event's own: two takes joined into one file may hold
// the same sequence number twice, each with its own time.
struct MonitorEntry : RecordedEvent {
    std::optional<LogDateTime> time;
    // What the messages before it on its source and channel made of it. Derived
    // on entry, never saved: a file opened again is read anew.
    StreamReading reading;

    // "14:03:07.250"; empty when the time is unknown.
    QString clockText() const { return time ? time->clockText() : QString(); }
};

class MonitorBuffer : public QObject
{
    Q_OBJECT
public:
    static constexpr int cap = 5000;

    // `feed` names the ports of the events that enter and of the events saved;
    // failed file commands leave a line in `log`.
    MonitorBuffer(const MonitorFeed &feed, FileDialogService *fileDialogs, AppLog &log, QObject *parent);

    // The events as a container, newest first. An event never moves while it
    // is held, so views, caches and the selection may keep its address until
    // it leaves; they are told before it does.
    const std::deque<MonitorEntry> &events() const { return _events; }
    std::size_t size() const { return _events.size(); }
    bool empty() const { return _events.empty(); }
    const MonitorEntry &front() const { return _events.front(); }
    const MonitorEntry &back() const { return _events.back(); }
    const MonitorEntry &operator[](std::size_t index) const { return _events[index]; }
    auto begin() const { return _events.cbegin(); }
    auto end() const { return _events.cend(); }

    // Puts a polling cycle's events (oldest first) at the front, unless
    // frozen, and trims the oldest beyond the cap.
    void prependLive(const QList<RecordedEvent> &received);
    // Empties what is shown, the live events or the viewed file's; the mode stays.
    void clear();

    // Modes.
    bool frozen() const { return _frozen; }
    void setFrozen(bool frozen);
    const std::optional<QString> &viewedFileName() const { return _viewedFileName; }
    // Shows a log file's events (file order) and times; the live events are
    // put aside the first time.
    void viewFile(const QString &name, MidiLog log);
    void closeFile();

    // Saves the whole buffer as a log file, or as a CSV table. The path is
    // asked for first: the events are gathered only for a save that happens.
    // The file is written on a worker thread while the window goes on; a large
    // one shows its progress in the status line.
    QCoro::Task<> save(bool csv);
    static constexpr int progressInterval = 100; // ms between progress reports
    QCoro::Task<> open();
    // Saves one System Exclusive message's bytes as a .syx file.
    QCoro::Task<> saveSysex(RecordedEvent event);
    // Several System Exclusive messages one after another in one .syx file, in the
    // order given (a bank that a device takes back as it was dumped).
    QCoro::Task<> saveSysexMessages(QList<RecordedEvent> events);

signals:
    // `count` events were put at the front.
    void eventsPrepended(int count);
    // The last `count` events are about to leave.
    void tailAboutToBeTrimmed(int count);
    // A log file's events took the place of what was shown; `replaced` follows.
    void fileViewed();
    // The events were replaced or emptied as a whole (Clear, a file opened or closed).
    void replaced();
    // Frozen or unfrozen.
    void modeChanged();
    // A file command's outcome for the status line.
    void statusReported(const QString &message);
    // A file command failed: `message` names the file by its name, `whole`
    // gives its whole path, for a tooltip.
    void failureReported(const QString &message, const QString &whole);

private:
    // What a save writes: every event, newest first, its source by name; none
    // when there is none. A file's million events take a while to copy, so a
    // still buffer is copied a slice at a time with the window answering in
    // between, and copied anew should it change meanwhile.
    QCoro::Task<std::optional<MidiLog>> _gather();
    static constexpr int gatherSliceMs = 8; // the longest the window waits for one slice
    // Reports and logs a failed open (`opening`) or save.
    void _failed(const QString &action, bool opening, const std::exception &error);

    const MonitorFeed &_feed;
    AppLog &_log;
    FileDialogService *_fileDialogs;
    std::deque<MonitorEntry> _events; // newest first
    bool _frozen = false;
    std::optional<QString> _viewedFileName;
    std::optional<std::deque<MonitorEntry>> _savedLiveEvents;
    // Reads every live event, also while frozen, so the stream stays whole.
    MidiStreamDecoder _decoder;
};

// "Roland-1234.syx": the maker named by the message (spaces as "_") or "SysEx", "-" and the sequence number.
QString suggestedSysexName(const RecordedEvent &event);
