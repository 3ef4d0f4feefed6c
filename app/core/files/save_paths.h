#pragma once
// File names for saves: the suggestion shown in the save dialog and the path
// finally written, so a file always ends in exactly one copy of its extension.
#include <QString>

// Removes one trailing "." + extension, compared without regard to case:
// "Tonoscope 2025-01-01 10-00.midilog" → "Tonoscope 2025-01-01 10-00".
QString stripExtension(const QString &name, const QString &extension);

// Removes every trailing "." + extension (any case), then appends "." and the
// extension as given: "/tmp/a.MIDILOG.midilog" → "/tmp/a.midilog",
// "/tmp/a.txt" → "/tmp/a.txt.csv". An empty extension leaves the path as it is.
QString normalizeSavePath(const QString &path, const QString &extension);
