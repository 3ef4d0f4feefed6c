/*
 * Writes a file through a temporary file and a rename, using POSIX calls. Links are followed to
 * the real target, its parent directories are created, and the bytes go to a temporary file beside
 * it that is fsynced and renamed over the target. When the temporary cannot be created for lack of
 * permission and a regular target already exists, the target is truncated and rewritten in place
 * instead, which is not atomic. Each failure throws std::runtime_error with the path and the
 * strerror text, and every failure after the temporary exists unlinks it.
 */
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
#include <sys/stat.h>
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
    // A path such as data.json becomes data.json.tmp. followed by the current count of
    // microseconds since the epoch.
    return path + QStringLiteral(".tmp.") + QString::number(micros);
}

void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        // A write interrupted by a signal is retried; a short write only advances `written`, and
        // the loop asks for the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot write", path, errno);
        written += n;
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
        // The error_code overload of is_symlink returns false when the lookup fails, so a missing
        // path ends the walk and is returned as it stands.
        if (!fs::is_symlink(current, error))
            return QFile::decodeName(QByteArray::fromStdString(current.string()));
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            fail("cannot read link", path, error.value());
        // A relative link target is resolved against the directory holding the link: /a/b/link
        // pointing to ../c gives /a/b/../c.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    fail("cannot resolve", path, ELOOP);
}

void writeInPlace(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // No O_CREAT here, because this path is taken only when the target already exists as a regular
    // file.
    const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail("cannot write", path, errno);
    try {
        writeAll(fd, bytes, path);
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

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // Resolving first keeps a symbolic link a link: the rename replaces the file it points to, not
    // the link itself.
    const QString target = resolveLinks(path);
    const QString directory = QFileInfo(target).path();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(directory).toStdString(), error);
    if (error)
        throw std::runtime_error("cannot create directory " + directory.toStdString() + ": " + error.message());

    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing {};
    // Only a regular file counts as existing; its mode is reused by fchmod, and only such a file
    // allows the in-place fallback.
    const bool exists = ::stat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    const QString temporary = temporaryPathFor(target);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int createError = errno;
        // Only a permission error on an existing file falls back; any other error, or a target
        // that does not exist, throws with the temporary's name.
        if (exists && (createError == EACCES || createError == EPERM)) {
            writeInPlace(target, bytes);
            return;
        }
        fail("cannot create", temporary, createError);
    }
    try {
        // The new file takes over the old one's permissions (a shared 0666
        // file stays shared); the umask applies only to a new file.
        if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
            fail("cannot set permissions of", temporary, errno);
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0)
            fail("cannot flush", temporary, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporaryName.constData());
        throw;
    }
    // close can report a delayed write error, so its failure also discards the temporary.
    if (::close(fd) != 0) {
        const int closeError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot write", temporary, closeError);
    }
    // The temporary sits in the target's own directory, so rename replaces the target in one step
    // on the same filesystem.
    if (::rename(temporaryName.constData(), targetName.constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryName.constData());
        fail("cannot replace", target, renameError);
    }
}

