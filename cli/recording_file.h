#pragma once
// The .midilog that `record` writes. Events arrive oldest first but the file
// lists them newest first, so each event's text goes at once to a spool file
// beside the output (memory stays bounded however long a recording runs);
// finish() reads the spool backwards into a temporary file that then replaces
// the output in one step. The spool is unlinked as soon as it is created, so
// not even a killed recording leaves it behind.
#include "core/logfile/midi_log.h"

#include <QString>

#include <cstdint>
#include <string>

class RecordingFile
{
public:
    // Creates the output's directory and the spool in it; throws with the reason.
    explicit RecordingFile(const QString &path);
    ~RecordingFile();
    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    void append(const LoggedEvent &event);
    long long count() const { return _count; }

    // Writes the log (saved now, by `appVersion`) and replaces the output with it.
    void finish(const QString &appVersion);

private:
    void flushSpool();
    void readSpool(std::uint64_t offset, char *into, std::size_t size) const;

    QString _path;
    std::string _spoolName; // for error messages only: the file itself is already unlinked
    int _spool = -1;
    std::string _pending; // event texts not yet written to the spool
    std::uint64_t _spoolSize = 0;
    long long _count = 0;
};
