#pragma once
// A number in a small box, beside a group's title or a list's name.
#include <QWidget>

class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(int count = 0, QWidget *parent = nullptr);

    int count() const { return _count; }
    void setCount(int count);
    QString text() const { return QString::number(_count); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont countFont() const;
    void restyle();

    int _count;
};
