#pragma once
// Reading and writing the settings record. Calls run on the UI thread; a save
// is one small atomic file replacement.
#include "core/prefs/preferences.h"

#include <QString>

#include <optional>

class AppLog;

class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;
    // The stored record; defaults when nothing usable is stored.
    virtual AppPreferences load() = 0;
    // The stored record as it is now, or none when the store holds nothing
    // readable; used to merge before writing. Logs nothing.
    virtual std::optional<AppPreferences> readCurrent() = 0;
    // Throws std::runtime_error with a readable text when the record cannot be stored.
    virtual void save(const AppPreferences &prefs) = 0;
};

class JsonFilePreferencesStore : public PreferencesStore
{
public:
    JsonFilePreferencesStore(QString path, AppLog &log);

    QString path() const { return _path; }

    AppPreferences load() override;
    std::optional<AppPreferences> readCurrent() override;
    void save(const AppPreferences &prefs) override;

private:
    QString _path;
    AppLog &_log;
};
