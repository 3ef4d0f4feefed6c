/*
 * Paints a header button in one of two modes. The full mode shows an icon, then a label that is
 * cut short with an ellipsis when there is no room; the compact mode shows only the icon in a
 * square. setOptions applies the text, tooltip, object name and callback, and the button is
 * enabled only while a callback is set. contentColor and fillColor choose colours from the style,
 * tint, mode, enabled state, hover and press; paintEvent then draws the fill, outline, focus ring,
 * icon and label. restyle resets the size limits whenever the options, the mode or the theme
 * change.
 */
#include "theme/contrast.h"
#include "theme/header_action.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr double buttonHeight = 30;
constexpr double compactSide = 30;
constexpr double labelIconSize = 15;
constexpr double compactIconSide = 18;
constexpr double paddingH = 10;
constexpr double iconGap = 6;
constexpr double radius = 6;
constexpr double labelSize = 12.5;
} // namespace

HeaderAction::HeaderAction(HeaderActionOptions options, QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setOptions(std::move(options));
    // The check stops an empty std::function from being called, which would throw
    // std::bad_function_call.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.onPressed)
            _options.onPressed();
    });
    // There is no separate restyle call here, because setOptions above has already run it.
    followTheme(this, &HeaderAction::restyle);
}

void HeaderAction::setOptions(HeaderActionOptions options)
{
    _options = std::move(options);
    setObjectName(_options.key);
    setText(_options.label);
    setToolTip(_options.tooltip);
    setEnabled(static_cast<bool>(_options.onPressed));
    restyle();
}

void HeaderAction::setOnPressed(std::function<void()> onPressed)
{
    _options.onPressed = std::move(onPressed);
    // Only the enabled state depends on the callback, so the size is unchanged and no restyle is
    // needed.
    setEnabled(static_cast<bool>(_options.onPressed));
}

void HeaderAction::setCompact(bool compact)
{
    if (_compact == compact)
        return;
    _compact = compact;
    restyle();
}

QColor HeaderAction::contentColor() const
{
    const Palette &p = AppTheme::current().palette();
    const bool enabled = isEnabled();
    // A tint applies only to compact and outlined buttons, which sit on a clear or neutral fill.
    // Filled and danger buttons keep their on-colour text. When disabled, the tint is drawn at 45
    // % opacity.
    if (_options.tint && (_compact || _options.style == HeaderActionStyle::outlined)) {
        const QColor tint = _options.tint(p);
        return enabled ? tint : withOpacity(tint, 0.45);
    }
    if (_compact) {
        // A compact danger button has no red fill behind it, so it takes the readable error text
        // shade rather than the on-error colour.
        const QColor base = _options.style == HeaderActionStyle::danger ? readable::errorText(p) : p.textSecondary;
        return enabled ? base : withOpacity(base, 0.45);
    }
    switch (_options.style) {
    case HeaderActionStyle::outlined:
        return enabled ? p.text : p.textMuted;
    case HeaderActionStyle::filled:
        return enabled ? p.onAccent : withOpacity(p.onAccent, 0.6);
    case HeaderActionStyle::danger:
        return enabled ? p.onError : withOpacity(p.onError, 0.6);
    }
    // This line is reached only by a style that the switch does not handle.
    return p.text;
}

QColor HeaderAction::fillColor() const
{
    const Palette &p = AppTheme::current().palette();
    const bool enabled = isEnabled();
    const bool hot = enabled && (_hovered || isDown());
    // Compact and outlined buttons stay transparent until they are hovered or pressed: hovering
    // gives surfaceHover and holding the button down gives surfaceStrong.
    if (_compact || _options.style == HeaderActionStyle::outlined) {
        if (!hot)
            return Qt::transparent;
        return isDown() ? p.surfaceStrong : p.surfaceHover;
    }
    const QColor base = _options.style == HeaderActionStyle::danger ? readable::errorFill(p) : p.accent;
    if (!enabled)
        return withOpacity(base, 0.4);
    // Hover darkens: a lighter fill would take the white label under 4.5 : 1.
    return hot ? base.darker(isDown() ? 115 : 108) : base;
}

