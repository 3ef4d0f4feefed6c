#pragma once
// The services a UI engine builds for its window, made from real parts for a
// test or a benchmark: a private home, the app log and prefs.json in it, the
// preferences controller, the engine binding and its client, and the UI's end
// of the window channel with, when asked for, a host's end linked to it.
//
// Each part is made on first use, together with what it needs. Whatever order
// they were made in, they go in the reverse order of that need: the controller
// and the window service first, the client before its binding, the home last.
// Choose the MIDI backend (TONOSCOPE_MIDI_BACKEND) before the first engine call.
//
// Threading: the Qt main thread; construct after the Qt application object.
#include "bridge/engine_binding.h"
#include "bridge/engine_client.h"
#include "core/channel/binary_messenger.h"
#include "core/channel/method_channel.h"
#include "core/channel/window_service.h"
#include "core/diagnostics/app_log.h"
#include "core/prefs/preferences_controller.h"
#include "core/prefs/preferences_store.h"
#include "temp_home.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

class AppServices
{
public:
    struct Options {
        // Where app.log and prefs.json live; empty: in the private home.
        QString folder;
    };

    AppServices() = default;
    explicit AppServices(Options options) : _options(std::move(options)) {}
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // HOME and the XDG folders point into it while it lives.
    TempHome &home();
    QString folder();
    AppLog &log();
    JsonFilePreferencesStore &store();
    // Made with the defaults on first use.
    PreferencesController &preferences();
    // A new controller over the same store, as start-up makes one from what it
    // loaded; it replaces the one before, which goes only once this one exists.
    PreferencesController &startPreferences(const AppPreferences &prefs);
    // Bound to the engine among the process's symbols.
    EngineBinding &binding();
    EngineClient &client();
    BinaryMessenger &uiMessenger();
    MethodChannel &uiChannel();
    RealWindowService &windows();
    // The host's end, linked to the UI's; it answers every call with success
    // until a test sets a handler of its own.
    BinaryMessenger &hostMessenger();
    MethodChannel &hostChannel();

private:
    Options _options;
    std::optional<TempHome> _home;
    std::optional<AppLog> _log;
    std::optional<JsonFilePreferencesStore> _store;
    std::optional<EngineBinding> _binding;
    std::optional<EngineClient> _client;
    std::optional<BinaryMessenger> _hostMessenger, _uiMessenger;
    std::optional<MethodChannel> _hostChannel, _uiChannel;
    std::optional<RealWindowService> _windows;
    // Replaced as a whole, so the one before outlives the making of the next.
    std::unique_ptr<PreferencesController> _preferences;
};
