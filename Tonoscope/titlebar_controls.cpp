#include "titlebar_controls.h"

#include "host_texts.h"
#include "main.h"

#include "core/channel/method_channel.h"

#include <QMouseEvent>

TitlebarButton::TitlebarButton(HostIcon icon, QWidget *parent) : QToolButton(parent), _icon(icon)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A target a pointer finds without aiming: larger than the icon it shows.
    setMinimumSize(minimumTarget, minimumTarget);
    _applyIcon();
}

void TitlebarButton::setHostIcon(HostIcon icon)
{
    _icon = icon;
    _applyIcon();
}

void TitlebarButton::changeEvent(QEvent *event)
{
    // The theme reaches the button as a new palette, whose button text is the
    // colour the theme gives tool buttons' content, never before it is applied.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        _applyIcon();
    QToolButton::changeEvent(event);
}

void TitlebarButton::_applyIcon()
{
    setIcon(::hostIcon(_icon, palette().color(QPalette::Active, QPalette::ButtonText)));
}

PinButton::PinButton(MethodChannel &channel, UiEngine &engine, QWidget *window, QWidget *parent)
    : TitlebarButton(HostIcon::pin, parent), _channel(channel), _engine(&engine), _window(window)
{
    setObjectName(QStringLiteral("titlebar-pin"));
    setHostLabels(this, engine, "titlebar.ontop", "titlebar.ontop.tooltip");
    connect(this, &QToolButton::clicked, this, &PinButton::_tapped);
    _applyState();
}

void PinButton::setOn(bool on)
{
    _on = on;
    _applyState();
}

void PinButton::retranslate()
{
    if (_engine)
        setAccessibleDescription(
            tonoscopeHostText(*_engine, _on ? QStringLiteral("titlebar.ontop.on") : QStringLiteral("titlebar.ontop.off")));
}

void PinButton::_tapped()
{
    _on = !_on;
    _applyState();
    if (_window)
        setWindowOnTop(_window, _on);
    _channel.notify(QStringLiteral("toggleAlwaysOnTop"), QVariantMap{{QStringLiteral("on"), _on}});
}

void PinButton::_applyState()
{
    setHostIcon(_on ? HostIcon::pinFilled : HostIcon::pin);
    retranslate();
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
