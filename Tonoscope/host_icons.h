#pragma once
// The host's button images: the pin (filled while on), piano keys and a gear.
#include <QColor>
#include <QIcon>

enum class HostIcon { pin, pinFilled, keyboard, settings };

QIcon hostIcon(HostIcon icon, const QColor &color);
