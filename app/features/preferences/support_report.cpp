/*
 * Produces the support report text and the mailto addresses for it. readLogFile reads the tail of
 * a log file in growing blocks from its end and splits it with splitLines; readLog applies this to
 * app.log in the app log's directory. SupportReport::tail shortens that text further, build lays
 * out the header, settings and log section, and formEncode with mailto turns a subject and body
 * into the query used by both the report and help addresses.
 */
#include "features/preferences/support_report.h"

#include "core/diagnostics/app_links.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/app_version.h"
#include "core/logfile/log_date_time.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
const QString appName = QStringLiteral("Tonoscope");

// Splits at "\r\n", "\r" and "\n"; a line end at the very end opens no further line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines << text.mid(start, i - start);
        // A "\r\n" pair counts as one break, because its "\n" is skipped.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

template <typename Enum>
QString nameOf(Enum value)
{
    // The name from enumName is read as Latin-1 bytes with an explicit length, so it need not be
    // null-terminated.
    return QString::fromLatin1(enumName(value).data(), qsizetype(enumName(value).size()));
}
} // namespace

SupportConfig SupportConfig::standard()
{
    return SupportConfig{appLinks::supportEmail, QStringLiteral("Tonoscope — Help"),
                         QStringLiteral("Tonoscope — Support Report")};
}

QString readLogFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives the empty string, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    // Reads a growing block from the end until it holds more lines than are
    // kept: the first line of a block that does not start the file may be cut.
    for (qint64 block = 64 * 1024;; block *= 4) {
        const qint64 offset = std::max<qint64>(0, size - block);
        if (!file.seek(offset))
            return {};
        // The size is taken once, so bytes appended meanwhile are not read. A short read gives the
        // empty string instead of a partial log.
        const QByteArray bytes = file.read(size - offset);
        if (bytes.size() != size - offset)
            return {};
        // A block that starts inside a multi-byte UTF-8 character garbles only its first line,
        // which is dropped unless the block begins at offset 0.
        QStringList lines = splitLines(QString::fromUtf8(bytes));
        if (offset == 0 || lines.size() > SupportReport::readLogLines) {
            if (lines.size() > SupportReport::readLogLines)
                lines = lines.mid(lines.size() - SupportReport::readLogLines);
            // Lines are joined with "\n" whatever their original line ends were.
            return lines.join(QLatin1Char('\n'));
        }
    }
}

QCoro::Task<QString> readLog(const AppLog &log)
{
    // There is no await inside, so the file is read synchronously on the calling thread.
    co_return readLogFile(log.dirPath() + QStringLiteral("/app.log"));
}

namespace SupportReport {

QString tail(const QString &text)
{
    // A text that ends in "\n" yields an empty last piece, which counts toward the 120 lines.
    const QStringList pieces = text.split(QLatin1Char('\n'));
    if (pieces.size() <= tailLines)
        return text;
    return pieces.mid(pieces.size() - tailLines).join(QLatin1Char('\n'));
}

QString build(const QString &logTail, const QString &platform, const AppPreferences &prefs,
              std::chrono::system_clock::time_point now)
{
    const LogDateTime created(std::chrono::duration_cast<LogDateTime::Fields>(now.time_since_epoch()), true);
    const MonitorPrefs &m = prefs.monitor;
    // The empty strings make blank separator lines. The UI scale is shown as a whole percentage,
    // so 1.25 becomes "125%". Of the monitor preferences, only four flags are listed. A log tail
    // that is empty or only whitespace is replaced by a placeholder line.
    const QStringList lines{
        QStringLiteral("Tonoscope — Support Report"),
        QStringLiteral("Created: ") + QString::fromStdString(created.toIsoString()),
        QString(),
        QStringLiteral("## App"),
        QStringLiteral("Name: ") + appName,
        QStringLiteral("Version: ") + QLatin1String(appVersion),
        QStringLiteral("Platform: ") + (platform.isEmpty() ? QStringLiteral("unknown") : platform),
        QString(),
        QStringLiteral("## Settings"),
        QStringLiteral("- Theme: ") + nameOf(prefs.themeMode),
        QStringLiteral("- UI scale: ") + QString::number(std::lround(prefs.uiScale * 100)) + QLatin1Char('%'),
        QStringLiteral("- UI mode: ") + nameOf(prefs.uiMode),
        QStringLiteral("- Log level: ") + nameOf(prefs.logLevel),
        QStringLiteral("- Monitor: colorCode=") + boolText(m.colorCode) + QStringLiteral(", Seq=") + boolText(m.showSeq) +
            QStringLiteral(", Hex=") + boolText(m.showHex) + QStringLiteral(", compact=") + boolText(m.compact),
        QString(),
        QStringLiteral("## Log (last lines)"),
        logTail.trimmed().isEmpty() ? QStringLiteral("(empty — log level is \"off\" or no entries yet)") : logTail,
    };
    // Ends with a line break after the last line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString formEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        // These are the unreserved characters, copied as they are.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            encoded += QLatin1Char(char(c));
        } else if (c == ' ') {
            // "a b" becomes "a+b", while a literal "+" is escaped as "%2B" by the branch below.
            encoded += QLatin1Char('+');
        } else {
            encoded += QLatin1Char('%');
            // High nibble first, then low: "é" is UTF-8 C3 A9 and becomes "%C3%A9".
            encoded += QLatin1Char(hex[c >> 4]);
            encoded += QLatin1Char(hex[c & 0xf]);
        }
    }
    return encoded;
}

QString mailto(const SupportConfig &config, const QString &subject, const QString &body)
{
    QString query = QStringLiteral("subject=") + formEncode(subject);
    // An empty body leaves out the body parameter entirely.
    if (!body.isEmpty())
        query += QStringLiteral("&body=") + formEncode(body);
    // The address itself is inserted without encoding.
    return QStringLiteral("mailto:") + config.email + QLatin1Char('?') + query;
}

QString reportMailtoUrl(const SupportConfig &config, const QString &report)
{
    return mailto(config, config.reportSubject, report);
}

QString helpMailtoUrl(const SupportConfig &config, const QString &platform)
{
    // The body puts a blank line before the platform line.
    const QString body = QStringLiteral("Please briefly describe your problem with ") + appName +
                         QStringLiteral(" Version ") + QLatin1String(appVersion) + QStringLiteral(".\n\nPlatform: ") +
                         platform;
    return mailto(config, config.helpSubject, body);
}

} // namespace SupportReport
