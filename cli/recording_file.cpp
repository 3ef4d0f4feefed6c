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
// Text goes to disk in pieces of about this size, in both directions.
constexpr std::size_t chunkSize = 1 << 20;

// Each event's text in the spool is followed by a trailer ending in the
// text's length, so the spool can be walked from its end.
// Follows each event's text in the spool, so finish() can read the spool backwards.
struct Trailer {
    std::uint32_t length; // of the event's text
};

[[noreturn]] void fail(const std::string &what, const std::string &path, int error)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(error));
}
} // namespace

RecordingFile::RecordingFile(const QString &path) : _path(path)
{
    const QFileInfo output(path);
    const std::string directory = QFile::encodeName(output.path()).toStdString();
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error)
        throw std::runtime_error("cannot create directory " + directory + ": " + error.message());
    // Beside the output rather than in /tmp: the same disk the user chose, and
    // never a memory-backed file system.
    std::string name = directory + "/." + QFile::encodeName(output.fileName()).toStdString() + ".spool.XXXXXX";
    _spool = ::mkostemp(name.data(), O_CLOEXEC);
    if (_spool < 0)
        fail("cannot create", name, errno);
    ::unlink(name.c_str());
    _spoolName = name;
    _pending.reserve(chunkSize + chunkSize / 4);
}

RecordingFile::~RecordingFile()
{
    if (_spool >= 0)
        ::close(_spool);
}

void RecordingFile::append(const LoggedEvent &event)
{
    const std::size_t start = _pending.size();
    MidiLog::appendJsonEvent(_pending, event);
    const Trailer trailer{std::uint32_t(_pending.size() - start)};
    _pending.append(reinterpret_cast<const char *>(&trailer), sizeof trailer);
    ++_count;
    if (_pending.size() >= chunkSize)
        flushSpool();
}

void RecordingFile::flushSpool()
{
    std::size_t written = 0;
    while (written < _pending.size()) {
        const ssize_t n = ::write(_spool, _pending.data() + written, _pending.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot write", _spoolName, errno);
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
            fail("cannot read", _spoolName, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

void RecordingFile::finish(const QString &appVersion)
{
    flushSpool();
    AtomicFileWriter file(_path);
    std::string out = MidiLog::jsonHead(LogDateTime::now(), appVersion);

    // A window of the spool read backwards; an event larger than the window
    // (a long SysEx) widens it for that event.
    std::string window;
    std::uint64_t windowStart = _spoolSize;
    const auto bytesAt = [&](std::uint64_t from, std::uint64_t to) -> const char * {
        if (from < windowStart || to > windowStart + window.size()) {
            const std::uint64_t size = std::max<std::uint64_t>(chunkSize, to - from);
            windowStart = to > size ? to - size : 0;
            window.resize(std::size_t(to - windowStart));
            readSpool(windowStart, window.data(), window.size());
        }
        return window.data() + (from - windowStart);
    };

    std::uint64_t end = _spoolSize;
    bool first = true;
    while (end > 0) {
        Trailer trailer;
        if (end < sizeof trailer)
            fail("cannot read", _spoolName, EIO);
        std::memcpy(&trailer, bytesAt(end - sizeof trailer, end), sizeof trailer);
        end -= sizeof trailer;
        const std::uint32_t length = trailer.length;
        if (length > end)
            fail("cannot read", _spoolName, EIO);
        out += MidiLog::jsonEventSeparator(first);
        first = false;
        out.append(bytesAt(end - length, end), length);
        end -= length;
        if (out.size() >= chunkSize) {
            file.write(out);
            out.clear();
        }
    }
    out += MidiLog::jsonTail(_count > 0);
    file.write(out);
    file.commit();
}
