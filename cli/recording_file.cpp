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
struct Trailer {
    std::uint32_t timeStart;  // where the time's text begins in the event's text
    std::uint32_t timeLength; // 0: the event has no time
    std::int32_t chain;
    double offsetMs;
    std::uint32_t length; // of the event's text
};

constexpr std::string_view timeMember = "\"time\": \"";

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

void RecordingFile::append(const LoggedEvent &event, const ArrivalClock::Placement &placement)
{
    const std::size_t start = _pending.size();
    MidiLog::appendJsonEvent(_pending, event);
    Trailer trailer{0, 0, placement.chain, placement.offsetMs, std::uint32_t(_pending.size() - start)};
    if (event.time) {
        // The time is the event's second member, right after its number.
        const std::size_t member = _pending.find(timeMember, start);
        if (member != std::string::npos) {
            trailer.timeStart = std::uint32_t(member + timeMember.size() - start);
            trailer.timeLength = std::uint32_t(event.time->toIsoString().size());
        }
    }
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

void RecordingFile::finish(const QString &appVersion, const ArrivalClock &clock)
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
        if (length > end || std::uint64_t(trailer.timeStart) + trailer.timeLength > length)
            fail("cannot read", _spoolName, EIO);
        out += MidiLog::jsonEventSeparator(first);
        first = false;
        const char *text = bytesAt(end - length, end);
        if (trailer.timeLength == 0) {
            out.append(text, length);
        } else {
            out.append(text, trailer.timeStart);
            out += clock.timeOf({trailer.chain, trailer.offsetMs}).toIsoString();
            out.append(text + trailer.timeStart + trailer.timeLength, length - trailer.timeStart - trailer.timeLength);
        }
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
