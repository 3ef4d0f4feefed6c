#pragma once
// A 6-pixel strip between header cells with a short divider line. Dragging it
// sideways reports the movement in logical pixels; the owner adds it to a
// column's width.
#include <QWidget>

#include <optional>

class ColumnResizeHandle : public QWidget
{
    Q_OBJECT
public:
    static constexpr double logicalWidth = 6;

    explicit ColumnResizeHandle(const QString &key, QWidget *parent = nullptr);

signals:
    void dragged(double logicalDelta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<double> _lastX;
};
