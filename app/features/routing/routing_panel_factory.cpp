/*
 * Builds the Routing panel's services from the shared panel context, with uncaught task failures
 * written to the context's log, and returns a new panel under the given parent.
 */
#include "core/diagnostics/detached_task.h"
#include "features/routing/routing_panel.h"
#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"

QWidget *createRoutingPanel(const PanelContext &context, QWidget *parent)
{
    RoutingPanelServices services{
        .client = context.client,
        .portChanges = context.portChanges,
        .onUncaught = uncaughtErrorLogger(context.log),
        .preferences = &context.preferences,
        .keeper = context.routeKeeper,
        .log = &context.log,
    };
    return new RoutingPanel(std::move(services), parent);
}
