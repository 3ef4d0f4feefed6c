#pragma once
// A small rounded state marker: a dot and a label, green while active and grey
// otherwise.
#include <QWidget>

class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(const QString &label, bool active, QWidget *parent = nullptr);

    QString label() const { return _label; }
    void setLabel(const QString &label);
    bool isActive() const { return _active; }
    void setActive(bool active);

    // Colours as painted for the current theme.
    QColor stateColor() const;
    QColor fillColor() const;
    QColor outlineColor() const;
    QColor dotColor() const;
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    void restyle();

    QString _label;
    bool _active;
};
