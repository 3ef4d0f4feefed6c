#pragma once
// The event table: fixed row height, fixed column widths from the shared
// column layout, no word wrap, no grid. A click selects a row or, on the
// selected row, clears the selection; a right click selects the row and asks
// for its menu. The selection lives in the panel state, not in Qt's model.
#include "features/monitor/monitor_column_layout.h"

#include <QTableView>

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

signals:
    void rowMenuRequested(int row, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    MonitorPanelState &_state;
    MonitorEventModel &_model;
    MonitorRowDelegate *_delegate;
};
