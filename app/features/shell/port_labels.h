#pragma once
// How a port reads in every list a person picks from: its name, and for the engine's own
// ports what they are ("Tonoscope · loopback", "Tonoscope · virtual source"), since the
// published source and the first loopback share the program's name.
#include "core/midi/midi_records.h"

#include <QList>
#include <QString>

#include <functional>

class AppLocalizations;

// "loopback", "virtual source"; empty for other programs' ports.
QString portRoleText(PortRole role, const AppLocalizations &texts);
// The name, then " · " and the role for the engine's own ports.
QString portLabel(const PortInfo &port, const AppLocalizations &texts);

// A port's label by id from the lists given, the id itself for a port not listed.
using PortNamer = std::function<QString(const QString &id)>;
PortNamer portNamer(const QList<PortInfo> &ports, const AppLocalizations &texts);

// The same ports in the same order, each with what a row shows of it (virtual,
// role): a list that compares equal needs no rebuild.
bool sameListing(const QList<PortInfo> &a, const QList<PortInfo> &b);
