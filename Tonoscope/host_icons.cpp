#include "host_icons.h"

#include "theme/icons.h"

QIcon hostIcon(HostIcon icon, const QColor &color)
{
    switch (icon) {
    case HostIcon::pinFilled:
        return Icons::icon(Icon::pin, color);
    case HostIcon::pin: {
        // The icon font has no outlined pin: the off state is the pin, faded.
        QColor faded = color;
        faded.setAlphaF(0.45f);
        return Icons::icon(Icon::pin, faded);
    }
    case HostIcon::keyboard:
        return Icons::icon(Icon::piano, color);
    case HostIcon::settings:
        return Icons::icon(Icon::settings, color);
    }
    return {};
}
