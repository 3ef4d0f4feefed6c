#pragma once
// A route the user made, as prefs.json keeps it so that it is made again at the
// next start: both ports by id and by the name they last had (a port may come back
// under a new id), whether it was on, and its options.
#include "core/midi/route_options.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstddef>

struct SavedRoute {
    QString fromId;
    QString fromName;
    QString toId;
    QString toName;
    bool enabled = true;
    int transpose = 0;
    RouteOptions options;

    bool sameEnds(const QString &from, const QString &to) const { return fromId == from && toId == to; }

    nlohmann::ordered_json toJson() const;
    // Throws PreferencesFormatError naming what is wrong; the caller skips the entry.
    static SavedRoute fromJson(const nlohmann::json &entry);

    bool operator==(const SavedRoute &) const = default;
};

std::size_t qHash(const SavedRoute &route, std::size_t seed = 0);
