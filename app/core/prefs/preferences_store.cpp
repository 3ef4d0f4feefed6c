/*
 * Keeps the settings record in one JSON file. load gives defaults when the file is missing or
 * unusable and logs why, and logs each route the parser skipped. readCurrent gives the file's
 * record, or nothing, without any log line. save writes the whole record by atomic replacement and
 * lets a write failure reach the caller. Both reads go through readWholeFile, and each catches any
 * std::exception from reading or parsing.
 */
#include "core/prefs/preferences_store.h"

#include "core/diagnostics/app_log.h"
#include "core/files/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {
// Reads the whole file; throws with the reason when it cannot.
std::string readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // readAll reports no failure of its own, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return bytes.toStdString();
}
} // namespace

JsonFilePreferencesStore::JsonFilePreferencesStore(QString path, AppLog &log) : _path(std::move(path)), _log(log) {}

AppPreferences JsonFilePreferencesStore::load()
{
    // A missing file gives defaults without a log line. A file that cannot be read or parsed gives
    // defaults and a "load FAILED" line.
    if (!QFileInfo::exists(_path))
        return {};
    try {
        QStringList skipped;
        AppPreferences prefs = AppPreferences::fromJsonString(readWholeFile(_path), &skipped);
        // Each route the parser skipped is logged on its own line, and the rest of the record
        // still loads.
        for (const QString &why : skipped)
            _log.add(QStringLiteral("prefs"), QStringLiteral("route skipped: ") + why);
        return prefs;
    } catch (const std::exception &e) {
        _log.add(QStringLiteral("prefs"), QStringLiteral("load FAILED (→ defaults): ") + QString::fromUtf8(e.what()));
        return {};
    }
}

std::optional<AppPreferences> JsonFilePreferencesStore::readCurrent()
{
    if (!QFileInfo::exists(_path))
        return std::nullopt;
    try {
        // No skipped list is passed, so nothing about skipped routes is reported here.
        return AppPreferences::fromJsonString(readWholeFile(_path));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void JsonFilePreferencesStore::save(const AppPreferences &prefs)
{
    // If writeFileAtomically throws, the exception reaches the caller and the "saved" line is not
    // written.
    writeFileAtomically(_path, QByteArray::fromStdString(prefs.toJsonString()));
    _log.add(QStringLiteral("prefs"), QStringLiteral("saved → ") + _path);
}
