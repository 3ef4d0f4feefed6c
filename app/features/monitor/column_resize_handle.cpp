#include "features/monitor/column_resize_handle.h"

#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

ColumnResizeHandle::ColumnResizeHandle(const QString &key, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("resize-") + key);
    setCursor(Qt::SplitHCursor);
}

void ColumnResizeHandle::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    const qreal lineHeight = theme.dp(16);
    painter.fillRect(QRectF(width() / 2.0 - 0.5, (height() - lineHeight) / 2, 1, lineHeight),
                     theme.palette().borderStrong);
}

void ColumnResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        _lastX = event->globalPosition().x();
}

void ColumnResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!_lastX)
        return;
    const double x = event->globalPosition().x();
    const double delta = AppTheme::current().logical(1) * (x - *_lastX);
    _lastX = x;
    if (delta != 0)
        emit dragged(delta);
}

void ColumnResizeHandle::mouseReleaseEvent(QMouseEvent *)
{
    _lastX.reset();
}
