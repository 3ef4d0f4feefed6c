#include "theme/tool_tip_delay.h"

#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

ToolTipDelay *ToolTipDelay::install(QWidget *widget, int delayMs)
{
    return new ToolTipDelay(widget, delayMs);
}

ToolTipDelay::ToolTipDelay(QWidget *widget, int delayMs)
    : QObject(widget)
    , _widget(widget)
    , _delayMs(delayMs)
    , _timer(new QTimer(this))
{
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &ToolTipDelay::show);
    widget->installEventFilter(this);
}

bool ToolTipDelay::isPending() const
{
    return _timer->isActive();
}

bool ToolTipDelay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _widget)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        // Qt sends this after the application's delay has already passed.
        const int waited = QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
        const int rest = _delayMs - waited;
        if (rest <= 0 || QToolTip::isVisible())
            return false;
        _globalPos = static_cast<QHelpEvent *>(event)->globalPos();
        _timer->start(rest);
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
    case QEvent::Wheel:
        _timer->stop();
        return false;
    default:
        return false;
    }
}

void ToolTipDelay::show()
{
    if (_widget && _widget->underMouse())
        QToolTip::showText(_globalPos, _widget->toolTip(), _widget);
}
