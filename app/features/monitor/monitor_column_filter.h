#pragma once
// A header cell of the source or destination column that also filters it:
// the column label, in the primary colour while the column is filtered, and
// an arrow-less drop-down of "All" and the values the buffer holds. While no
// filter is set, or the set value no longer occurs, it shows a filter icon.
#include "features/monitor/monitor_panel_state.h"

#include <QComboBox>
#include <QWidget>

class IconView;
class ThemedLabel;

// A drop-down that fills its entries just before it opens. Its list is as
// wide as its longest entry, within the window: the column is often far
// narrower than the port names it holds.
class MonitorFilterCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToShowPopup();
};

class MonitorColumnFilter : public QWidget
{
    Q_OBJECT
public:
    MonitorColumnFilter(MonitorPanelState &state, FilterColumn column, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    ThemedLabel &label() const { return *_label; }
    MonitorFilterCombo &selector() const { return *_selector; }
    // Whether the selector shows the filter icon instead of a value.
    bool showsIcon() const;
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _fillEntries();
    void _placeIcon();
    void _tintIcon();

    MonitorPanelState &_state;
    FilterColumn _column;
    ThemedLabel *_label;
    MonitorFilterCombo *_selector;
    IconView *_icon;
    bool _hovered = false;
    bool _filtered = false;
};
