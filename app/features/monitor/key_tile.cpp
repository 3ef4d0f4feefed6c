#include "features/monitor/key_tile.h"

#include "core/midi/midi_display.h"
#include "theme/app_theme.h"
#include "theme/event_colors.h"
#include "theme/theme_follower.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QColor mixed(const QColor &from, const QColor &to, double t)
{
    if (!from.isValid())
        return to;
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
} // namespace

KeyTile::KeyTile(ActiveNote note, bool middleC3, QWidget *parent)
    : QWidget(parent), _note(note), _middleC3(middleC3), _label(noteName(note.note, middleC3))
{
    setObjectName(QStringLiteral("key-tile"));
    // Not translated: the same short form as the MIDI texts.
    setToolTip(QStringLiteral("ch%1").arg(note.channel + 1));
    _blend.setStartValue(0.0);
    _blend.setEndValue(1.0);
    _blend.setDuration(animationMs);
    _blend.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_blend, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    followTheme(this, &KeyTile::_restyle);
    setFixedSize(sizeHint());
    // A tile that appears fades in from nothing.
    _fromOpacity = 0;
    _blend.start();
}

void KeyTile::setMiddleC3(bool middleC3)
{
    if (middleC3 == _middleC3)
        return;
    _middleC3 = middleC3;
    _label = noteName(_note.note, middleC3);
    _animate();
}

bool KeyTile::isBlackKey(int note)
{
    switch (note % 12) {
    case 1: case 3: case 6: case 8: case 10:
        return true;
    default:
        return false;
    }
}

QColor KeyTile::borderColor() const
{
    return EventColors::channel(_note.channel + 1);
}

QColor KeyTile::surfaceColor() const
{
    const Palette &palette = AppTheme::current().palette();
    if (!palette.isDark())
        return QColor(Qt::white);
    return isBlackKey(_note.note) ? palette.surface : palette.surfaceStrong;
}

QSize KeyTile::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    return {theme.px(tileWidth + 2 * sideSpace), theme.px(tileHeight + 2 * sideSpace)};
}

void KeyTile::_restyle()
{
    setFixedSize(sizeHint());
    _animate();
}

void KeyTile::_animate()
{
    const double t = _blend.state() == QAbstractAnimation::Running ? _blend.currentValue().toDouble() : 1.0;
    // Whatever is on screen now is where the blend starts.
    _fromSurface = mixed(_fromSurface, surfaceColor(), t);
    _fromBorder = mixed(_fromBorder, borderColor(), t);
    _fromOpacity = _fromOpacity + (1.0 - _fromOpacity) * t;
    _blend.stop();
    _blend.start();
}

void KeyTile::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    const double t = _blend.state() == QAbstractAnimation::Running ? _blend.currentValue().toDouble() : 1.0;
    const QColor border = mixed(_fromBorder, borderColor(), t);
    const QColor surface = mixed(_fromSurface, surfaceColor(), t);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_fromOpacity + (1.0 - _fromOpacity) * t);
    const qreal side = theme.dp(sideSpace);
    const QRectF tile = QRectF(rect()).adjusted(side, side, -side, -side);
    const qreal r = theme.dp(radius);

    // A soft glow: a few widening strokes whose strength falls off outwards,
    // much cheaper than a blur effect on every tile five times a second.
    painter.setBrush(Qt::NoBrush);
    constexpr int rings = 3;
    for (int ring = rings; ring >= 1; --ring) {
        const qreal spread = theme.dp(0.5 + 1.5 * ring);
        QColor glow = border;
        glow.setAlphaF(float(glowOpacity * (1.0 - double(ring - 1) / rings) * 0.5));
        painter.setPen(QPen(glow, spread, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawRoundedRect(tile, r, r);
    }

    const qreal pen = theme.dp(borderWidth);
    const QRectF box = tile.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setPen(QPen(border, pen));
    painter.setBrush(surface);
    painter.drawRoundedRect(box, r, r);

    painter.setFont(theme.font(11, fontWeightSemibold));
    painter.setPen(theme.palette().text);
    painter.drawText(tile, Qt::AlignCenter, _label);
}