QFont HeaderAction::labelFont() const
{
    const AppTheme &theme = AppTheme::current();
    // A full label style, when given, takes precedence over the default size and the optional
    // weight.
    if (_options.labelStyle)
        return theme.font(*_options.labelStyle);
    return theme.font(labelSize, _options.labelWeight.value_or(fontWeightMedium));
}

QRect HeaderAction::labelRect() const
{
    const AppTheme &theme = AppTheme::current();
    // The label starts after the padding, the icon and the gap, the same offsets that paintEvent
    // uses to place the icon.
    const int left = theme.px(paddingH) + theme.px(labelIconSize) + theme.px(iconGap);
    return rect().adjusted(left, 0, -theme.px(paddingH), 0);
}

QString HeaderAction::displayedLabel() const
{
    if (_compact)
        return {};
    // A label wider than labelRect is cut at the right and ends in "…"; compact buttons show no
    // label at all.
    return QFontMetricsF(labelFont()).elidedText(_options.label, Qt::ElideRight, labelRect().width());
}

QSize HeaderAction::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    if (_compact)
        return {theme.px(compactSide), theme.px(compactSide)};
    // Rounding the fractional advance up keeps a full-width label from being cut short by a
    // fraction of a pixel.
    const int text = static_cast<int>(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(_options.label)));
    return {2 * theme.px(paddingH) + theme.px(labelIconSize) + theme.px(iconGap) + text, theme.px(buttonHeight)};
}

QSize HeaderAction::minimumSizeHint() const
{
    if (_compact)
        return sizeHint();
    const AppTheme &theme = AppTheme::current();
    // The minimum width leaves room for the icon and a lone ellipsis, so the label can shrink all
    // the way down to "…".
    const int ellipsis = QFontMetrics(labelFont()).horizontalAdvance(QStringLiteral("…"));
    return {2 * theme.px(paddingH) + theme.px(labelIconSize) + theme.px(iconGap) + ellipsis, theme.px(buttonHeight)};
}

void HeaderAction::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset lands the 1 px outline on pixel centres.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = theme.dp(radius);
    const bool outlined = !_compact && _options.style == HeaderActionStyle::outlined;
    painter.setBrush(fillColor());
    painter.setPen(outlined ? QPen(isEnabled() ? p.borderStrong : p.border, 1) : Qt::NoPen);
    painter.drawRoundedRect(frame, r, r);
    // The focus ring sits 1 px inside the outline, in the accent colour at 1.5 dp.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(p.accent, theme.dp(1.5)));
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), r, r);
    }

    const QColor content = contentColor();
    if (_compact) {
        const int side = theme.px(compactIconSide);
        const QRect iconRect(QPoint(), QSize(side, side));
        // The icon is centred by moving its rect so that its centre lands on the button's centre.
        painter.drawPixmap(iconRect.translated(rect().center() - iconRect.center()),
                           Icons::pixmap(_options.icon, side, content, devicePixelRatioF()));
        return;
    }
    const int side = theme.px(labelIconSize);
    painter.drawPixmap(theme.px(paddingH), (height() - side) / 2,
                       Icons::pixmap(_options.icon, side, content, devicePixelRatioF()));
    painter.setFont(labelFont());
    painter.setPen(content);
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedLabel());
}

void HeaderAction::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HeaderAction::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void HeaderAction::restyle()
{
    const AppTheme &theme = AppTheme::current();
    if (_compact) {
        setFixedSize(theme.px(compactSide), theme.px(compactSide));
    } else {
        // These calls clear the fixed size left over from compact mode, then set only the height,
        // so the width can follow sizeHint and shrink down to minimumSizeHint.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setFixedHeight(theme.px(buttonHeight));
    }
    // updateGeometry makes the parent layout read sizeHint again after a mode or font change.
    updateGeometry();
    update();
}
