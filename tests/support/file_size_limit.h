#pragma once
// Makes writes of this process fail the way they do on a full disk, without
// privileges or a special file system: no file may grow past `bytes`
// (RLIMIT_FSIZE), and with SIGXFSZ ignored the write that would pass the
// limit returns EFBIG ("File too large") instead of killing the process.
// A write that fits only partly is cut short, as on a disk with a few blocks
// left. The previous limit and signal disposition return at the end of scope.
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &_saved) != 0)
            throw std::runtime_error("cannot read the file size limit");
        _savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = _saved;
        limited.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
            throw std::runtime_error("cannot lower the file size limit");
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        std::signal(SIGXFSZ, _savedSignal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit _saved{};
    void (*_savedSignal)(int) = SIG_DFL;
};
