#pragma once
// Replacing a file in one step, so readers (the other window, the next start)
// see either the old or the new content, never a half-written file.
#include <QByteArray>
#include <QString>

// Creates missing parent directories, writes `bytes` to path + ".tmp." + the
// current time in microseconds, flushes it to disk and renames it onto `path`.
// A temporary file that could not be renamed is removed. Throws
// std::runtime_error naming the path and the system's reason.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
