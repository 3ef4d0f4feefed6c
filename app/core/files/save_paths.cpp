/*
 * Matches a trailing dot plus extension without regard to case. stripExtension removes it once,
 * and normalizeSavePath removes every copy before appending one.
 */
#include "core/files/save_paths.h"

namespace {

bool endsWithExtension(QStringView path, QStringView extension)
{
    // The size test keeps the dot's index in range. A name that is only ".midilog" still matches,
    // and its stem is empty.
    return path.size() > extension.size() && path.endsWith(extension, Qt::CaseInsensitive) &&
           path[path.size() - extension.size() - 1] == u'.';
}

} // namespace

QString stripExtension(const QString &name, const QString &extension)
{
    if (extension.isEmpty() || !endsWithExtension(name, extension))
        return name;
    return name.left(name.size() - extension.size() - 1);
}

QString normalizeSavePath(const QString &path, const QString &extension)
{
    if (extension.isEmpty())
        return path;
    QStringView stem(path);
    while (endsWithExtension(stem, extension))
        stem.chop(extension.size() + 1);
    return stem.toString() + u'.' + extension;
}
