/*
 * Paints a button by hand: a rounded background while hovered or pressed, the companion app's icon
 * centred at the top, and, unless compact, a single-line label under it. sizeHint derives a fixed
 * size from the icon side, the label's metrics and the paddings. _restyle applies that size at
 * construction, on theme change and when setCompact switches modes. Hover comes from enter and
 * leave events, press from isDown. Each click creates and opens a new promo dialog over this
 * button's window.
 */
#include "features/promo/chordnest_rail_button.h"

#include "features/promo/chordnest_promo_dialog.h"
#include "features/promo/promo_images.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {
// Logical sizes, scaled through the theme's px or dp when used.
constexpr double radius = 10;
constexpr double iconSide = 28;
constexpr double iconRadius = 7;
constexpr double labelGap = 4;
constexpr double paddingV = 6;
constexpr double paddingH = 4;
} // namespace

ChordnestRailButton::ChordnestRailButton(UrlLauncher &launcher, bool compact, QWidget *parent)
    : QAbstractButton(parent), _launcher(launcher), _icon(PromoImages::chordnest), _compact(compact)
{
    setObjectName(QStringLiteral("chordnest-rail-button"));
    setCursor(Qt::PointingHandCursor);
    // Clicking never takes keyboard focus from where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(l10n(this).promoRailTooltip());
    connect(this, &QAbstractButton::clicked, this, [this] { showChordnestPromoDialog(this, _launcher); });
    followTheme(this, &ChordnestRailButton::_restyle);
    _restyle();
}

void ChordnestRailButton::setCompact(bool compact)
{
    // An unchanged mode skips the resize and repaint.
    if (_compact == compact)
        return;
    _compact = compact;
    _restyle();
}

QString ChordnestRailButton::label() const
{
    return _compact ? QString() : l10n(this).promoRailLabel();
}

QFont ChordnestRailButton::_labelFont() const
{
    return AppTheme::current().font(TextStyle::labelSmall);
}

QSize ChordnestRailButton::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    int width = theme.px(iconSide);
    int height = theme.px(iconSide);
    if (!_compact) {
        const QFontMetrics metrics(_labelFont());
        // Example where px returns its argument, a label 40 wide and a font 14 high: width max(28,
        // 40) + 8 = 48, height 28 + 4 + 14 + 12 = 58. Compact gives 36 × 40.
        width = std::max(width, metrics.horizontalAdvance(label()));
        height += theme.px(labelGap) + metrics.height();
    }
    return {width + 2 * theme.px(paddingH), height + 2 * theme.px(paddingV)};
}

void ChordnestRailButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pressed state uses a stronger surface than hover; neither draws anything.
    if (_hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? theme.palette().surfaceStrong : theme.palette().surfaceHover);
        painter.drawRoundedRect(QRectF(rect()), theme.dp(radius), theme.dp(radius));
    }
    const int side = theme.px(iconSide);
    const int top = theme.px(paddingV);
    // The pixmap is rebuilt on each paint at the widget's device pixel ratio, so the icon stays
    // sharp when moved to a screen of another density.
    painter.drawPixmap((width() - side) / 2, top,
                       RoundedImage::rounded(_icon, side, theme.dp(iconRadius), devicePixelRatioF()));
    if (_compact)
        return;
    painter.setFont(_labelFont());
    painter.setPen(theme.color(TextStyle::labelSmall));
    // The text rectangle spans the full width so AlignHCenter centres it; sizeHint already made
    // the width at least the label's advance.
    const QRect text(0, top + side + theme.px(labelGap), width(), QFontMetrics(_labelFont()).height());
    painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, label());
}

void ChordnestRailButton::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChordnestRailButton::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChordnestRailButton::_restyle()
{
    setFixedSize(sizeHint());
    update();
}
