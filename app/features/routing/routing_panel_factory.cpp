#include "core/app_log.h"
#include "features/routing/routing_panel.h"
#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"

QWidget *createRoutingPanel(const PanelContext &context, QWidget *parent)
{
    AppLog &log = context.log;
    RoutingPanelServices services{
        .client = context.client,
        .portChanges = context.portChanges,
        .onUncaught = [&log](const QString &error) { log.error(QStringLiteral("uncaught"), error); },
        .preferences = &context.preferences,
    };
    return new RoutingPanel(std::move(services), parent);
}
