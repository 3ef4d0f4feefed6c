#pragma once
// A private HOME (and XDG directories) for one test, removed afterwards, so
// tests read and write real files without touching the developer's settings.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return _dir.path(); }
    // Path of a file below the temporary home.
    QString file(const QString &relative) const { return _dir.filePath(relative); }

private:
    QTemporaryDir _dir;
    std::optional<QByteArray> _savedHome, _savedConfig, _savedState;
};
