/*
 * Keeps a window's current preferences, applies each change through update and writes prefs.json
 * through the store. A bitmask records which fields this controller changed; save reads the file's
 * current content and overlays only those fields, so changes another window saved to other fields
 * survive. Each setter is one copyWith passed to update.
 */
#include "core/prefs/preferences_controller.h"

#include "core/diagnostics/app_log.h"
#include "core/prefs/preferences_store.h"

PreferencesController::PreferencesController(AppPreferences prefs, PreferencesStore &store, AppLog &log,
                                             std::optional<AppPreferences> loaded, QObject *parent)
    : QObject(parent), _prefs(std::move(prefs)), _store(store), _log(log),
      _changedFields(loaded ? differingFields(*loaded, _prefs) : 0)
{
    // The log follows the stored level from the start, not only after setLogLevel.
    _log.setLevel(_prefs.logLevel);
}

QCoro::Task<> PreferencesController::update(std::function<AppPreferences(const AppPreferences &)> change)
{
    AppPreferences next = change(_prefs);
    // update only adds bits, so a field changed and then changed back is still written over the
    // file.
    _changedFields |= differingFields(_prefs, next);
    _prefs = std::move(next);
    // Emitted before saving, so listeners see the new value even when the save fails.
    emit prefsChanged(_prefs);
    try {
        save();
    } catch (const std::exception &error) {
        emit saveFailed(QString::fromUtf8(error.what()));
        // Rethrown so the awaiting task fails too; _prefs keeps the new value.
        throw;
    }
    co_return;
}

void PreferencesController::save()
{
    // Only what this window changed goes over the file's current content.
    const std::optional<AppPreferences> current = _store.readCurrent();
    // Example: this window set uiMode while another saved keyboardOnTop; the file keeps that
    // keyboardOnTop and gets this uiMode. With no current content the whole record is written.
    _store.save(current ? overlay(*current, _prefs, _changedFields) : _prefs);
}

QCoro::Task<> PreferencesController::setUiMode(UiMode mode)
{
    return update([mode](const AppPreferences &p) { return p.copyWith({.uiMode = mode}); });
}

QCoro::Task<> PreferencesController::setUiScale(double scale)
{
    return update([scale](const AppPreferences &p) { return p.copyWith({.uiScale = scale}); });
}

QCoro::Task<> PreferencesController::setThemeMode(ThemeModePref mode)
{
    return update([mode](const AppPreferences &p) { return p.copyWith({.themeMode = mode}); });
}

QCoro::Task<> PreferencesController::setLanguage(QString code)
{
    return update([code = std::move(code)](const AppPreferences &p) { return p.copyWith({.language = code}); });
}

QCoro::Task<> PreferencesController::setMonitor(MonitorPrefs monitor)
{
    return update([monitor](const AppPreferences &p) { return p.copyWith({.monitor = monitor}); });
}

QCoro::Task<> PreferencesController::setSelectedPanel(int index)
{
    return update([index](const AppPreferences &p) { return p.copyWith({.selectedPanel = index}); });
}

QCoro::Task<> PreferencesController::setMainOnTop(bool on)
{
    return update([on](const AppPreferences &p) { return p.copyWith({.mainOnTop = on}); });
}

QCoro::Task<> PreferencesController::setKeyboardOpen(bool open)
{
    return update([open](const AppPreferences &p) { return p.copyWith({.keyboardOpen = open}); });
}

QCoro::Task<> PreferencesController::setKeyboardOnTop(bool on)
{
    return update([on](const AppPreferences &p) { return p.copyWith({.keyboardOnTop = on}); });
}

QCoro::Task<> PreferencesController::setLogLevel(LogLevel level)
{
    co_await update([level](const AppPreferences &p) { return p.copyWith({.logLevel = level}); });
    // Runs only after update completes; if saving throws, the log keeps its old level.
    _log.setLevel(level);
}

quint32 PreferencesController::differingFields(const AppPreferences &a, const AppPreferences &b)
{
    // monitor and routes are compared as whole values, so one changed monitor option marks the
    // whole monitor.
    quint32 fields = 0;
    if (a.themeMode != b.themeMode) fields |= themeModeField;
    if (a.uiScale != b.uiScale) fields |= uiScaleField;
    if (a.uiMode != b.uiMode) fields |= uiModeField;
    if (a.monitor != b.monitor) fields |= monitorField;
    if (a.mainOnTop != b.mainOnTop) fields |= mainOnTopField;
    if (a.keyboardOnTop != b.keyboardOnTop) fields |= keyboardOnTopField;
    if (a.selectedPanel != b.selectedPanel) fields |= selectedPanelField;
    if (a.keyboardOpen != b.keyboardOpen) fields |= keyboardOpenField;
    if (a.logLevel != b.logLevel) fields |= logLevelField;
    if (a.language != b.language) fields |= languageField;
    if (a.publishSource != b.publishSource) fields |= publishSourceField;
    if (a.routes != b.routes) fields |= routesField;
    if (a.sysexGapMs != b.sysexGapMs) fields |= sysexGapField;
    return fields;
}

AppPreferences PreferencesController::overlay(AppPreferences base, const AppPreferences &ours, quint32 fields)
{
    // Fields without their bit keep base's value, which is the file's content in save.
    if (fields & themeModeField) base.themeMode = ours.themeMode;
    if (fields & uiScaleField) base.uiScale = ours.uiScale;
    if (fields & uiModeField) base.uiMode = ours.uiMode;
    if (fields & monitorField) base.monitor = ours.monitor;
    if (fields & mainOnTopField) base.mainOnTop = ours.mainOnTop;
    if (fields & keyboardOnTopField) base.keyboardOnTop = ours.keyboardOnTop;
    if (fields & selectedPanelField) base.selectedPanel = ours.selectedPanel;
    if (fields & keyboardOpenField) base.keyboardOpen = ours.keyboardOpen;
    if (fields & logLevelField) base.logLevel = ours.logLevel;
    if (fields & languageField) base.language = ours.language;
    if (fields & publishSourceField) base.publishSource = ours.publishSource;
    if (fields & routesField) base.routes = ours.routes;
    if (fields & sysexGapField) base.sysexGapMs = ours.sysexGapMs;
    return base;
}
