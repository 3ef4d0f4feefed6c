#include "theme/tonoscope_style.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

namespace {
// Shown after the pointer rests this long; components may set their own.
constexpr int toolTipDelayMs = 450;
} // namespace

TonoscopeStyle::TonoscopeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int TonoscopeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const AppTheme &theme = AppTheme::current();
    switch (metric) {
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
    case PM_ToolBarIconSize:
    case PM_TabBarIconSize:
    case PM_ListViewIconSize:
        return theme.px(18);
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return theme.px(16);
    case PM_SliderThickness:
        return theme.px(22);
    case PM_SliderLength:
    case PM_SliderControlThickness:
        return theme.px(16);
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return theme.px(8);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int TonoscopeStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return toolTipDelayMs;
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_UnderlineShortcut:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void TonoscopeStyle::polish(QWidget *widget)
{
    // Tabs are as wide as their labels, with the indicator under the label
    // only, and no base line under the bar.
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        tabs->setExpanding(false);
        tabs->setDrawBase(false);
    }
    QProxyStyle::polish(widget);
}

void TonoscopeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        drawCheckIndicator(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadioIndicator(option, painter);
        return;
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowUp:
        drawChevron(option, painter, element == PE_IndicatorArrowUp);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void TonoscopeStyle::drawCheckIndicator(const QStyleOption *option, QPainter *painter) const
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool enabled = option->state & State_Enabled;
    const bool checked = option->state & (State_On | State_NoChange);
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = theme.dp(4);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? p.accent : withOpacity(p.accent, 0.4));
        painter->drawRoundedRect(box, radius, radius);
        QPen mark(withOpacity(p.onAccent, enabled ? 1.0 : 0.6), theme.dp(1.8));
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const qreal w = box.width();
        const qreal h = box.height();
        if (option->state & State_NoChange) {
            painter->drawLine(QPointF(box.left() + w * 0.28, box.center().y()),
                              QPointF(box.right() - w * 0.28, box.center().y()));
        } else {
            QPainterPath path;
            path.moveTo(box.left() + w * 0.25, box.top() + h * 0.52);
            path.lineTo(box.left() + w * 0.43, box.top() + h * 0.70);
            path.lineTo(box.left() + w * 0.76, box.top() + h * 0.33);
            painter->drawPath(path);
        }
    } else {
        painter->setPen(QPen(enabled ? p.borderStrong : p.border, theme.dp(1.2)));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, radius, radius);
    }
    painter->restore();
}

void TonoscopeStyle::drawChevron(const QStyleOption *option, QPainter *painter, bool up) const
{
    const AppTheme &theme = AppTheme::current();
    const bool enabled = option->state & State_Enabled;
    const QColor color = enabled ? theme.palette().textSecondary : theme.palette().textMuted;
    const qreal half = std::min<qreal>(theme.dp(4), std::min(option->rect.width(), option->rect.height()) / 2.0);
    const QPointF centre = QRectF(option->rect).center();
    const qreal rise = (up ? -half : half) / 2;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, theme.dp(1.5));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QPointF points[] = {centre + QPointF(-half, -rise), centre + QPointF(0, rise), centre + QPointF(half, -rise)};
    painter->drawPolyline(points, 3);
    painter->restore();
}

void TonoscopeStyle::drawRadioIndicator(const QStyleOption *option, QPainter *painter) const
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool enabled = option->state & State_Enabled;
    const bool checked = option->state & State_On;
    const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
    QColor ring = checked ? p.accent : p.borderStrong;
    if (!enabled)
        ring = withOpacity(ring, 0.5);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ring, theme.dp(1.6)));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(box);
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ring);
        const qreal inset = box.width() * 0.27;
        painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
    painter->restore();
}
