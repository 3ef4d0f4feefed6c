/*
 * Opens a named .midilog with POSIX calls and feeds it in pieces to the log reader. The reader
 * either builds the whole MidiLog or hands each event to a sink. LogFile owns the file descriptor
 * and closes it in its destructor, or at once when it throws. It reports a size only for a regular
 * file, and 0 for a pipe or other stream. Format errors from the reader are rethrown with the path
 * in front, so every error names the file.
 */
#include "log_file.h"

#include "core/logfile/json_stream_parser.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open file read in pieces; pipes and other streams work too.
class LogFile
{
public:
    explicit LogFile(const std::string &path) : _path(path)
    {
        _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (_fd < 0)
            fail(errno);
        struct stat status {};
        if (::fstat(_fd, &status) != 0)
            fail(errno);
        // A directory can be opened read-only, so it is refused here with EISDIR instead of
        // failing on the first read.
        if (S_ISDIR(status.st_mode))
            fail(EISDIR);
        if (S_ISREG(status.st_mode))
            _size = std::size_t(status.st_size);
        // The reader walks it once from start to end.
        ::posix_fadvise(_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    ~LogFile()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // The size of a regular file, 0 for a stream.
    std::size_t size() const { return _size; }

    std::size_t read(char *into, std::size_t capacity)
    {
        // A read interrupted by a signal is retried. A result of 0 means end of file and is passed
        // on to the reader.
        for (;;) {
            const ssize_t n = ::read(_fd, into, capacity);
            if (n >= 0)
                return std::size_t(n);
            if (errno != EINTR)
                fail(errno);
        }
    }

private:
    [[noreturn]] void fail(int error)
    {
        // When fail throws from the constructor, the destructor never runs, so the descriptor must
        // be closed here. Setting _fd to -1 stops the destructor from closing it a second time
        // after a failed read.
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
        throw std::runtime_error("cannot read " + _path + ": " + std::strerror(error));
    }

    std::string _path;
    int _fd = -1;
    std::size_t _size = 0;
};

} // namespace

MidiLog readLogFile(const std::string &path)
{
    LogFile file(path);
    try {
        return MidiLog::fromJsonStream([&file](char *into, std::size_t capacity) { return file.read(into, capacity); },
                                       file.size());
    } catch (const MidiLogFormatError &error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}

MidiLogHeader readLogFile(const std::string &path, MidiLogEventSink &events)
{
    LogFile file(path);
    // Only format errors get the path prefix added here, because LogFile's own errors already name
    // the path.
    JsonInput input([&file](char *into, std::size_t capacity) { return file.read(into, capacity); }, file.size());
    try {
        return MidiLog::readJson(input, events);
    } catch (const MidiLogFormatError &error) {
        throw std::runtime_error(path + ": " + error.what());
    }
}
