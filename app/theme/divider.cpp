/*
 * Fills its whole rect with the border colour. restyle sets only the thickness across the line, so
 * the layout decides its length.
 */
#include "theme/divider.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , _orientation(orientation)
{
    followTheme(this, &Divider::restyle);
    restyle();
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppTheme::current().palette().border);
}

void Divider::restyle()
{
    // The max keeps the line at least one pixel thick even if px(1) rounds down to zero.
    const int thickness = std::max(1, AppTheme::current().px(1));
    if (_orientation == Qt::Vertical)
        setFixedWidth(thickness);
    else
        setFixedHeight(thickness);
    update();
}
