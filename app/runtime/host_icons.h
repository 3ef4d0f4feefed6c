#pragma once
// The host's title-bar button images, drawn from the app's icon font: the pin
// (outlined while off, filled while on), piano keys and a gear, in one colour.
#include <QColor>
#include <QIcon>

enum class HostIcon { pin, pinFilled, keyboard, settings };

QIcon hostIcon(HostIcon icon, const QColor &color);
