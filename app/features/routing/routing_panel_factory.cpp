#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"
#include "features/shell/panel_placeholder.h"
#include "l10n/app_localizations.h"

QWidget *createRoutingPanel(const PanelContext &, QWidget *parent)
{
    return new PanelPlaceholder(QStringLiteral("panel-routing"), l10n(parent).navRouting(), parent);
}
