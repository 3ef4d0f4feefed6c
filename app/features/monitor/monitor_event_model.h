#pragma once
// The event table's rows: the state's filtered events, newest first. New
// events enter as rows inserted at the top and trimmed ones leave as rows
// removed at the tail, so a view keeps its place and repaints only what moved;
// the whole model is reset only when the buffer is replaced. A row's texts are
// formatted when a view asks for them.
#include "features/monitor/monitor_panel_state.h"

#include <QAbstractTableModel>

#include <deque>

class MonitorEventModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The table's columns in display order.
    enum Column { time, seq, channel, kind, source, dest, details, hex, columnCount_ };

    explicit MonitorEventModel(MonitorPanelState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const MonitorEntry *eventAt(int row) const;
    // The row showing this event, or -1.
    int rowOf(const MonitorEntry *event) const;
    // Texts of a cell as the table shows and copies them.
    QString text(const MonitorEntry &event, int column) const;

    // Rebuilds the rows from the state's filtered events.
    void reload();

private:
    void _prepend(int count);
    void _trimTail(int count);

    MonitorPanelState &_state;
    std::deque<const MonitorEntry *> _rows;
};
