#include "core/files/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const std::string &what, const QString &path, int error)
{
    throw std::runtime_error(what + " " + path.toStdString() + ": " + std::strerror(error));
}

// Thrown when the temporary file cannot be made; the caller may fall back.
struct TemporaryNotCreated : std::runtime_error {
    TemporaryNotCreated(const std::string &what, int code) : std::runtime_error(what), code(code) {}
    int code;
};

QString temporaryPathFor(const QString &path)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return path + QStringLiteral(".tmp.") + QString::number(micros);
}

void writeAll(int fd, std::string_view bytes, const QString &path)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot write", path, errno);
        written += static_cast<std::size_t>(n);
    }
}

// The file a chain of symbolic links ends at; `path` itself when it is none.
// A dangling link gives the path it points to, so the save creates that file.
QString resolveLinks(const QString &path)
{
    namespace fs = std::filesystem;
    fs::path current(QFile::encodeName(path).toStdString());
    // The system's own limit on links in one lookup (ELOOP).
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(current, error))
            return QFile::decodeName(QByteArray::fromStdString(current.string()));
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            fail("cannot read link", path, error.value());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    fail("cannot resolve", path, ELOOP);
}

bool isExistingFile(const QString &path, struct stat &status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

void writeInPlace(const QString &path, const std::function<void(const PutBytes &)> &produce)
{
    // Not truncated on open: the space for the new content is reserved first,
    // so a full disk (or a size limit) refuses the save while the old content
    // is still whole. Only once the blocks are ours is the old content replaced.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot write", path, errno);
    try {
        // The text is produced twice: once to learn its size, once to write it.
        off_t size = 0;
        produce([&size](std::string_view bytes) { size += static_cast<off_t>(bytes.size()); });
        if (size > 0) {
            const int reserveError = ::posix_fallocate(fd, 0, size);
            if (reserveError != 0)
                fail("cannot write", path, reserveError);
        }
        produce([fd, &path](std::string_view bytes) { writeAll(fd, bytes, path); });
        if (::ftruncate(fd, size) != 0)
            fail("cannot write", path, errno);
        if (::fsync(fd) != 0)
            fail("cannot flush", path, errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        fail("cannot write", path, errno);
}
} // namespace

AtomicFileWriter::AtomicFileWriter(const QString &path) : _given(path), _target(resolveLinks(path))
{
    const QString directory = QFileInfo(_target).path();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(directory).toStdString(), error);
    if (error)
        throw std::runtime_error("cannot create directory " + directory.toStdString() + ": " + error.message());

    struct stat existing {};
    const bool exists = isExistingFile(_target, existing);
    _temporary = temporaryPathFor(_target);
    _fd = ::open(QFile::encodeName(_temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (_fd < 0) {
        const int createError = errno;
        // Named as the user knows it: the temporary file is ours, not theirs.
        throw TemporaryNotCreated("cannot create " + _given.toStdString() + ": " + std::strerror(createError),
                                  createError);
    }
    // The new file takes over the old one's permissions (a shared 0666 file
    // stays shared); the umask applies only to a new file.
    if (exists && ::fchmod(_fd, existing.st_mode & 07777) != 0) {
        const int modeError = errno;
        discard();
        fail("cannot set permissions of", _given, modeError);
    }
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
    try {
        writeAll(_fd, bytes, _given);
    } catch (...) {
        discard();
        throw;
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
        fail("cannot flush", _given, flushError);
    }
    const int fd = _fd;
    _fd = -1;
    if (::close(fd) != 0) {
        const int closeError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot write", _given, closeError);
    }
    if (::rename(temporaryName.constData(), QFile::encodeName(_target).constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot replace", _given, renameError);
    }
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    writeFileAtomically(path, [content](const PutBytes &put) { put(content); });
}

void writeFileAtomically(const QString &path, const std::function<void(const PutBytes &)> &produce)
{
    try {
        AtomicFileWriter writer(path);
        produce([&writer](std::string_view bytes) { writer.write(bytes); });
        writer.commit();
    } catch (const TemporaryNotCreated &error) {
        const QString target = resolveLinks(path);
        struct stat existing {};
        if (!isExistingFile(target, existing) || (error.code != EACCES && error.code != EPERM))
            throw std::runtime_error(error.what());
        writeInPlace(target, produce);
    }
}
