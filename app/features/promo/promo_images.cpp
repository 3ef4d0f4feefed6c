/*
 * appIcon wraps the resource image as a QIcon. RoundedImage loads its pixmap once from a path and
 * fixes its size to its logical size in pixels at the current scale, reapplied on theme change. It
 * paints the image clipped to a rounded square. The static rounded helper does that clipping and
 * is also used by the rail button, which paints the same look without this widget.
 */
#include "features/promo/promo_images.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QPainter>
#include <QPainterPath>

QIcon PromoImages::appIcon()
{
    return QIcon(tonoscope);
}

RoundedImage::RoundedImage(const QString &path, double logicalSize, double logicalRadius, QWidget *parent)
    : QWidget(parent), _image(path), _size(logicalSize), _radius(logicalRadius)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, &RoundedImage::_restyle);
    _restyle();
}

QSize RoundedImage::sizeHint() const
{
    const int side = AppTheme::current().px(_size);
    return {side, side};
}

QPixmap RoundedImage::rounded(const QPixmap &image, int side, qreal radius, qreal devicePixelRatio)
{
    // The buffer is side × ratio pixels, and setDevicePixelRatio keeps painting in logical units.
    // Example: side 56 at ratio 2 gives a 112 × 112 buffer drawn as 56 × 56.
    QPixmap result(QSize(side, side) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    // A missing image yields a transparent square of the right size, so callers can draw it
    // unconditionally.
    if (image.isNull())
        return result;
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    painter.drawPixmap(QRect(0, 0, side, side), image);
    return result;
}

void RoundedImage::paintEvent(QPaintEvent *)
{
    if (_image.isNull())
        return;
    const AppTheme &theme = AppTheme::current();
    // Taking the smaller side keeps the image square even if the widget were stretched.
    const int side = std::min(width(), height());
    QPainter painter(this);
    painter.drawPixmap(0, 0, rounded(_image, side, theme.dp(_radius), devicePixelRatioF()));
}

void RoundedImage::_restyle()
{
    setFixedSize(sizeHint());
    update();
}
