#pragma once
// The event table's column header: labels in the table's column positions,
// resize handles in the gaps after time, "#", type, source and destination
// and on the left edge of hex. The source and destination cells are slots
// that hold a plain label until a filter header is put there.
#include "features/monitor/monitor_column_layout.h"

#include <QWidget>

#include <array>

class ColumnResizeHandle;
class ThemedLabel;

class MonitorHeaderRow : public QWidget
{
    Q_OBJECT
public:
    explicit MonitorHeaderRow(QWidget *parent = nullptr);

    void applyLayout(const MonitorColumnLayout &layout);
    // Replaces the content of a column's header cell (source or destination filter headers).
    void setCellWidget(int column, QWidget *widget);
    QWidget *cellWidget(int column) const { return _cells[std::size_t(column)]; }
    ColumnResizeHandle *handle(ColumnKey key) const { return _handles[std::size_t(key)]; }
    // Texts of the current language.
    void retranslate();

    QSize sizeHint() const override;

signals:
    void columnDragged(ColumnKey key, double logicalDelta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place();

    MonitorColumnLayout _layout;
    std::array<QWidget *, MonitorEventModel::columnCount_> _cells{};
    std::array<ColumnResizeHandle *, allColumnKeys.size()> _handles{};
};
