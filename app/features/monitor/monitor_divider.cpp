#include "features/monitor/monitor_divider.h"

#include "theme/app_theme.h"

#include <QPainter>

MonitorDivider::MonitorDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void MonitorDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppTheme::current().palette().border);
}
