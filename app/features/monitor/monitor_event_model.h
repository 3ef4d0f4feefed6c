#pragma once
// The event table's rows: the state's filtered events, newest first. New
// events enter as rows inserted at the top and trimmed ones leave as rows
// removed at the tail, so a view keeps its place and repaints only what moved;
// the whole model is reset only when the buffer is replaced. A row's texts are
// formatted when a view asks for them.
#include "features/monitor/monitor_panel_state.h"

#include <QAbstractTableModel>
#include <QHash>

#include <deque>

class MonitorEventModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The table's columns in display order.
    enum Column { time, delta, seq, channel, kind, source, dest, details, hex, columnCount_ };

    explicit MonitorEventModel(MonitorPanelState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const MonitorEntry *eventAt(int row) const;
    // The row showing this event, or -1.
    int rowOf(const MonitorEntry *event) const;
    // Texts of a cell as the table shows them; the hex column holds at most
    // `hexTextBytes` bytes, the copy commands take every byte.
    QString text(const MonitorEntry &event, int column) const;
    // The hex cell with at most `maxBytes` bytes, then "…" for the rest. A
    // SysEx may hold a megabyte and a row shows a few dozen of its bytes, so
    // only those are formatted, once per event and width.
    QString hexCell(const MonitorEntry &event, int maxBytes) const;
    // The Δ cell of a row: the time since the event of the row below it, the
    // previous one shown, so a filtered view measures its own rhythm. Empty
    // for the oldest row and where a time is unknown.
    QString deltaCell(int row) const;
    // "+12.345 ms"; from 10 s on "+12.345 s".
    static QString deltaText(std::int64_t micros);
    static constexpr int hexTextBytes = 1024;

    // Rebuilds the rows from the state's filtered events.
    void reload();

private:
    void _prepend(int count);
    void _trimTail(int count);

    MonitorPanelState &_state;
    std::deque<const MonitorEntry *> _rows;
    struct HexCell {
        int maxBytes;
        QString text;
    };
    // Dropped with the rows: only shown events are painted.
    mutable QHash<const MonitorEntry *, HexCell> _hexCells;
};
