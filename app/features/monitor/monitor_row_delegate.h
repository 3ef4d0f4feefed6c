#pragma once
// Paints the event table's cells: the row styles (normal, monospace, type),
// the channel dot and number, the type dot and label in the event colour, the
// muted "—" of an empty destination and the selected row's background. Fonts
// and colours follow the monitor preferences and the theme.
#include "core/prefs/preferences.h"
#include "features/monitor/monitor_column_layout.h"

#include <QFont>
#include <QStyledItemDelegate>

class MonitorPanelState;

class MonitorRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The type cell's dot box and the gap before its label (logical pixels).
    static constexpr double typeDotBox = 8;
    static constexpr double typeDotGap = 6;

    MonitorRowDelegate(MonitorPanelState &state, QObject *parent = nullptr);

    // Fonts and paddings for the current theme and preferences.
    void restyle();
    void setLayout(const MonitorColumnLayout &layout) { _layout = layout; }
    int rowHeight() const { return _rowHeight; }
    // The font of the time, number and hex cells.
    const QFont &monoFont() const { return _mono; }
    // How wide (logical pixels) the type column shows the widest label whole, dot included.
    double typeColumnWanted() const { return _typeWanted; }

    // Where a cell of `column` draws, inside the cell's rectangle.
    QRect contentRect(const QRect &cellRect, int column) const;
    // Where the type cell writes its label, after the dot.
    QRect typeTextRect(const QRect &cellRect) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    MonitorPanelState &_state;
    MonitorColumnLayout _layout;
    QFont _normal, _mono, _type;
    int _normalHeight = 0, _normalAscent = 0; // where every cell's baseline sits
    int _rowHeight = 20;
    double _typeWanted = 0;
};
