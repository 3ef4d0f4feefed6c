/*
 * Builds labels whose font and colour come from the current theme through a TextLook. They restyle
 * when made, when the look or colour override changes, and on theme changes through followTheme.
 * An elided label paints one line cut at the right and asks for only an ellipsis of width.
 */
#include "theme/themed_label.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"
#include "theme/widget_looks.h"

#include <QPainter>

TextLook textLook(TextStyle style)
{
    const TextStyleMetrics &metrics = textStyleMetrics(style);
    // The line height is dropped, because a TextLook carries only size, weight, spacing and tone.
    return {metrics.size, metrics.weight, metrics.letterSpacing, metrics.tone};
}

ThemedLabel::ThemedLabel(const QString &text, const TextLook &look, QWidget *parent)
    : QLabel(text, parent)
    , _look(look)
{
    setTextFormat(Qt::PlainText);
    // followTheme reacts only to later theme signals, so the restyle that follows is what applies
    // the current theme at construction.
    followTheme(this, &ThemedLabel::restyle);
    restyle();
}

ThemedLabel::ThemedLabel(const QString &text, TextStyle style, QWidget *parent)
    : ThemedLabel(text, textLook(style), parent)
{
}

void ThemedLabel::setLook(const TextLook &look)
{
    _look = look;
    restyle();
}

void ThemedLabel::setColorOverride(const std::optional<QColor> &color)
{
    _colorOverride = color;
    restyle();
}

QColor ThemedLabel::textColor() const
{
    return _colorOverride.value_or(AppTheme::current().color(_look.tone));
}

void ThemedLabel::setElided(bool elided)
{
    _elided = elided;
    if (elided)
        setWordWrap(false);
    // An Ignored horizontal policy lets the layout give less width than the text needs, which is
    // what makes the cut happen.
    setSizePolicy(elided ? QSizePolicy::Ignored : QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    updateGeometry();
    update();
}

QString ThemedLabel::displayedText() const
{
    if (!_elided)
        return text();
    // This elides to the contents width, so margins and the frame are not counted as room for
    // text.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ThemedLabel::minimumSizeHint() const
{
    if (!_elided)
        return QLabel::minimumSizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
}

void ThemedLabel::paintEvent(QPaintEvent *event)
{
    if (!_elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment() | Qt::TextSingleLine), displayedText());
}

void ThemedLabel::restyle()
{
    // The geometry is redone only when setFont reports a change, which spares relayouts on
    // colour-only theme changes.
    if (WidgetLooks::setFont(this, AppTheme::current().font(_look.size, _look.weight, _look.letterSpacing)))
        updateGeometry();
    WidgetLooks::setColor(this, {QPalette::WindowText, QPalette::Text}, textColor());
}
