#include "titlebar_controls.h"

#include "host_icons.h"
#include "main.h"

#include "core/detached_task.h"
#include "core/method_channel.h"

#include <QMouseEvent>

PinButton::PinButton(MethodChannel &channel, QWidget *window, QWidget *parent)
    : QToolButton(parent), _channel(channel), _window(window)
{
    setObjectName(QStringLiteral("titlebar-pin"));
    setAutoRaise(true);
    setAccessibleName(tonoscopeHostText(QStringLiteral("titlebar.ontop")));
    setToolTip(tonoscopeHostText(QStringLiteral("titlebar.ontop.tooltip")));
    connect(this, &QToolButton::clicked, this, &PinButton::_tapped);
    _applyIcon();
}

void PinButton::setOn(bool on)
{
    _on = on;
    _applyIcon();
}

void PinButton::_tapped()
{
    _on = !_on;
    _applyIcon();
    if (_window)
        setWindowOnTop(_window, _on);
    runDetached(
        [](MethodChannel &channel, bool on) -> QCoro::Task<> {
            const QVariantMap arguments{{QStringLiteral("on"), on}};
            co_await channel.invokeMethod(QStringLiteral("toggleAlwaysOnTop"), arguments);
        }(_channel, _on),
        {});
}

void PinButton::_applyIcon()
{
    setIcon(hostIcon(_on ? HostIcon::pinFilled : HostIcon::pin, palette().buttonText().color()));
    setAccessibleDescription(tonoscopeHostText(_on ? QStringLiteral("titlebar.ontop.on") : QStringLiteral("titlebar.ontop.off")));
    setChecked(_on);
}

void KeyboardButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressedBeforeRaise();
    QToolButton::mousePressEvent(event);
}

void setWindowOnTop(QWidget *window, bool on)
{
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool visible = window->isVisible();
    // Changing window flags hides the window on X11; show it again in place.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        window->show();
}
