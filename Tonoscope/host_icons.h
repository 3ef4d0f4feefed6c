#pragma once
// The host's button images: the pin (outlined while off, filled while on),
// piano keys and a gear, drawn in one colour.
#include <QColor>
#include <QIcon>

enum class HostIcon { pin, pinFilled, keyboard, settings };

QIcon hostIcon(HostIcon icon, const QColor &color);
