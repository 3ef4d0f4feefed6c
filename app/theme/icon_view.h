#pragma once
// One icon glyph as a widget, in a theme tone or a fixed colour, sized in
// logical pixels so it follows the UI scale.
#include "theme/icons.h"
#include "theme/text_style.h"

#include <QWidget>

#include <optional>

class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(Icon icon, double logicalSize, TextTone tone = TextTone::secondary, QWidget *parent = nullptr);

    Icon icon() const { return _icon; }
    void setIcon(Icon icon);
    void setColorOverride(const std::optional<QColor> &color);
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    Icon _icon;
    double _size;
    TextTone _tone;
    std::optional<QColor> _colorOverride;
};
