#include "atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <fcntl.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const std::string &what, const QString &path, int error)
{
    throw std::runtime_error(what + " " + path.toStdString() + ": " + std::strerror(error));
}

QString temporaryPathFor(const QString &path)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return path + QStringLiteral(".tmp.") + QString::number(micros);
}

void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot write", path, errno);
        written += n;
    }
}
} // namespace

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString directory = QFileInfo(path).path();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(directory).toStdString(), error);
    if (error)
        throw std::runtime_error("cannot create directory " + directory.toStdString() + ": " + error.message());

    const QString temporary = temporaryPathFor(path);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot create", temporary, errno);
    try {
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0)
            fail("cannot flush", temporary, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporaryName.constData());
        throw;
    }
    if (::close(fd) != 0) {
        const int closeError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot write", temporary, closeError);
    }
    if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot replace", path, renameError);
    }
}
