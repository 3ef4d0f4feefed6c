#pragma once
// Everything a Monitor panel needs from the program, made as the program makes it
// (real engine through the bridge, preferences in a temporary home), for the probes
// that measure a panel on its own. Construct after the QApplication.
#include "app_services.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/monitor_actions.h"
#include "features/shell/panel_context.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "theme/app_theme.h"

struct MonitorBenchServices {
    MonitorBenchServices() { AppTheme::light().apply(); }

    PanelContext context(FileDialogService *dialogs = nullptr)
    {
        return PanelContext{client, preferences, windows,       dialogs,       nullptr,
                            log,    actions,     portChanges, virtualSource, autoConnector};
    }

    AppServices services;
    AppLog &log = services.log();
    EngineClient &client = services.client();
    RealWindowService &windows = services.windows();
    PreferencesController &preferences = services.preferences();
    PortChangeNotifier portChanges;
    VirtualSourceController virtualSource{client, preferences, log};
    InputAutoConnector autoConnector{client, {}};
    MonitorActions actions;
};
