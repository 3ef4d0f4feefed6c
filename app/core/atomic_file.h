#pragma once
// Replacing a file in one step, so readers (the other window, the next start)
// see either the old or the new content, never a half-written file.
#include <QByteArray>
#include <QString>

// Creates missing parent directories, writes `bytes` to a temporary file beside
// the target, flushes it to disk and renames it onto the target. The target is
// the file a symbolic link at `path` points to (the link stays a link), and an
// existing file keeps its permission bits. Where no temporary file can be made
// beside it (a directory the user may not write to), an existing writable file
// is overwritten in place instead. A temporary file that could not be renamed
// is removed. Throws std::runtime_error naming the path and the system's reason.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
