#pragma once
// An on/off switch: accent track with a white thumb when on, a quiet track
// with a grey thumb when off; the thumb slides between the two.
#include <QAbstractButton>

class QVariantAnimation;

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QColor trackColor() const;
    QColor thumbColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void restyle();

    QVariantAnimation *_slide;
    qreal _position = 0; // 0 off … 1 on
};
