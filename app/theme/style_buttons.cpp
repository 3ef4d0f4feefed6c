#include "theme/contrast.h"
#include "theme/style_parts.h"

#include "theme/app_theme.h"
#include "theme/style_properties.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace StyleParts {
namespace {
enum class ButtonLook { outlined, filled, danger, text, segment };

ButtonLook buttonLook(const QStyleOptionButton *option, const QWidget *widget)
{
    if (widget) {
        if (widget->property(StyleProperty::segment).isValid())
            return ButtonLook::segment;
        const QString look = widget->property(StyleProperty::buttonStyle).toString();
        if (look == QLatin1String("filled"))
            return ButtonLook::filled;
        if (look == QLatin1String("danger"))
            return ButtonLook::danger;
        if (look == QLatin1String("text"))
            return ButtonLook::text;
    }
    if (option->features & QStyleOptionButton::DefaultButton)
        return ButtonLook::filled;
    return ButtonLook::outlined;
}

// Logical sizes of a button look: label padding on each side, least height.
struct ButtonMetrics {
    double padH;
    double minHeight;
    bool border;
};

// Between a button's icon and its text.
constexpr double iconTextGap = 8;

ButtonMetrics buttonMetrics(ButtonLook look)
{
    switch (look) {
    case ButtonLook::text:
        return {8, 28, false};
    case ButtonLook::segment:
        return {12, 32, true};
    default:
        return {12, 32, true};
    }
}

struct ButtonColors {
    QColor text;
    QColor fill;
    QColor border;
};

ButtonColors buttonColors(ButtonLook look, QStyle::State state)
{
    const Palette &p = AppTheme::current().palette();
    const bool enabled = state & QStyle::State_Enabled;
    const bool hovered = enabled && (state & QStyle::State_MouseOver);
    const bool pressed = enabled && (state & QStyle::State_Sunken);
    const bool checked = state & QStyle::State_On;
    const QColor none(Qt::transparent);
    switch (look) {
    case ButtonLook::filled:
    case ButtonLook::danger: {
        const bool danger = look == ButtonLook::danger;
        const QColor fill = danger ? readable::errorFill(p) : p.accent;
        const QColor on = danger ? p.onError : p.onAccent;
        if (!enabled)
            return {withOpacity(on, 0.6), withOpacity(fill, 0.4), none};
        // Hover darkens: a lighter fill would take the white label under 4.5 : 1.
        const QColor shown = hovered ? fill.darker(110) : fill;
        return {on, shown, shown};
    }
    case ButtonLook::text:
        return {!enabled ? p.textMuted : hovered ? p.text : p.textSecondary,
                pressed ? p.surfaceStrong : hovered ? p.surfaceHover : none, none};
    case ButtonLook::segment:
        // The chosen segment is filled with the accent: a soft tint would sit
        // barely apart from the others.
        return {!enabled ? p.textMuted : checked ? p.onAccent : p.textSecondary,
                checked ? p.accent : hovered ? p.surfaceHover : none, p.borderStrong};
    case ButtonLook::outlined:
        break;
    }
    if (!enabled)
        return {p.textMuted, none, p.border};
    return {p.text, pressed ? p.surfaceStrong : hovered ? p.surfaceHover : none, p.borderStrong};
}

// Segments share their inner edges: all but the last leave out the right
// border, and only the outer corners are round.
void paintSegment(QPainter *painter, const QRect &rect, const QString &position, const ButtonColors &colors)
{
    const AppTheme &theme = AppTheme::current();
    const qreal r = theme.px(6);
    const bool roundLeft = position == QLatin1String("first") || position == QLatin1String("only");
    const bool roundRight = position == QLatin1String("last") || position == QLatin1String("only");
    const bool rightEdge = roundRight;
    // The outline of the box including the right border column when drawn.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, rightEdge ? -0.5 : 0.5, -0.5);
    QPainterPath path;
    path.moveTo(box.left() + (roundLeft ? r : 0), box.top());
    path.lineTo(box.right() - (roundRight ? r : 0), box.top());
    if (roundRight)
        path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom() - (roundRight ? r : 0));
    if (roundRight)
        path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(box.left() + (roundLeft ? r : 0), box.bottom());
    if (roundLeft)
        path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(box.left(), box.top() + (roundLeft ? r : 0));
    if (roundLeft)
        path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    path.closeSubpath();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors.fill);
    painter->drawPath(path);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(colors.border, 1));
    if (rightEdge) {
        painter->drawPath(path);
    } else {
        // Top, left and bottom only: the next segment draws the shared edge.
        painter->setClipRect(QRectF(rect).adjusted(0, 0, -1, 0));
        painter->drawPath(path);
    }
    painter->restore();
}
} // namespace

