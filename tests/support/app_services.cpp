/*
 * Each getter builds its part on first call by first calling the getters for what it needs, so any
 * call, in any order, brings up the whole chain beneath it. For example, store() calls folder(),
 * which may create the home, and then calls log().
 */
#include "app_services.h"

#include <QDir>

TempHome &AppServices::home()
{
    if (!_home)
        _home.emplace();
    return *_home;
}

QString AppServices::folder()
{
    // An empty folder option falls back to the private home and creates it; a given folder leaves
    // the home unmade unless something else asks for it.
    return _options.folder.isEmpty() ? home().path() : _options.folder;
}

AppLog &AppServices::log()
{
    if (!_log)
        _log.emplace(folder());
    return *_log;
}

JsonFilePreferencesStore &AppServices::store()
{
    if (!_store)
        _store.emplace(QDir(folder()).filePath(QStringLiteral("prefs.json")), log());
    return *_store;
}

PreferencesController &AppServices::preferences()
{
    if (!_preferences)
        return startPreferences(AppPreferences());
    return *_preferences;
}

PreferencesController &AppServices::startPreferences(const AppPreferences &prefs)
{
    _preferences = std::make_unique<PreferencesController>(prefs, store(), log());
    return *_preferences;
}

EngineBinding &AppServices::binding()
{
    if (!_binding) {
        _binding.emplace();
        // bind() runs once, right after construction, so client() is only ever built over a bound
        // binding.
        _binding->bind();
    }
    return *_binding;
}

EngineClient &AppServices::client()
{
    if (!_client)
        _client.emplace(binding());
    return *_client;
}

BinaryMessenger &AppServices::uiMessenger()
{
    if (!_uiMessenger)
        _uiMessenger.emplace();
    return *_uiMessenger;
}

MethodChannel &AppServices::uiChannel()
{
    if (!_uiChannel)
        _uiChannel.emplace(windowChannelName, uiMessenger());
    return *_uiChannel;
}

RealWindowService &AppServices::windows()
{
    if (!_windows)
        _windows.emplace(uiChannel(), log());
    return *_windows;
}

BinaryMessenger &AppServices::hostMessenger()
{
    if (!_hostMessenger) {
        _hostMessenger.emplace();
        // The link is made only when the host messenger is first created; calling uiMessenger()
        // here creates the UI end too if it did not exist yet.
        BinaryMessenger::link(*_hostMessenger, uiMessenger());
    }
    return *_hostMessenger;
}

MethodChannel &AppServices::hostChannel()
{
    if (!_hostChannel) {
        _hostChannel.emplace(windowChannelName, hostMessenger());
        // The default handler is set only at creation, so later calls return the channel without
        // replacing a handler a test installed.
        _hostChannel->setMethodCallHandler(
            [](MethodCall) -> QCoro::Task<MethodReply> { co_return MethodReply::success(); });
    }
    return *_hostChannel;
}
