/*
 * Converts route options between their bit masks and the comma-separated texts used on command
 * lines and in preferences, and checks the ranges of options made elsewhere. Types map to bits in
 * RouteType order through typeNames. Channels form a 16-bit mask in which bit n is channel n + 1.
 * Velocity is a mode plus a number. Each parser rejects the whole text when any piece is bad,
 * rather than keeping the good pieces.
 */
#include "core/midi/route_options.h"

#include <QList>

namespace {

// Indexed by RouteType's underlying value, so the order here must match the enum's order.
constexpr std::array<const char *, 8> typeNames{"note",       "cc",    "program", "pitchbend",
                                                "aftertouch", "sysex", "clock",   "system"};

// Accepts whole-number text, trimmed, within low..high inclusive. Anything else, including empty
// text, gives nothing.
std::optional<int> boundedNumber(QStringView text, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

QString routeTypeName(RouteType type)
{
    return QString::fromLatin1(typeNames[std::size_t(type)]);
}

QString routeTypesText(std::uint8_t types)
{
    QStringList names;
    for (RouteType type : allRouteTypeList)
        if (types & RouteOptions::typeBit(type))
            names << routeTypeName(type);
    return names.join(QLatin1Char(','));
}

std::optional<std::uint8_t> parseRouteTypes(QStringView text)
{
    std::uint8_t types = 0;
    // An empty text splits into one empty piece, which names no type and so rejects the list.
    for (QStringView piece : text.split(u',')) {
        const QString name = piece.trimmed().toString().toLower();
        std::optional<RouteType> found;
        for (RouteType type : allRouteTypeList)
            if (name == routeTypeName(type))
                found = type;
        // The aliases are accepted on input only; routeTypesText always writes the canonical
        // names.
        if (name == QLatin1String("notes"))
            found = RouteType::note;
        else if (name == QLatin1String("pc"))
            found = RouteType::program;
        else if (name == QLatin1String("pb"))
            found = RouteType::pitchBend;
        if (!found)
            return std::nullopt;
        // A repeated name only sets the same bit again.
        types |= RouteOptions::typeBit(*found);
    }
    return types;
}

QString routeChannelsText(std::uint16_t channels)
{
    QStringList parts;
    // Each run of set bits is handled once: first jumps to the run's last channel, and the loop's
    // ++first moves past it. For mask 0x020F, channels 1–4 form a run (last - first = 3) and give
    // "1-4", and channel 10 alone gives "10"; a run of two, such as 5 and 6, gives "5,6".
    for (int first = 1; first <= 16; ++first) {
        if (!(channels & (1u << (first - 1))))
            continue;
        int last = first;
        // The test on bit last checks channel last + 1, so the run grows while the next channel is
        // set.
        while (last < 16 && (channels & (1u << last)))
            ++last;
        if (last - first >= 2)
            parts << QStringLiteral("%1-%2").arg(first).arg(last);
        else
            for (int c = first; c <= last; ++c)
                parts << QString::number(c);
        first = last;
    }
    return parts.join(QLatin1Char(','));
}

std::optional<std::uint16_t> parseRouteChannels(QStringView text)
{
    std::uint16_t channels = 0;
    for (QStringView piece : text.split(u',')) {
        // A piece without a hyphen is a single channel. "3-" and "-5" fail because an empty side
        // is not a number, and "5-3" fails the order check.
        const qsizetype dash = piece.indexOf(u'-');
        const auto first = boundedNumber(dash < 0 ? piece : piece.left(dash), 1, 16);
        const auto last = dash < 0 ? first : boundedNumber(piece.mid(dash + 1), 1, 16);
        if (!first || !last || *last < *first)
            return std::nullopt;
        for (int c = *first; c <= *last; ++c)
            channels |= std::uint16_t(1u << (c - 1));
    }
    return channels;
}

QString routeVelocityText(const RouteOptions &options)
{
    switch (options.velocityMode) {
    case RouteVelocityMode::asPlayed:
        return {};
    case RouteVelocityMode::fixed:
        return QString::number(options.velocity);
    case RouteVelocityMode::percent:
        return QString::number(options.velocity) + QLatin1Char('%');
    }
    return {};
}

bool parseRouteVelocity(QStringView text, RouteOptions &options)
{
    text = text.trimmed();
    const bool percent = text.endsWith(u'%');
    // A percentage may go up to 200, while a fixed value stays within 1..127.
    const auto value = percent ? boundedNumber(text.chopped(1), 1, 200) : boundedNumber(text, 1, 127);
    // On failure, options is left untouched.
    if (!value)
        return false;
    options.velocityMode = percent ? RouteVelocityMode::percent : RouteVelocityMode::fixed;
    options.velocity = *value;
    return true;
}

// Returns only the first problem found, checked in this order. A toChannel of 0 passes, since it
// means each message keeps its channel.
QString routeOptionsProblem(int transpose, const RouteOptions &options)
{
    if (transpose < minRouteTranspose || transpose > maxRouteTranspose)
        return QStringLiteral("transpose %1 is outside %2..%3").arg(transpose).arg(minRouteTranspose).arg(maxRouteTranspose);
    if (options.toChannel < 0 || options.toChannel > 16)
        return QStringLiteral("target channel %1 is not 1-16").arg(options.toChannel);
    if (options.velocityMode == RouteVelocityMode::fixed && (options.velocity < 1 || options.velocity > 127))
        return QStringLiteral("velocity %1 is outside 1..127").arg(options.velocity);
    if (options.velocityMode == RouteVelocityMode::percent && (options.velocity < 1 || options.velocity > 200))
        return QStringLiteral("velocity %1% is outside 1..200%").arg(options.velocity);
    return {};
}
