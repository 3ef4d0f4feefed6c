#include "features/monitor/monitor_looks.h"

#include "theme/app_theme.h"

#include <QPainter>
#include <QWidget>

void paintMonitorBand(QWidget &widget)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), AppTheme::current().palette().surfaceHover);
}

QFont monitorMonoFont(const AppTheme &theme, double size)
{
    QFont mono = theme.font(size);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    return mono;
}
