#pragma once
// A small borderless button showing one icon glyph (delete a row, add one).
// The glyph takes the theme's secondary text colour, or the error colour for
// destructive buttons, and follows theme and scale changes.
#include "theme/icons.h"

#include <QToolButton>

class IconButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr double iconSize = 18;

    IconButton(Icon icon, const QString &tooltip, QWidget *parent = nullptr);

    Icon glyph() const { return _icon; }

private:
    void restyle();

    Icon _icon;
};
