#pragma once
// The open-source components Tonoscope ships with, as the About tab lists
// them. Versions come from the build: what CMake, pkg-config and Debian's
// package database reported when the program was configured.
#include <QList>
#include <QString>

struct License {
    QString name;
    QString identifier; // SPDX licence expression
    QString version;    // empty when the build could not tell
    QString url;
    QString description;
};

const QList<License> &openSourceLicenses();