void paintBox(QPainter *painter, const QRect &rect, qreal radius, const QColor &fill, const QColor &border,
              qreal borderWidth)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal inset = borderWidth > 0 ? borderWidth / 2 : 0;
    const QRectF box = QRectF(rect).adjusted(inset, inset, -inset, -inset);
    painter->setPen(borderWidth > 0 && border.alpha() > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter->setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    const qreal r = std::max<qreal>(0, radius - inset);
    painter->drawRoundedRect(box, r, r);
    painter->restore();
}

void drawPushButton(const QStyle *base, const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return;
    const AppTheme &theme = AppTheme::current();
    const ButtonLook look = buttonLook(button, widget);
    const ButtonColors colors = buttonColors(look, option->state);
    if (look == ButtonLook::segment)
        paintSegment(painter, option->rect, widget->property(StyleProperty::segment).toString(), colors);
    else
        paintBox(painter, option->rect, theme.px(6), colors.fill, colors.border, buttonMetrics(look).border ? 1 : 0);

    QStyleOptionButton label(*button);
    const int inset = theme.px(buttonMetrics(look).padH) + (buttonMetrics(look).border ? 1 : 0);
    label.rect = option->rect.adjusted(inset, 0, -inset, 0);
    label.palette.setColor(QPalette::ButtonText, colors.text);
    label.state &= ~QStyle::State_HasFocus;
    if (button->icon.isNull() || button->text.isEmpty()) {
        base->drawControl(QStyle::CE_PushButtonLabel, &label, painter, widget);
        return;
    }
    // Icon and text, centred together with a gap that grows with the scale
    // (Qt's own label leaves a fixed 4 pixels, too little to keep them apart).
    const QFontMetrics metrics(button->fontMetrics);
    const int gap = theme.px(iconTextGap);
    const QString text = metrics.elidedText(button->text, Qt::ElideRight,
                                            std::max(0, label.rect.width() - button->iconSize.width() - gap));
    const int width = button->iconSize.width() + gap + metrics.horizontalAdvance(text);
    const int left = label.rect.left() + std::max(0, (label.rect.width() - width) / 2);
    const QRect iconRect(left, label.rect.center().y() - button->iconSize.height() / 2 + 1, button->iconSize.width(),
                         button->iconSize.height());
    const QIcon::Mode mode = option->state & QStyle::State_Enabled ? QIcon::Normal : QIcon::Disabled;
    const QIcon::State on = option->state & QStyle::State_On ? QIcon::On : QIcon::Off;
    button->icon.paint(painter, iconRect, Qt::AlignCenter, mode, on);
    painter->save();
    painter->setPen(colors.text);
    painter->drawText(QRect(iconRect.right() + 1 + gap, label.rect.top(), label.rect.right() - iconRect.right() - gap,
                            label.rect.height()),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    painter->restore();
}

QSize pushButtonSize(const QStyleOption *option, const QSize &contents, const QWidget *widget)
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (!button)
        return contents;
    const AppTheme &theme = AppTheme::current();
    const ButtonLook look = buttonLook(button, widget);
    const ButtonMetrics metrics = buttonMetrics(look);
    const int border = metrics.border ? 1 : 0;
    int width = contents.width() + 2 * theme.px(metrics.padH) + 2 * border;
    // Qt counted 4 pixels between icon and text; the label leaves more.
    if (!button->icon.isNull() && !button->text.isEmpty())
        width += std::max(0, theme.px(iconTextGap) - 4);
    // Inner segments share their right edge with the next one.
    if (look == ButtonLook::segment) {
        const QString position = widget->property(StyleProperty::segment).toString();
        if (position == QLatin1String("first") || position == QLatin1String("middle"))
            width -= 1;
    }
    return {width, std::max(contents.height() + 2 * border, theme.px(metrics.minHeight))};
}

