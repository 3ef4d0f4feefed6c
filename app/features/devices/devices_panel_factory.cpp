#include "core/app_log.h"
#include "features/devices/devices_panel.h"
#include "features/shell/panel_context.h"
#include "features/shell/panel_factories.h"

QWidget *createDevicesPanel(const PanelContext &context, QWidget *parent)
{
    AppLog &log = context.log;
    DevicesPanelServices services{
        .client = context.client,
        .portChanges = context.portChanges,
        .virtualSource = context.virtualSource,
        .autoConnector = &context.autoConnector,
        .accessCheck = checkLinuxMidiAccess,
        .onUncaught = [&log](const QString &error) { log.error(QStringLiteral("uncaught"), error); },
        .preferences = &context.preferences,
    };
    return new DevicesPanel(std::move(services), parent);
}
