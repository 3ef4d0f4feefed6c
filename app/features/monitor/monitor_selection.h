#pragma once
// The Monitor's selected rows. The selection holds buffered events, never
// their sequence numbers: a file may hold one number twice, and another file
// or take reuses numbers for unrelated events. `current` is the event the
// keys move from and the detail pane shows; `anchor` is where a Shift range
// starts. An event leaves the selection before it leaves the buffer; when the
// buffer is replaced as a whole (Clear, a file opened or closed) the selection
// empties without a signal of its own, as the buffer's owner announces the
// replacement.
//
// Threading: UI thread only.
#include <QList>
#include <QObject>
#include <QSet>

class MonitorBuffer;
struct MonitorEntry;

class MonitorSelection : public QObject
{
    Q_OBJECT
public:
    MonitorSelection(const MonitorBuffer &buffer, QObject *parent);

    const MonitorEntry *current() const { return _current; }
    const MonitorEntry *anchor() const { return _anchor ? _anchor : _current; }
    bool contains(const MonitorEntry &event) const { return _events.contains(&event); }
    bool isEmpty() const { return _events.isEmpty(); }
    qsizetype count() const { return _events.size(); }
    // The selected events newest first, the order the table shows them in.
    QList<const MonitorEntry *> events() const;

    // Only `event` is selected, and it is the anchor of the next range; none clears.
    void select(const MonitorEntry *event);
    // `events` take the selection's place and `current` becomes current; the anchor stays.
    void selectRange(const QList<const MonitorEntry *> &events, const MonitorEntry *current);
    // Adds `event` or, when it is selected, takes it out.
    void toggle(const MonitorEntry *event);
    void clear() { select(nullptr); }

signals:
    void changed();

private:
    void _tailAboutToBeTrimmed(int count);
    void _bufferReplaced();

    const MonitorBuffer &_buffer;
    QSet<const MonitorEntry *> _events;
    const MonitorEntry *_current = nullptr;
    const MonitorEntry *_anchor = nullptr;
};
