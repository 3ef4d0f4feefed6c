#pragma once
// The one object through which a UI engine changes the settings. Each window
// has its own controller over the same file.
//
// Threading: UI thread only. Listeners (the prefsChanged signal) run
// synchronously before the save starts.
//
// Saving merges: a save re-reads the file and writes only the fields this
// controller has changed over it, so the keyboard window storing its pin
// state does not revert a theme the main window changed meanwhile.
#include "core/prefs/preferences.h"

#include <QObject>
#include <QtGlobal>
#include <QCoro/QCoroTask>

#include <functional>

class AppLog;
class PreferencesStore;

class PreferencesController : public QObject
{
    Q_OBJECT
public:
    // `loaded` is the record as read from the store; fields where `prefs`
    // differs from it (launch-argument overrides) are written with the next save.
    PreferencesController(AppPreferences prefs, PreferencesStore &store, AppLog &log,
                          std::optional<AppPreferences> loaded = std::nullopt, QObject *parent = nullptr);

    const AppPreferences &prefs() const { return _prefs; }

    // Replaces the record, notifies listeners, then saves; the task fails with
    // the store's error (the new record stays in memory).
    QCoro::Task<> update(std::function<AppPreferences(const AppPreferences &)> change);

    QCoro::Task<> setUiMode(UiMode mode);
    QCoro::Task<> setUiScale(double scale);
    QCoro::Task<> setThemeMode(ThemeModePref mode);
    QCoro::Task<> setLanguage(QString code);
    QCoro::Task<> setMonitor(MonitorPrefs monitor);
    QCoro::Task<> setSelectedPanel(int index);
    QCoro::Task<> setMainOnTop(bool on);
    QCoro::Task<> setKeyboardOpen(bool open);
    QCoro::Task<> setKeyboardOnTop(bool on);
    // Switches the log's level once the save has finished.
    QCoro::Task<> setLogLevel(LogLevel level);

signals:
    void prefsChanged(const AppPreferences &prefs);
    // A change could not be stored (the task still fails with the error); the
    // window tells the user, who otherwise sees the change as if it were kept.
    void saveFailed(const QString &error);

private:
    enum Field : quint32 {
        themeModeField = 1u << 0, uiScaleField = 1u << 1, uiModeField = 1u << 2, monitorField = 1u << 3,
        mainOnTopField = 1u << 4, keyboardOnTopField = 1u << 5, selectedPanelField = 1u << 6,
        keyboardOpenField = 1u << 7, logLevelField = 1u << 8, languageField = 1u << 9, publishSourceField = 1u << 10,
        routesField = 1u << 11, sysexGapField = 1u << 12,
    };
    static quint32 differingFields(const AppPreferences &a, const AppPreferences &b);
    static AppPreferences overlay(AppPreferences base, const AppPreferences &ours, quint32 fields);
    void save();

    AppPreferences _prefs;
    PreferencesStore &_store;
    AppLog &_log;
    quint32 _changedFields = 0;
};
