#pragma once
// Everything a Monitor panel needs from the program, made as the program makes it
// (real engine through the bridge, preferences in a temporary home), for the probes
// that measure a panel on its own. Construct after the QApplication.
#include "bridge/engine_binding.h"
#include "bridge/engine_client.h"
#include "core/channel/method_channel.h"
#include "core/channel/window_service.h"
#include "core/diagnostics/app_log.h"
#include "core/prefs/preferences_controller.h"
#include "core/prefs/preferences_store.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/monitor_actions.h"
#include "features/shell/panel_context.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "theme/app_theme.h"

#include <QTemporaryDir>

struct MonitorBenchServices {
    struct BoundEngine : EngineBinding {
        BoundEngine() { bind(); }
    };

    MonitorBenchServices() { AppTheme::light().apply(); }

    PanelContext context(FileDialogService *dialogs = nullptr)
    {
        return PanelContext{client, preferences, windows,       dialogs,       nullptr,
                            log,    actions,     portChanges, virtualSource, autoConnector};
    }

    QTemporaryDir home;
    AppLog log{home.path()};
    JsonFilePreferencesStore store{home.filePath("prefs.json"), log};
    BoundEngine binding;
    EngineClient client{binding};
    BinaryMessenger messenger;
    MethodChannel channel{windowChannelName, messenger};
    RealWindowService windows{channel, log};
    PreferencesController preferences{AppPreferences(), store, log};
    PortChangeNotifier portChanges;
    VirtualSourceController virtualSource{client, preferences, log};
    InputAutoConnector autoConnector{client, {}};
    MonitorActions actions;
};
