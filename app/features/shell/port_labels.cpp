/*
 * Turns port records into the text that lists show. It builds a localized role word, a label that
 * joins the name and that role, and a lookup closure from id to label. It also checks whether two
 * listings differ in anything a row displays.
 */
#include "features/shell/port_labels.h"

#include "l10n/app_localizations.h"

QString portRoleText(PortRole role, const AppLocalizations &texts)
{
    switch (role) {
    case PortRole::virtualSource:
        return texts.portRoleSource();
    case PortRole::loopback:
        return texts.portRoleLoopback();
    case PortRole::none:
        break;
    }
    return QString();
}

QString portLabel(const PortInfo &port, const AppLocalizations &texts)
{
    const QString role = portRoleText(port.role, texts);
    return role.isEmpty() ? port.name : port.name + QStringLiteral(" · ") + role;
}

PortNamer portNamer(const QList<PortInfo> &ports, const AppLocalizations &texts)
{
    // The closure captures the list by value, so it answers from the ports given at this call; an
    // id found nowhere comes back as the label unchanged.
    return [ports, texts](const QString &id) {
        for (const PortInfo &port : ports) {
            if (port.id.value == id)
                return portLabel(port, texts);
        }
        return id;
    };
}

bool sameListing(const QList<PortInfo> &a, const QList<PortInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Besides ==, the virtual flag and the role are compared, since a row shows both.
        if (!(a[i] == b[i]) || a[i].isVirtual != b[i].isVirtual || a[i].role != b[i].role)
            return false;
    }
    return true;
}
