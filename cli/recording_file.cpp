#include "recording_file.h"

#include "core/files/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
// Text goes to the spool in pieces of about this size, so little is held back
// in memory when the disk fills; it is read back in windows of chunkSize.
constexpr std::size_t spoolPiece = 64 * 1024;
constexpr std::size_t chunkSize = 1 << 20;

// Follows each event's text in the spool, so finish() can read the spool backwards.
struct Trailer {
    std::uint32_t length; // of the event's text
};

// A file without a name in `directory`: gone with the process, whatever happens.
int anonymousFile(const std::string &directory, int &error)
{
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = errno;
        return -1;
    }
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = directory + "/.tonoscope-recording.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    ::unlink(name.c_str());
    return fd;
}
} // namespace

RecordingFile::RecordingFile(const QString &path) : _path(path), _shownPath(QFile::encodeName(path).toStdString())
{
    const QFileInfo output(path);
    const std::string directory = QFile::encodeName(output.path()).toStdString();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        throw std::runtime_error("cannot create directory " + directory + ": " + error.message());
    // Beside the output rather than in /tmp: the same disk the user chose, and
    // never a memory-backed file system.
    int code = 0;
    _spool = anonymousFile(directory, code);
    if (_spool < 0)
        fail("cannot create", code);
    _reserve = anonymousFile(directory, code);
    if (_reserve < 0)
        fail("cannot create", code);
    if (const int reserveError = ::posix_fallocate(_reserve, 0, off_t(reserveBytes)); reserveError != 0)
        fail("cannot create", reserveError);
    _pending.reserve(spoolPiece + spoolPiece / 4);
}

RecordingFile::~RecordingFile()
{
    if (_spool >= 0)
        ::close(_spool);
    if (_reserve >= 0)
        ::close(_reserve);
}

void RecordingFile::fail(const std::string &what, int error) const
{
    throw std::runtime_error(what + " " + _shownPath + ": " + std::strerror(error));
}

void RecordingFile::append(const LoggedEvent &event)
{
    const std::size_t start = _pending.size();
    MidiLog::appendJsonEvent(_pending, event);
    const Trailer trailer{std::uint32_t(_pending.size() - start)};
    _pending.append(reinterpret_cast<const char *>(&trailer), sizeof trailer);
    ++_count;
    if (_pending.size() >= spoolPiece)
        flushSpool();
}

void RecordingFile::flushSpool()
{
    std::size_t written = 0;
    while (written < _pending.size()) {
        const ssize_t n = ::write(_spool, _pending.data() + written, _pending.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            // Only whole events count: what went out of this piece is taken back, and
            // the piece stays here for finish().
            if (::ftruncate(_spool, off_t(_spoolSize)) != 0)
                fail("cannot write", errno);
            fail("cannot write", error);
        }
        written += static_cast<std::size_t>(n);
    }
    _spoolSize += _pending.size();
    _pending.clear();
}

void RecordingFile::readSpool(std::uint64_t offset, char *into, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(_spool, into + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("cannot read back the recording for", n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

void RecordingFile::finish(const QString &appVersion)
{
    // The reserve makes room for what is not in the spool: the head and the newest
    // events, still here when the disk filled.
    ::close(_reserve);
    _reserve = -1;
    AtomicFileWriter file(_path);
    std::string out = MidiLog::jsonHead(LogDateTime::now(), appVersion);
    bool first = true;
    // Walks texts backwards: `at(from, to)` gives bytes [from, to) of the source.
    const auto copyBackwards = [&](std::uint64_t end, const auto &at) {
        while (end > 0) {
            Trailer trailer;
            if (end < sizeof trailer)
                fail("cannot read back the recording for", EIO);
            std::memcpy(&trailer, at(end - sizeof trailer, end), sizeof trailer);
            end -= sizeof trailer;
            const std::uint32_t length = trailer.length;
            if (length > end)
                fail("cannot read back the recording for", EIO);
            out += MidiLog::jsonEventSeparator(first);
            first = false;
            out.append(at(end - length, end), length);
            end -= length;
            if (out.size() >= chunkSize) {
                file.write(out);
                out.clear();
            }
        }
    };
    copyBackwards(_pending.size(), [this](std::uint64_t from, std::uint64_t) { return _pending.data() + from; });

    // A window of the spool read backwards; an event larger than the window (a
    // long SysEx) widens it for that event. What is read is given back to the disk
    // at once, so the copy needs no more room than the spool had.
    std::string window;
    std::uint64_t windowStart = _spoolSize;
    const auto spoolAt = [&](std::uint64_t from, std::uint64_t to) -> const char * {
        if (from < windowStart || to > windowStart + window.size()) {
            const std::uint64_t size = std::max<std::uint64_t>(chunkSize, to - from);
            const std::uint64_t start = to > size ? to - size : 0;
            std::string next(std::size_t(to - start), '\0');
            // Bytes from the old window's start on were given back already; they are
            // still in the old window.
            const std::uint64_t onDisk = std::min(to, windowStart);
            if (onDisk > start)
                readSpool(start, next.data(), std::size_t(onDisk - start));
            if (to > onDisk)
                std::memcpy(next.data() + (onDisk - start), window.data() + (onDisk - windowStart), std::size_t(to - onDisk));
            window = std::move(next);
            windowStart = start;
            if (::ftruncate(_spool, off_t(windowStart)) != 0)
                fail("cannot read back the recording for", errno);
        }
        return window.data() + (from - windowStart);
    };
    copyBackwards(_spoolSize, spoolAt);
    out += MidiLog::jsonTail(_count > 0);
    file.write(out);
    file.commit();
}
