#pragma once
// The second line of a route's row: what its options do, in a few words
// ("Ch 1–4 → 10 · Note only · +12"), or nothing for a route that forwards
// everything as it comes.
#include "core/midi/route_options.h"

#include <QString>
#include <QStringList>

class AppLocalizations;

QString routeSummary(const AppLocalizations &texts, int transpose, const RouteOptions &options);

// The labels of the Monitor's type chips, in RouteType order, so a route speaks of
// message types in the words the Monitor's filter uses.
QStringList routeTypeLabels(const AppLocalizations &texts);
