#pragma once
// What a panel shows when the engine refuses a request: the refusals a person meets in
// use (a route that exists or would loop, a port unknown or gone, no JACK server, a
// message too long) in the user's language with port names, any other failure in the
// engine's own words. The log keeps the engine's text (logCaughtFailure).
#include "features/shell/port_labels.h"

#include <QString>

#include <exception>

class AppLocalizations;

QString engineRefusalText(const QString &engineText, const PortNamer &nameOf, const AppLocalizations &texts);
QString engineRefusalText(const std::exception_ptr &failure, const PortNamer &nameOf, const AppLocalizations &texts);

// Whether the failure says the MIDI system (a JACK server) is away.
bool isNoServerRefusal(const QString &engineText);
