/*
 * Converts a saved route to and from a JSON object, and hashes it. fromJson reads each field
 * through small helpers, and these treat a missing key and an explicit null the same way. On the
 * first wrong type or value, the helpers call broken, which throws PreferencesFormatError naming
 * the field. toJson writes every field every time, including the empty names and the texts for
 * types, channels and velocity. The route therefore reads back through fromJson as long as those
 * texts parse again.
 */
#include "core/prefs/saved_route.h"

#include "core/prefs/preferences.h"

#include <QHashFunctions>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const json *member(const json &entry, const char *key)
{
    const auto it = entry.find(key);
    // Null counts as absent, so "transpose": null falls back to 0 exactly as a missing key does.
    return it == entry.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void broken(const std::string &what)
{
    throw PreferencesFormatError("route entry: " + what);
}

QString requiredText(const json &entry, const char *key)
{
    const json *value = member(entry, key);
    if (value == nullptr || !value->is_string())
        broken(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(value->get<std::string>());
}

QString optionalText(const json &entry, const char *key)
{
    const json *value = member(entry, key);
    if (value == nullptr)
        return {};
    if (!value->is_string())
        broken(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(value->get<std::string>());
}

int optionalInteger(const json &entry, const char *key, int fallback)
{
    const json *value = member(entry, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_number_integer())
        broken(std::string("\"") + key + "\" must be a whole number");
    const auto number = value->get<std::int64_t>();
    // Values outside -1000..1000 are refused before the narrowing to int, so a huge number cannot
    // wrap into an ordinary one. Finer limits are left to routeOptionsProblem below.
    if (number < -1000 || number > 1000)
        broken(std::string("\"") + key + "\" is out of range");
    return int(number);
}

} // namespace

ordered_json SavedRoute::toJson() const
{
    ordered_json out = ordered_json::object();
    out["fromId"] = fromId.toStdString();
    out["fromName"] = fromName.toStdString();
    out["toId"] = toId.toStdString();
    out["toName"] = toName.toStdString();
    out["enabled"] = enabled;
    out["transpose"] = transpose;
    out["types"] = routeTypesText(options.types).toStdString();
    out["channels"] = routeChannelsText(options.channels).toStdString();
    out["toChannel"] = options.toChannel;
    out["velocity"] = routeVelocityText(options).toStdString();
    return out;
}

SavedRoute SavedRoute::fromJson(const json &entry)
{
    if (!entry.is_object())
        broken(std::string("must be an object, not ") + entry.type_name());
    SavedRoute route;
    route.fromId = requiredText(entry, "fromId");
    route.toId = requiredText(entry, "toId");
    // Both ids must be present texts and non-empty, while either name may be missing or empty.
    if (route.fromId.isEmpty() || route.toId.isEmpty())
        broken("a port id is empty");
    route.fromName = optionalText(entry, "fromName");
    route.toName = optionalText(entry, "toName");
    if (const json *enabled = member(entry, "enabled")) {
        if (!enabled->is_boolean())
            broken("\"enabled\" must be a boolean");
        route.enabled = enabled->get<bool>();
    }
    route.transpose = optionalInteger(entry, "transpose", 0);
    route.options.toChannel = optionalInteger(entry, "toChannel", 0);
    // An empty list means none passes, which is a choice, not a missing value.
    if (const json *types = member(entry, "types")) {
        const QString text = optionalText(entry, "types");
        // Example: "types": "" stores 0, so no type passes. This is not the same as leaving the
        // key out, which keeps the default.
        const auto parsed = text.isEmpty() ? std::optional<std::uint8_t>(0) : parseRouteTypes(text);
        if (!parsed || !types->is_string())
            broken("\"types\" names an unknown type: " + text.toStdString());
        route.options.types = *parsed;
    }
    if (member(entry, "channels") != nullptr) {
        const QString text = optionalText(entry, "channels");
        // Channels follow the same rule as types: an empty text means no channel passes, and a
        // missing key keeps the default.
        const auto parsed = text.isEmpty() ? std::optional<std::uint16_t>(0) : parseRouteChannels(text);
        if (!parsed)
            broken("\"channels\" is not a channel list: " + text.toStdString());
        route.options.channels = *parsed;
    }
    const QString velocity = optionalText(entry, "velocity");
    // parseRouteVelocity writes straight into route.options. A missing or empty text leaves the
    // velocity defaults untouched.
    if (!velocity.isEmpty() && !parseRouteVelocity(velocity, route.options))
        broken("\"velocity\" is not 1-127 or 1%-200%: " + velocity.toStdString());
    // This check runs after every field is read, so it judges the final transpose together with
    // all the options.
    if (const QString problem = routeOptionsProblem(route.transpose, route.options); !problem.isEmpty())
        broken(problem.toStdString());
    return route;
}

std::size_t qHash(const SavedRoute &r, std::size_t seed)
{
    // velocityMode is cast to int so that the enum is hashed as its number.
    return qHashMulti(seed, r.fromId, r.fromName, r.toId, r.toName, r.enabled, r.transpose, r.options.types,
                      r.options.channels, r.options.toChannel, int(r.options.velocityMode), r.options.velocity);
}
