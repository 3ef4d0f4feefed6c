#include "theme/icon_view.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QPainter>

IconView::IconView(Icon icon, double logicalSize, TextTone tone, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _size(logicalSize)
    , _tone(tone)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followTheme(this, &IconView::restyle);
    restyle();
}

void IconView::setIcon(Icon icon)
{
    _icon = icon;
    update();
}

void IconView::setColorOverride(const std::optional<QColor> &color)
{
    _colorOverride = color;
    update();
}

QColor IconView::color() const
{
    return _colorOverride.value_or(AppTheme::current().color(_tone));
}

QSize IconView::sizeHint() const
{
    const int side = AppTheme::current().px(_size);
    return {side, side};
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap glyph = Icons::pixmap(_icon, width(), color(), devicePixelRatioF());
    painter.drawPixmap(0, 0, glyph);
}

void IconView::restyle()
{
    setFixedSize(sizeHint());
    update();
}
