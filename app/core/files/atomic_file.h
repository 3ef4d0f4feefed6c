#pragma once
// Replacing a file in one step, so readers (the other window, the next start)
// see either the old or the new content, never a half-written file.
#include <QByteArray>
#include <QString>

#include <functional>
#include <string_view>

// Creates missing parent directories, writes `bytes` to a temporary file beside
// the target, flushes it to disk and renames it onto the target. The target is
// the file a symbolic link at `path` points to (the link stays a link), and an
// existing file keeps its permission bits. Where no temporary file can be made
// beside it (a directory the user may not write to), an existing writable file
// is overwritten in place instead. A temporary file that could not be renamed
// is removed. Throws std::runtime_error naming `path` (never the temporary
// file) and the system's reason.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// The same for content produced piece by piece (a file larger than one would
// hold as one text): `produce` hands each piece in order to the function it
// gets. Where the in-place fallback is taken it runs a second time, from the
// start, so it must give the same content again.
using PutBytes = std::function<void(std::string_view)>;
void writeFileAtomically(const QString &path, const std::function<void(const PutBytes &)> &produce);

// The same for content produced piece by piece (a file larger than one would
// hold in memory): the temporary file is created at construction, filled by
// write() and put in place by commit(). Without a commit (an error, an
// exception on the way) the temporary file is removed and `path` stays as it
// was. Links and permissions are treated as above; there is no in-place
// fallback, since a stream cannot be taken back halfway.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString &path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    void discard();

    QString _given; // the path as the caller gave it, the one every error names
    QString _target;
    QString _temporary;
    int _fd = -1;
};
