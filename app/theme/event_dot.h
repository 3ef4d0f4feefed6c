#pragma once
// A small filled circle in an event or channel colour. A hidden dot keeps its
// place so that labels beside it stay aligned in a column.
#include <QColor>
#include <QWidget>

class EventDot : public QWidget {
    Q_OBJECT
public:
    explicit EventDot(const QColor &color = QColor(), QWidget *parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor &color);
    bool dotVisible() const { return _dotVisible; }
    void setDotVisible(bool visible);

    QSize sizeHint() const override;

    // Paints a dot of the given diameter centred in `box`; the table's
    // delegates and the histogram draw dots without a widget per row.
    static void paint(QPainter &painter, const QRectF &box, const QColor &color, qreal diameter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QColor _color;
    bool _dotVisible = true;
};
