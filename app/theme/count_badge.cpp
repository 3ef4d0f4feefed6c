/*
 * Paints a count as centred secondary-tone text on a rounded pill in the hover surface colour,
 * sized to the text. The constructor, setCount and theme changes all go through restyle, which
 * locks the widget to sizeHint and repaints, so the layout sees a new width whenever the digits
 * change.
 */
#include "theme/count_badge.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QPainter>

namespace {
constexpr double radius = 6;
constexpr double paddingH = 6;
constexpr double paddingV = 1;
constexpr double textSize = 11;
} // namespace

CountBadge::CountBadge(int count, QWidget *parent)
    : QWidget(parent)
    , _count(count)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, &CountBadge::restyle);
    restyle();
}

void CountBadge::setCount(int count)
{
    _count = count;
    restyle();
}

QFont CountBadge::countFont() const
{
    // Qt 6.4 cannot switch on tabular figures; the UI faces we meet use them
    // for digits by default, which keeps a changing count from jittering.
    return AppTheme::current().font(textSize, fontWeightSemibold);
}

QSize CountBadge::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    const QFontMetrics metrics(countFont());
    const int height = metrics.height() + 2 * theme.px(paddingV);
    // The width never drops below the height, so a one-digit count is never narrower than it is
    // tall.
    const int width = std::max(height, metrics.horizontalAdvance(text()) + 2 * theme.px(paddingH));
    return {width, height};
}

void CountBadge::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.palette().surfaceHover);
    painter.drawRoundedRect(rect(), theme.dp(radius), theme.dp(radius));
    painter.setFont(countFont());
    painter.setPen(theme.palette().textSecondary);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void CountBadge::restyle()
{
    // A fixed size sets the minimum and maximum together, so parent layouts can neither stretch
    // nor squeeze the badge; it only changes size here.
    setFixedSize(sizeHint());
    update();
}
