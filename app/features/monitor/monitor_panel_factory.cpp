#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"
#include "features/shell/panel_placeholder.h"
#include "l10n/app_localizations.h"

QWidget *createMonitorPanel(const PanelContext &, QWidget *parent)
{
    return new PanelPlaceholder(QStringLiteral("panel-monitor"), l10n(parent).navMonitor(), parent);
}
