#include "features/monitor/kind_histogram.h"

#include "core/midi/midi_display.h"
#include "features/monitor/event_labels.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/event_colors.h"
#include "theme/event_dot.h"
#include "theme/theme_follower.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace {
QFont labelFont()
{
    return AppTheme::current().font(11);
}

QFont countFont()
{
    return AppTheme::current().font(11, fontWeightSemibold);
}
} // namespace

KindHistogram::KindHistogram(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kind-histogram"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTheme(this, &KindHistogram::_relayout);
    retranslate();
}

QList<KindCount> KindHistogram::sorted(QList<KindCount> counts)
{
    std::stable_sort(counts.begin(), counts.end(),
                     [](const KindCount &a, const KindCount &b) { return a.count > b.count; });
    return counts;
}

double KindHistogram::barFraction(std::int64_t count, std::int64_t max)
{
    return std::clamp(double(count) / double(std::max<std::int64_t>(max, 1)), minFill, 1.0);
}

void KindHistogram::setCounts(const QList<KindCount> &counts)
{
    QList<KindCount> next = sorted(counts);
    const bool same = std::equal(next.cbegin(), next.cend(), _counts.cbegin(), _counts.cend(),
                                 [](const KindCount &a, const KindCount &b) {
                                     return a.kind == b.kind && a.count == b.count;
                                 });
    if (same)
        return;
    _counts = std::move(next);
    _relayout();
}

void KindHistogram::retranslate()
{
    _emptyText = l10n(this).monitorNoData();
    _relayout();
}

int KindHistogram::_layout(int width, QList<Entry> *entries) const
{
    const AppTheme &theme = AppTheme::current();
    const qreal line = std::max<qreal>(theme.dp(lineHeight), QFontMetricsF(countFont()).height());
    if (_counts.isEmpty()) {
        if (entries)
            entries->clear();
        return theme.px(lineHeight);
    }
    const QFont labelsFont = labelFont();
    const QFontMetricsF labels(labelsFont);
    const qreal labelRoom = std::max<qreal>(theme.dp(labelMaxWidth), widestEventLabel(labelsFont));
    const QFontMetricsF numbers(countFont());
    std::int64_t max = 1;
    for (const KindCount &count : _counts)
        max = std::max(max, count.count);

    qreal x = 0, y = 0;
    bool lineStarted = false;
    if (entries)
        entries->clear();
    for (const KindCount &count : _counts) {
        const QString name = eventLabel(count.kind, {});
        const QString shown = labels.elidedText(name, Qt::ElideRight, labelRoom);
        const qreal labelWidth = std::ceil(labels.horizontalAdvance(shown));
        const QString number = QString::number(count.count);
        // Large counts widen their own field rather than run into the bar.
        const qreal numberWidth = std::max<qreal>(theme.dp(countWidth), std::ceil(numbers.horizontalAdvance(number)));
        const qreal entryWidth = theme.dp(dotBox + dotGap) + labelWidth + theme.dp(labelGap + barWidth + barGap) +
                                 numberWidth;
        if (lineStarted && x + theme.dp(entryGap) + entryWidth > width) {
            x = 0;
            y += line + theme.dp(lineGap);
            lineStarted = false;
        }
        if (lineStarted)
            x += theme.dp(entryGap);
        if (entries) {
            Entry entry;
            entry.count = count;
            entry.label = shown;
            entry.tooltip = name + QStringLiteral(" \u00b7 ") + number;
            entry.box = QRectF(x, y, entryWidth, line);
            const qreal mid = y + line / 2;
            entry.dot = QRectF(x, mid - theme.dp(dotBox) / 2, theme.dp(dotBox), theme.dp(dotBox));
            qreal at = entry.dot.right() + theme.dp(dotGap);
            entry.text = QRectF(at, y, labelWidth, line);
            at = entry.text.right() + theme.dp(labelGap);
            entry.track = QRectF(at, mid - theme.dp(barHeight) / 2, theme.dp(barWidth), theme.dp(barHeight));
            entry.fill = entry.track;
            entry.fill.setWidth(entry.track.width() * barFraction(count.count, max));
            at = entry.track.right() + theme.dp(barGap);
            entry.number = QRectF(at, y, numberWidth, line);
            entries->append(entry);
        }
        x += entryWidth;
        lineStarted = true;
    }
    return int(std::ceil(y + line));
}

const QList<KindHistogram::Entry> &KindHistogram::entries() const
{
    if (_entriesWidth != width()) {
        _layout(width(), &_entries);
        _entriesWidth = width();
    }
    return _entries;
}

void KindHistogram::_relayout()
{
    _entriesWidth = -1;
    // Only a change of height needs the parents to lay out again; counts that
    // merely grow repaint this widget alone.
    const int height = _layout(width(), nullptr);
    if (height != _height) {
        _height = height;
        updateGeometry();
        emit heightChanged();
    }
    update();
}

int KindHistogram::heightForWidth(int width) const
{
    return _layout(width, nullptr);
}

QSize KindHistogram::sizeHint() const
{
    return {width(), heightForWidth(width())};
}

QSize KindHistogram::minimumSizeHint() const
{
    return {0, AppTheme::current().px(lineHeight)};
}

void KindHistogram::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

void KindHistogram::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &palette = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_counts.isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(palette.textMuted);
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, _emptyText);
        return;
    }
    const qreal radius = theme.dp(barHeight / 2);
    const QFont label = labelFont();
    const QFont number = countFont();
    for (const Entry &entry : entries()) {
        const QColor color = EventColors::of(entry.count.kind);
        EventDot::paint(painter, entry.dot, color, theme.dp(dotDiameter));
        painter.setFont(label);
        painter.setPen(palette.textSecondary);
        painter.drawText(entry.text, Qt::AlignLeft | Qt::AlignVCenter, entry.label);
        // A faint track shows how far the bar could reach.
        QPainterPath track;
        track.addRoundedRect(entry.track, radius, radius);
        painter.fillPath(track, withOpacity(palette.borderStrong, 0.6));
        QPainterPath bar;
        bar.addRoundedRect(entry.fill, std::min(radius, entry.fill.width() / 2), radius);
        painter.fillPath(bar, withOpacity(color, 0.85));
        painter.setFont(number);
        painter.setPen(palette.text);
        painter.drawText(entry.number, Qt::AlignRight | Qt::AlignVCenter, QString::number(entry.count.count));
    }
}

bool KindHistogram::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        for (const Entry &entry : entries()) {
            if (entry.box.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), entry.tooltip, this, entry.box.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
