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
} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &path) : _path(path), _temporary(temporaryPathFor(path))
{
    const QString directory = QFileInfo(path).path();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(directory).toStdString(), error);
    if (error)
        throw std::runtime_error("cannot create directory " + directory.toStdString() + ": " + error.message());

    _fd = ::open(QFile::encodeName(_temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (_fd < 0)
        fail("cannot create", _temporary, errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

void AtomicFileWriter::discard()
{
    if (_fd < 0)
        return;
    ::close(_fd);
    _fd = -1;
    ::unlink(QFile::encodeName(_temporary).constData());
}

void AtomicFileWriter::write(std::string_view bytes)
{
    if (_fd < 0)
        throw std::logic_error("AtomicFileWriter::write after commit");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(_fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int writeError = errno;
            discard();
            fail("cannot write", _temporary, writeError);
        }
        written += static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::commit()
{
    if (_fd < 0)
        throw std::logic_error("AtomicFileWriter::commit twice");
    const QByteArray temporaryName = QFile::encodeName(_temporary);
    if (::fsync(_fd) != 0) {
        const int flushError = errno;
        discard();
        fail("cannot flush", _temporary, flushError);
    }
    const int fd = _fd;
    _fd = -1;
    if (::close(fd) != 0) {
        const int closeError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot write", _temporary, closeError);
    }
    if (::rename(temporaryName.constData(), QFile::encodeName(_path).constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot replace", _path, renameError);
    }
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    AtomicFileWriter writer(path);
    writer.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    writer.commit();
}
