#include "core/diagnostics/app_log.h"

#include "core/files/platform_paths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

AppLog::AppLog(QString dirPath) : _dirPath(std::move(dirPath)) {}

QString AppLog::defaultDirPath()
{
    return platformLogDirectory();
}

QString AppLog::timestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = duration_cast<milliseconds>(sinceEpoch - seconds).count();
    if (millis < 0) { // before 1970: keep the fraction positive
        millis += 1000;
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return QString::fromLatin1(text);
}

void AppLog::init()
{
    QDir().mkpath(_dirPath);
    appendLine(QStringLiteral("── session start ") + timestamp(std::chrono::system_clock::now()) +
               QStringLiteral(" ──"));
}

void AppLog::add(const QString &tag, const QString &message)
{
    if (_level == LogLevel::off)
        return;
    if (tag.isNull()) {
        appendLine(message);
        return;
    }
    appendLine(timestamp(std::chrono::system_clock::now()) + QStringLiteral(" [") + tag + QStringLiteral("] ") +
               message);
}

void AppLog::error(const QString &tag, const QString &message)
{
    add(tag, QStringLiteral("ERROR: ") + message);
}

void AppLog::appendLine(const QString &line) const
{
    // One open-append-flush-close per line, as a single write(): the kernel
    // appends it whole even while the other window writes to the same file.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    const QByteArray file = QFile::encodeName(path());
    const int fd = ::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // A full disk can take part of a line: cut it off again, so the next line
    // still starts on a line of its own.
    if (written > 0 && written < bytes.size()) {
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end >= written)
            (void)!::ftruncate(fd, end - written);
    }
    ::fdatasync(fd);
    ::close(fd);
}
