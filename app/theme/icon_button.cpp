#include "theme/icon_button.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

IconButton::IconButton(Icon icon, const QString &tooltip, QWidget *parent)
    : QToolButton(parent)
    , _icon(icon)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setProperty("iconButton", true);
    followTheme(this, &IconButton::restyle);
    restyle();
}

void IconButton::restyle()
{
    const AppTheme &theme = AppTheme::current();
    setIcon(Icons::icon(_icon, theme.palette().textSecondary, theme.palette().textMuted));
    setIconSize(QSize(theme.px(iconSize), theme.px(iconSize)));
}
