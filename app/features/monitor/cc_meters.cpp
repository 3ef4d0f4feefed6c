#include "features/monitor/cc_meters.h"

#include "core/midi/midi_display.h"
#include "theme/app_theme.h"
#include "theme/event_colors.h"
#include "theme/theme_follower.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

CcMeters::CcMeters(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc-meters"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const auto restyle = [this] {
        setFixedHeight(AppTheme::current().px(rowHeight));
        update();
    };
    followTheme(this, restyle);
    restyle();
}

void CcMeters::setValues(const std::map<int, int> &values)
{
    decltype(_values) next;
    for (std::size_t i = 0; i < meters.size(); ++i) {
        const auto found = values.find(meters[i].controller);
        if (found != values.end())
            next[i] = found->second;
    }
    if (next == _values)
        return;
    _values = next;
    update();
}

QString CcMeters::valueText(int meter) const
{
    const std::optional<int> &v = _values[std::size_t(meter)];
    return v ? QString::number(*v) : QStringLiteral("\u2014");
}

double CcMeters::fillFraction(int value)
{
    return std::clamp(value / 127.0, 0.0, 1.0);
}

CcMeters::Geometry CcMeters::meterGeometry(int meter) const
{
    const AppTheme &theme = AppTheme::current();
    const qreal cellWidth = qreal(width()) / qreal(meters.size());
    Geometry g;
    g.cell = QRectF(cellWidth * meter, 0, cellWidth, height());
    const QRectF inner = g.cell.adjusted(theme.dp(sideSpace), 0, -theme.dp(sideSpace), 0);
    g.label = QRectF(inner.left(), inner.top(), theme.dp(labelWidth), inner.height());
    g.value = QRectF(inner.right() - theme.dp(valueWidth), inner.top(), theme.dp(valueWidth), inner.height());
    const qreal barLeft = g.label.right() + theme.dp(gap);
    const qreal barHeightPx = theme.dp(barHeight);
    g.track = QRectF(barLeft, inner.center().y() - barHeightPx / 2, std::max<qreal>(0, g.value.left() - barLeft),
                     barHeightPx);
    const std::optional<int> &v = _values[std::size_t(meter)];
    g.fill = g.track;
    g.fill.setWidth(v ? g.track.width() * fillFraction(*v) : 0);
    return g;
}

void CcMeters::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &palette = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = theme.font(10);
    painter.setFont(font);
    const qreal radius = theme.dp(barHeight / 2);
    const QColor fill = EventColors::of(QStringLiteral("control_change"));
    for (int i = 0; i < int(meters.size()); ++i) {
        const Geometry g = meterGeometry(i);
        const bool seen = _values[std::size_t(i)].has_value();
        painter.setPen(seen ? palette.textSecondary : palette.textMuted);
        painter.drawText(g.label, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(meters[std::size_t(i)].label));

        QPainterPath track;
        track.addRoundedRect(g.track, radius, radius);
        painter.setPen(Qt::NoPen);
        // The badge tone would vanish on the section's own background.
        painter.fillPath(track, palette.borderStrong);
        if (g.fill.width() > 0) {
            painter.save();
            painter.setClipPath(track);
            QPainterPath bar;
            bar.addRoundedRect(g.fill, radius, radius);
            painter.fillPath(bar, fill);
            painter.restore();
        }

        painter.setPen(seen ? palette.text : palette.textMuted);
        painter.drawText(g.value, Qt::AlignRight | Qt::AlignVCenter, valueText(i));
    }
}

bool CcMeters::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < int(meters.size()); ++i) {
            const Geometry g = meterGeometry(i);
            if (g.cell.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), ccName(meters[std::size_t(i)].controller), this,
                                   g.cell.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
