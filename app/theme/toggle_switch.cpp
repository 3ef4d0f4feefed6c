/*
 * Draws and animates a themed on/off switch. A toggle animates _position toward 0 or 1, or jumps
 * there while hidden. Each step repaints, and paintEvent derives the track fill, the outline, the
 * focus ring and the thumb from that one value. restyle pins the widget to the scaled track size.
 */
#include "theme/contrast.h"
#include "theme/toggle_switch.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
// These are logical sizes; sizeHint scales them with px and paintEvent scales the inset with dp.
constexpr double trackWidth = 34;
constexpr double trackHeight = 20;
constexpr double thumbInset = 3;
constexpr int slideMs = 120;
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
    , _slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _slide->setDuration(slideMs);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _position = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Stopping and restarting from _position lets a toggle made mid-slide reverse from where
        // the thumb is, not from the far end.
        _slide->stop();
        _slide->setStartValue(_position);
        _slide->setEndValue(on ? 1.0 : 0.0);
        if (isVisible()) {
            _slide->start();
        } else {
            // While hidden, the thumb is set straight to its end, so it shows in place when the
            // switch is next shown.
            _position = on ? 1.0 : 0.0;
            update();
        }
    });
    followTheme(this, &ToggleSwitch::restyle);
    restyle();
}

QColor ToggleSwitch::trackColor() const
{
    const Palette &p = AppTheme::current().palette();
    return isChecked() ? p.accent : p.surfaceHover;
}

QColor ToggleSwitch::thumbColor() const
{
    const Palette &p = AppTheme::current().palette();
    return isChecked() ? p.onAccent : readable::controlOutline(p);
}

QSize ToggleSwitch::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    return {theme.px(trackWidth), theme.px(trackHeight)};
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    // The whole widget counts as the button, not just the thumb.
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);

    const QRectF track = QRectF(rect());
    const qreal r = track.height() / 2;
    // Blend the track colour with the thumb's travel so the slide reads as one motion.
    const QColor off = p.surfaceHover;
    const QColor on = p.accent;
    // Each channel moves linearly. At _position 0.25 the red is off.red plus a quarter of (on.red
    // − off.red). The alpha stays opaque.
    const QColor trackFill = QColor::fromRgbF(static_cast<float>(off.redF() + (on.redF() - off.redF()) * _position),
                                              static_cast<float>(off.greenF() + (on.greenF() - off.greenF()) * _position),
                                              static_cast<float>(off.blueF() + (on.blueF() - off.blueF()) * _position));
    // Off, the track is outlined and its thumb dark enough to be found (3 : 1
    // against the surface); the outline fades out as the thumb slides on.
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackFill);
    painter.drawRoundedRect(track, r, r);
    if (_position < 1.0) {
        const qreal line = theme.dp(1.5);
        painter.setBrush(Qt::NoBrush);
        // The outline's opacity is 1 − _position, so it is full when off and gone once the thumb
        // reaches on.
        painter.setPen(QPen(withOpacity(readable::controlOutline(p), 1.0 - _position), line));
        painter.drawRoundedRect(track.adjusted(line / 2, line / 2, -line / 2, -line / 2), r - line / 2, r - line / 2);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(p.accent, 0.6), theme.dp(1.5)));
        painter.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    }

    const qreal inset = theme.dp(thumbInset);
    const qreal thumb = track.height() - 2 * inset;
    // For a 34 × 20 track with an inset of 3, the thumb is 20 − 6 = 14 and the travel is 34 − 6 −
    // 14 = 14. Its left edge therefore moves from 3 to 17.
    const qreal travel = track.width() - 2 * inset - thumb;
    painter.setPen(Qt::NoPen);
    // The thumb's colour flips at the midpoint rather than blending.
    painter.setBrush(_position >= 0.5 ? p.onAccent : readable::controlOutline(p));
    painter.drawEllipse(QRectF(inset + travel * _position, inset, thumb, thumb));
}

void ToggleSwitch::restyle()
{
    // Fixing the size to the hint keeps the switch at the scaled track size after each scale
    // change.
    setFixedSize(sizeHint());
    update();
}
