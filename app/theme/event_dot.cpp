/*
 * Draws one filled circle in a fixed box 8 logical pixels square. The static paint() does the
 * drawing, so this widget and the row delegates share it. Hiding the dot only skips painting, so
 * the box still takes its place in the column.
 */
#include "theme/event_dot.h"

#include "theme/app_theme.h"
#include "theme/event_colors.h"
#include "theme/theme_follower.h"

#include <QPainter>

namespace {
constexpr double boxSize = 8;
constexpr double dotDiameter = 7;
} // namespace

EventDot::EventDot(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , _color(color.isValid() ? color : EventColors::fallback())
{
    // Clicks pass through to whatever lies beneath the dot.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followTheme(this, &EventDot::restyle);
    restyle();
}

void EventDot::setColor(const QColor &color)
{
    _color = color;
    update();
}

void EventDot::setDotVisible(bool visible)
{
    _dotVisible = visible;
    update();
}

QSize EventDot::sizeHint() const
{
    const int side = AppTheme::current().px(boxSize);
    return {side, side};
}

void EventDot::restyle()
{
    setFixedSize(sizeHint());
    update();
}

void EventDot::paint(QPainter &painter, const QRectF &box, const QColor &color, qreal diameter)
{
    // save and restore leave the caller's pen, brush and render hints as they were, which matters
    // when a delegate paints more after the dot.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(box.center(), diameter / 2, diameter / 2);
    painter.restore();
}

void EventDot::paintEvent(QPaintEvent *)
{
    if (!_dotVisible)
        return;
    QPainter painter(this);
    paint(painter, rect(), _color, AppTheme::current().dp(dotDiameter));
}
