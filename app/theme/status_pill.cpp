#include "theme/contrast.h"
#include "theme/status_pill.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QPainter>

namespace {
constexpr double radius = 20;
constexpr double dotSize = 6;
constexpr double paddingH = 8;
constexpr double paddingV = 3;
constexpr double dotGap = 6;
constexpr double labelSize = 11.5;
} // namespace

StatusPill::StatusPill(const QString &label, bool active, QWidget *parent)
    : QWidget(parent)
    , _label(label)
    , _active(active)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, &StatusPill::restyle);
    restyle();
}

void StatusPill::setLabel(const QString &label)
{
    _label = label;
    restyle();
}

void StatusPill::setActive(bool active)
{
    _active = active;
    update();
}

QColor StatusPill::stateColor() const
{
    const Palette &p = AppTheme::current().palette();
    return _active ? p.success : p.textMuted;
}

QColor StatusPill::fillColor() const
{
    return withOpacity(stateColor(), _active ? 0.14 : 0.10);
}

QColor StatusPill::outlineColor() const
{
    return withOpacity(stateColor(), 0.28);
}

QColor StatusPill::dotColor() const
{
    return stateColor();
}

QColor StatusPill::labelColor() const
{
    const Palette &p = AppTheme::current().palette();
    return _active ? readable::successText(p) : p.textSecondary;
}

QFont StatusPill::labelFont() const
{
    return AppTheme::current().font(labelSize, fontWeightMedium);
}

QSize StatusPill::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    const QFontMetrics metrics(labelFont());
    const int width = 2 * theme.px(paddingH) + theme.px(dotSize) + theme.px(dotGap) + metrics.horizontalAdvance(_label);
    const int height = std::max(metrics.height(), theme.px(dotSize)) + 2 * theme.px(paddingV);
    return {width, height};
}

void StatusPill::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = std::min(theme.dp(radius), frame.height() / 2);
    painter.setPen(QPen(outlineColor(), 1));
    painter.setBrush(fillColor());
    painter.drawRoundedRect(frame, r, r);

    const qreal dot = theme.dp(dotSize);
    const qreal left = theme.px(paddingH);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(QRectF(left, (height() - dot) / 2, dot, dot));

    painter.setFont(labelFont());
    painter.setPen(labelColor());
    const int textLeft = theme.px(paddingH) + theme.px(dotSize) + theme.px(dotGap);
    painter.drawText(rect().adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     _label);
}

void StatusPill::restyle()
{
    updateGeometry();
    update();
}
