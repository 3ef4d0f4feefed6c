#pragma once
// The .midilog that `record` writes. Events arrive oldest first but the file
// lists them newest first, so each event's text goes to a spool file beside the
// output (memory stays bounded however long a recording runs); finish() reads
// the spool backwards into a temporary file that then replaces the output in
// one step. The spool has no name in the directory, so not even a killed
// recording leaves it behind.
//
// A disk that fills up ends the recording, not what was recorded: the spool is
// given back piece by piece as finish() copies it, and a reserve taken at the
// start makes room for the head and the events not yet spooled, so the output
// then holds every event recorded until the disk was full. Every error names
// the output file, never the spool.
#include "core/logfile/midi_log.h"

#include <QString>

#include <cstdint>
#include <string>

class RecordingFile
{
public:
    // Creates the output's directory, the spool and the reserve in it; throws with
    // the reason.
    explicit RecordingFile(const QString &path);
    ~RecordingFile();
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    // Throws when the spool cannot take it (a full disk); the event is kept and
    // finish() still writes it.
    void append(const LoggedEvent &event);
    long long count() const { return _count; }

    // Writes the log (saved now, by `appVersion`) and replaces the output with it.
    void finish(const QString &appVersion);

    // Room kept free on the output's disk for finish().
    static constexpr std::size_t reserveBytes = 256 * 1024;

private:
    void flushSpool();
    void readSpool(std::uint64_t offset, char *into, std::size_t size) const;
    [[noreturn]] void fail(const std::string &what, int error) const;

    QString _path;
    std::string _shownPath; // the output, as errors name it
    int _spool = -1;
    int _reserve = -1;
    std::string _pending; // event texts not yet written to the spool
    std::uint64_t _spoolSize = 0;
    long long _count = 0;
};
