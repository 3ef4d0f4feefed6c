/*
 * Maps each host icon to a glyph of the icon font in one colour. The off pin gets its own QIcon
 * engine, which strokes the glyph's outline instead of filling it and centres it in whatever
 * rectangle Qt asks for.
 */
#include "runtime/host_icons.h"

#include "theme/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {
// The icon font has only a filled pin: the "off" pin is its outline, in the
// same colour as every other icon, so it reads as a state and not as disabled.
class OutlinedGlyphEngine : public QIconEngine
{
public:
    OutlinedGlyphEngine(Icon icon, const QColor &color) : _icon(icon), _color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal side = std::min(rect.width(), rect.height());
        QPainterPath glyph;
        glyph.addText(0, 0, Icons::font(side), Icons::glyph(_icon));
        const QRectF bounds = glyph.boundingRect();
        // A text path starts at its baseline, so the path's bounding box is moved onto the
        // rectangle's centre rather than drawn from the top-left.
        glyph.translate(QRectF(rect).center() - bounds.center());
        QColor color = _color;
        if (mode == QIcon::Disabled)
            color.setAlpha(110);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The line width grows with the icon, at side / 12, but never falls below one pixel: a
        // 24-pixel icon gets a 2-pixel stroke.
        painter->setPen(QPen(color, std::max<qreal>(1.0, side / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(glyph);
        painter->restore();
    }

    // Pixmaps are drawn through paint onto a transparent canvas, so pixmaps and direct painting
    // look alike.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return result;
    }

    QIconEngine *clone() const override { return new OutlinedGlyphEngine(_icon, _color); }

private:
    Icon _icon;
    QColor _color;
};
} // namespace

QIcon hostIcon(HostIcon icon, const QColor &color)
{
    switch (icon) {
    case HostIcon::pinFilled:
        return Icons::icon(Icon::pin, color);
    case HostIcon::pin:
        return QIcon(new OutlinedGlyphEngine(Icon::pin, color));
    case HostIcon::keyboard:
        return Icons::icon(Icon::piano, color);
    case HostIcon::settings:
        return Icons::icon(Icon::settings, color);
    }
    return {};
}
