#include "theme/style_parts.h"

#include "theme/app_theme.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSlider>
#include <QStyleOption>
#include <QWidget>

namespace StyleParts {
namespace {
// Logical sizes.
constexpr double sliderTrack = 4;
constexpr double sliderThumb = 16;
constexpr double sliderHoverRing = 2;
constexpr double scrollBarHandleMargin = 2;
constexpr double scrollBarHandleRadius = 3;
constexpr double scrollBarHandleMinimum = 24;
constexpr double progressRadius = 3;
constexpr double progressHeight = 6;
// A busy bar's moving chunk: its share of the track and one sweep's duration.
constexpr double busyChunkShare = 0.3;
constexpr int busySweepMs = 1400;

qint64 busyClockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

void drawSlider(const QStyle *base, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget)
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!slider)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRect groove = base->subControlRect(QStyle::CC_Slider, slider, QStyle::SC_SliderGroove, widget);
    const QRect handle = base->subControlRect(QStyle::CC_Slider, slider, QStyle::SC_SliderHandle, widget);
    const QColor active = enabled ? p.accent : p.textMuted;
    const int track = theme.px(sliderTrack);

    if (slider->subControls & QStyle::SC_SliderTickmarks && slider->tickPosition != QSlider::NoTicks) {
        QStyleOptionSlider ticks(*slider);
        ticks.subControls = QStyle::SC_SliderTickmarks;
        base->drawComplexControl(QStyle::CC_Slider, &ticks, painter, widget);
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPointF centre = QRectF(handle).center();
    QRectF whole;
    QRectF filled;
    if (horizontal) {
        const qreal y = QRectF(groove).center().y() - track / 2.0;
        whole = QRectF(groove.left(), y, groove.width(), track);
        // Left of the thumb is the active part.
        filled = QRectF(whole.left(), y, centre.x() - whole.left(), track);
    } else {
        const qreal x = QRectF(groove).center().x() - track / 2.0;
        whole = QRectF(x, groove.top(), track, groove.height());
        // Below the thumb is the active part.
        filled = QRectF(x, centre.y(), track, whole.bottom() - centre.y());
    }
    painter->setBrush(p.surfaceHover);
    painter->drawRoundedRect(whole, track / 2.0, track / 2.0);
    painter->setBrush(active);
    painter->drawRoundedRect(filled, track / 2.0, track / 2.0);

    const qreal thumb = theme.px(sliderThumb) / 2.0;
    const bool handleHovered = enabled && (option->state & QStyle::State_MouseOver) &&
                               (option->activeSubControls & QStyle::SC_SliderHandle);
    if (handleHovered || (enabled && (option->activeSubControls & QStyle::SC_SliderHandle) &&
                          (option->state & QStyle::State_Sunken))) {
        const qreal ring = thumb + std::max(1, theme.px(sliderHoverRing));
        painter->setBrush(p.accentSoft());
        painter->drawEllipse(centre, ring, ring);
    }
    painter->setBrush(active);
    painter->drawEllipse(centre, thumb, thumb);
    painter->restore();
}

QRect scrollBarRect(const QStyleOptionComplex *option, QStyle::SubControl control)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar)
        return {};
    // No step buttons: the whole bar is the groove.
    const QRect groove = option->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? groove.width() : groove.height();
    const int range = bar->maximum - bar->minimum;
    int handleLength = length;
    if (range > 0) {
        const qint64 scaled = qint64(bar->pageStep) * length / (qint64(range) + bar->pageStep);
        handleLength = int(std::clamp<qint64>(scaled, AppTheme::current().px(scrollBarHandleMinimum), length));
    }
    const int start = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                      length - handleLength, bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(groove.left() + from, groove.top(), size, groove.height())
                          : QRect(groove.left(), groove.top() + from, groove.width(), size);
    };
    switch (control) {
    case QStyle::SC_ScrollBarGroove:
        return groove;
    case QStyle::SC_ScrollBarSlider:
        return along(start, handleLength);
    case QStyle::SC_ScrollBarSubPage:
        return along(0, start);
    case QStyle::SC_ScrollBarAddPage:
        return along(start + handleLength, length - start - handleLength);
    default:
        return {};
    }
}

void drawScrollBar(const QStyleOptionComplex *option, QPainter *painter)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar || bar->maximum == bar->minimum)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool hovered = (option->state & QStyle::State_MouseOver) &&
                         (option->activeSubControls & QStyle::SC_ScrollBarSlider);
    const int margin = theme.px(scrollBarHandleMargin);
    const QRect handle = scrollBarRect(option, QStyle::SC_ScrollBarSlider).adjusted(margin, margin, -margin, -margin);
    paintBox(painter, handle, theme.px(scrollBarHandleRadius), hovered ? p.textMuted : p.borderStrong);
}

void drawProgressBar(const QStyle *base, const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (!bar)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const int radius = theme.px(progressRadius);
    const QRect track = option->rect;
    paintBox(painter, track, radius, p.surfaceHover);

    QRect chunk;
    const bool busy = bar->minimum == 0 && bar->maximum == 0;
    if (busy) {
        const int width = std::max(1, int(track.width() * busyChunkShare));
        const double phase = double(busyClockMs() % busySweepMs) / busySweepMs;
        const int left = track.left() - width + int(phase * (track.width() + width));
        chunk = QRect(left, track.top(), width, track.height()).intersected(track);
        // The wrapped style animates busy bars: it keeps asking for repaints
        // while it believes it draws one, so let it draw where nothing shows.
        painter->save();
        painter->setClipRect(QRect(track.topLeft(), QSize(0, 0)));
        base->drawControl(QStyle::CE_ProgressBarContents, option, painter, widget);
        painter->restore();
    } else if (bar->maximum > bar->minimum) {
        const double share = std::clamp(double(qint64(bar->progress) - bar->minimum) / (qint64(bar->maximum) - bar->minimum), 0.0, 1.0);
        chunk = QRect(track.left(), track.top(), int(track.width() * share), track.height());
        if (bar->invertedAppearance)
            chunk.moveRight(track.right());
    }
    if (!chunk.isEmpty())
        paintBox(painter, chunk, radius, (option->state & QStyle::State_Enabled) ? p.accent : p.textMuted);
}

QSize progressBarSize(const QStyleOption *option, const QSize &contents)
{
    Q_UNUSED(option);
    return {contents.width(), progressBarHeight()};
}

int progressBarHeight()
{
    return AppTheme::current().px(progressHeight);
}
} // namespace StyleParts
