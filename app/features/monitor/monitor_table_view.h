#pragma once
// The event table: fixed row height, fixed column widths from the shared
// column layout, no word wrap, no grid. A click selects a row or, on the only
// selected row, clears the selection; Shift+click selects a range and
// Ctrl+click adds or removes a row; a double click selects the row (and so
// opens the detail pane); a right click asks for the row's menu. A click also
// takes the keyboard focus, so the arrow keys, Page Up/Down and Home/End move
// the selection (with Shift, a range) and the copy key copies the rows.
// The selection lives in the panel state, not in Qt's model.
#include "features/monitor/monitor_column_layout.h"

#include <QTableView>
#include <QVariantList>

class MonitorEventModel;
class MonitorPanelState;
class MonitorRowDelegate;

class MonitorTableView : public QTableView
{
    Q_OBJECT
public:
    MonitorTableView(MonitorPanelState &state, MonitorEventModel &model, QWidget *parent = nullptr);

    MonitorEventModel &eventModel() const { return _model; }
    MonitorRowDelegate &rowDelegate() const { return *_delegate; }
    // Applies column positions and the row height of the current styles.
    void applyLayout(const MonitorColumnLayout &layout);
    void restyle();
    // For the screenshot mode's contrast check: each wholly shown row's type label,
    // {"name": "monitor-type-text", "kind": …, "rect": in this widget}.
    Q_INVOKABLE QVariantList screenshotParts() const;

signals:
    void rowMenuRequested(int row, const QPoint &globalPos);
    void copyRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Makes `row` current: the only selected row, or with `extend` the end of
    // a range from the anchor.
    void _moveTo(int row, bool extend);
    int _rowsPerPage() const;

    MonitorPanelState &_state;
    MonitorEventModel &_model;
    MonitorRowDelegate *_delegate;
};
