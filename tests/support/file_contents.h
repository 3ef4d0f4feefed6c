#pragma once
// Reading back what the code under test wrote; a missing file reads as empty.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString fileText(const QString &path)
{
    return QString::fromUtf8(fileBytes(path));
}

// The file's non-empty lines.
inline QStringList fileLines(const QString &path)
{
    return fileText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
