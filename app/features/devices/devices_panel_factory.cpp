/*
 * Builds the Devices panel from the shell's shared context. It checks access with
 * checkLinuxMidiAccess and sends uncaught task errors to the context's log.
 */
#include "core/diagnostics/detached_task.h"
#include "features/devices/devices_panel.h"
#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"

QWidget *createDevicesPanel(const PanelContext &context, QWidget *parent)
{
    DevicesPanelServices services{
        .client = context.client,
        .portChanges = context.portChanges,
        .virtualSource = context.virtualSource,
        .autoConnector = &context.autoConnector,
        .accessCheck = checkLinuxMidiAccess,
        .onUncaught = uncaughtErrorLogger(context.log),
        .preferences = &context.preferences,
    };
    return new DevicesPanel(std::move(services), parent);
}
