#pragma once
// The notes sounding right now, one tile per note and channel, sorted by
// channel and then by note; the row scrolls sideways when it is too long.
// Without notes it says so. Tiles of notes that keep sounding stay as they
// are between polls, so only real changes repaint or animate.
#include "core/midi/midi_records.h"

#include <QList>
#include <QWidget>

class KeyTile;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class ThemedLabel;

class LiveKeys : public QWidget
{
    Q_OBJECT
public:
    static constexpr double rowHeight = 28;

    explicit LiveKeys(QWidget *parent = nullptr);

    void setNotes(const QList<ActiveNote> &notes, bool middleC3);
    void retranslate();

    // By channel, then by note number, both ascending.
    static QList<ActiveNote> sorted(QList<ActiveNote> notes);
    // The tiles in the order shown.
    QList<KeyTile *> tiles() const { return _tiles; }
    ThemedLabel &emptyText() const { return *_empty; }
    QScrollArea &row() const { return *_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _restyle();

    QStackedLayout *_stack;
    ThemedLabel *_empty;
    QScrollArea *_scroll;
    QWidget *_row;
    QHBoxLayout *_rowLayout;
    QList<KeyTile *> _tiles;
    QList<ActiveNote> _shown;
    bool _middleC3 = false;
};
