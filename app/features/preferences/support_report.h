#pragma once
// The support report: a plain-text summary of the app, the platform, the main
// settings and the last lines of the app log, handed to the user's mail
// program as a "mailto" address together with the help request. Nothing is
// sent by the app itself.
#include "core/prefs/preferences.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>

class AppLog;

struct SupportConfig {
    QString email;
    QString helpSubject;   // "Tonoscope — Help"
    QString reportSubject; // "Tonoscope — Support Report"

    // Our support mailbox and subjects.
    static SupportConfig standard();
};

// The last 200 lines of the app log file, joined with "\n"; empty when the
// file is missing or cannot be read. Lines end at "\n", "\r\n" or "\r". Reads
// from the end of the file, so a log that was never rotated costs no more
// than its last lines.
QCoro::Task<QString> readLog(const AppLog &log);
// The same for a file at `path`.
QString readLogFile(const QString &path);

namespace SupportReport {
inline constexpr int readLogLines = 200;
inline constexpr int tailLines = 120;

// At most the last 120 "\n"-separated lines of `text`.
QString tail(const QString &text);
// The report's seventeen lines; `now` is the creation time written into it.
QString build(const QString &logTail, const QString &platform, const AppPreferences &prefs,
              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
// "mailto:" address "?subject=…&body=…" with names and values in HTML form
// encoding; no body parameter for an empty body.
QString mailto(const SupportConfig &config, const QString &subject, const QString &body);
// Form encoding: ASCII letters, digits and "-._~" stay, a space becomes "+",
// everything else is "%XX" (upper case) per UTF-8 byte.
QString formEncode(const QString &text);
QString reportMailtoUrl(const SupportConfig &config, const QString &report);
// The help request: the subject and a body that names the app, its version
// and the platform line.
QString helpMailtoUrl(const SupportConfig &config, const QString &platform);
} // namespace SupportReport
