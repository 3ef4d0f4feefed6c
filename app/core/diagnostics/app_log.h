#pragma once
// core/diagnostics — the application log, stack traces, traced errors, detached tasks, the version.
//
// The application's diagnostic log: one plain UTF-8 file shared by every UI
// engine of the process (and by both windows), one line per coarse event.
//
// Threading: used from the UI thread of its UI engine. Each line is a single
// O_APPEND write, so lines from the two windows never interleave inside a line.
// Logging never throws; a line that cannot be written is lost.
#include "core/diagnostics/log_level.h"

#include <QString>

#include <chrono>

class AppLog
{
public:
    explicit AppLog(QString dirPath = defaultDirPath());

    // $XDG_STATE_HOME/Tonoscope, else $HOME/.local/state/Tonoscope, else the
    // temporary directory (macOS: $HOME/Library/Logs/Tonoscope).
    static QString defaultDirPath();
    // "2026-01-02 09:05:03.007Z": UTC, milliseconds, year not padded.
    static QString timestamp(std::chrono::system_clock::time_point time);

    QString dirPath() const { return _dirPath; }
    QString path() const { return _dirPath + QStringLiteral("/app.log"); }
    LogLevel level() const { return _level; }
    // Only the preferences controller changes the level.
    void setLevel(LogLevel level) { _level = level; }

    // Creates the directory and writes the session-start line, whatever the level.
    void init();
    // A null tag writes the message alone, without timestamp and brackets.
    void add(const QString &tag, const QString &message);
    void error(const QString &tag, const QString &message);

private:
    void appendLine(const QString &line) const;

    QString _dirPath;
    LogLevel _level = LogLevel::on;
};