void drawToolButton(const QStyle *base, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget)
{
    const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (!tool)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool rail = widget && widget->property(StyleProperty::railItem).toBool();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool hovered = enabled && (option->state & QStyle::State_MouseOver);
    const bool pressed = enabled && (option->state & QStyle::State_Sunken);
    const bool checked = option->state & QStyle::State_On;

    QColor fill(Qt::transparent);
    QColor text = enabled ? p.textSecondary : p.textMuted;
    if (rail) {
        fill = checked ? p.accentSoft() : hovered ? p.surfaceHover : fill;
        if (checked)
            text = p.text;
    } else {
        fill = pressed || checked ? p.surfaceStrong : hovered ? p.surfaceHover : fill;
    }
    paintBox(painter, option->rect, theme.px(rail ? 8 : 6), fill);

    QStyleOptionToolButton label(*tool);
    label.rect = base->subControlRect(QStyle::CC_ToolButton, tool, QStyle::SC_ToolButton, widget);
    if (rail) {
        const int pad = theme.px(4);
        label.rect.adjust(pad, pad, -pad, -pad);
        if (checked)
            label.font.setWeight(static_cast<QFont::Weight>(fontWeightMedium));
    }
    label.palette.setColor(QPalette::ButtonText, text);
    // State_On stays: a checked button shows its icon's "on" colour.
    label.state &= ~QStyle::State_HasFocus;
    base->drawControl(QStyle::CE_ToolButtonLabel, &label, painter, widget);

    if (tool->subControls & QStyle::SC_ToolButtonMenu) {
        QStyleOption arrow(*tool);
        arrow.rect = base->subControlRect(QStyle::CC_ToolButton, tool, QStyle::SC_ToolButtonMenu, widget);
        drawChevron(&arrow, painter, Qt::DownArrow);
    } else if (tool->features & QStyleOptionToolButton::HasMenu) {
        const int size = theme.px(8);
        QStyleOption arrow(*tool);
        arrow.rect = QRect(option->rect.right() - size, option->rect.bottom() - size, size, size);
        drawChevron(&arrow, painter, Qt::DownArrow);
    }
}

QSize toolButtonSize(const QStyleOption *option, const QSize &contents, const QWidget *widget)
{
    Q_UNUSED(option);
    const AppTheme &theme = AppTheme::current();
    // A little air around icon and label, as much as Qt's own styles leave.
    const QSize plain = contents + QSize(3, 3);
    if (widget && widget->property(StyleProperty::railItem).toBool())
        return plain + QSize(2 * theme.px(4), 2 * theme.px(4));
    if (widget && widget->property(StyleProperty::iconButton).toBool())
        return plain.expandedTo(QSize(theme.px(32), theme.px(32)));
    return plain;
}

void drawCheckIndicator(const QStyleOption *option, QPainter *painter)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool checked = option->state & (QStyle::State_On | QStyle::State_NoChange);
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
        if (option->state & QStyle::State_NoChange) {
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

void drawRadioIndicator(const QStyleOption *option, QPainter *painter)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool checked = option->state & QStyle::State_On;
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

void drawChevron(const QStyleOption *option, QPainter *painter, Qt::ArrowType direction)
{
    const AppTheme &theme = AppTheme::current();
    const bool enabled = option->state & QStyle::State_Enabled;
    const QColor color = enabled ? theme.palette().textSecondary : theme.palette().textMuted;
    const qreal half = std::min<qreal>(theme.dp(4), std::min(option->rect.width(), option->rect.height()) / 2.0);
    const QPointF centre = QRectF(option->rect).center();
    // Drawn pointing down, then turned.
    const qreal rise = half / 2;
    QPointF points[] = {QPointF(-half, -rise), QPointF(0, rise), QPointF(half, -rise)};
    for (QPointF &point : points) {
        switch (direction) {
        case Qt::UpArrow:
            point = QPointF(point.x(), -point.y());
            break;
        case Qt::LeftArrow:
            point = QPointF(-point.y(), point.x());
            break;
        case Qt::RightArrow:
            point = QPointF(point.y(), point.x());
            break;
        default:
            break;
        }
        point += centre;
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, theme.dp(1.5));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(points, 3);
    painter->restore();
}
} // namespace StyleParts
