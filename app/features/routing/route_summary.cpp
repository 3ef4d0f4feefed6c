/*
 * Turns RouteOptions and a transpose into short localised parts joined by " · ". The parts are the
 * channel filter and target, the passed types when not all, the signed transpose and the velocity
 * setting. Settings that pass things through unchanged add nothing. So all channels, all types, no
 * target, zero transpose and as-played velocity give an empty string. Type labels come from one
 * list shared with the editor's chips.
 */
#include "features/routing/route_summary.h"

#include "l10n/app_localizations.h"

namespace {

// "1–4, 10": runs of three or more channels with an en dash, as people write them.
QString channelList(std::uint16_t channels)
{
    // Only the separators of routeChannelsText's text are rewritten; every hyphen and comma is
    // replaced, and the grouping of channels comes from that function.
    QString text = routeChannelsText(channels);
    text.replace(QLatin1Char('-'), QChar(0x2013));
    text.replace(QLatin1Char(','), QStringLiteral(", "));
    return text;
}

} // namespace

QStringList routeTypeLabels(const AppLocalizations &texts)
{
    // Callers index this by int(RouteType), so its order must follow the enum. Only note and pitch
    // are translated; the rest are fixed names.
    return {texts.monitorTypeNote(),         QStringLiteral("CC"),    QStringLiteral("PC"),
            texts.monitorTypePitch(),        QStringLiteral("Aftertouch"), QStringLiteral("SysEx"),
            QStringLiteral("Clock"),         QStringLiteral("System")};
}

QString routeSummary(const AppLocalizations &texts, int transpose, const RouteOptions &options)
{
    QStringList parts;
    QString channels;
    // All channels are named only when a target follows them; all channels with no target says
    // nothing.
    if (options.channels != RouteOptions::allChannels)
        channels = texts.routingSummaryChannels(channelList(options.channels));
    else if (options.toChannel != 0)
        channels = texts.routingSummaryAllChannels();
    // Example: channels 1–4 only with toChannel 10 appends " → 10" to the channel part. All
    // channels with toChannel 10 gives the all-channels text plus " → 10".
    if (options.toChannel != 0)
        channels += QStringLiteral(" → ") + QString::number(options.toChannel);
    if (!channels.isEmpty())
        parts << channels;

    // No types at all gets its own phrase rather than an empty "only" list.
    if (options.types == 0) {
        parts << texts.routingSummaryNothing();
    } else if (options.types != RouteOptions::allTypes) {
        const QStringList labels = routeTypeLabels(texts);
        QStringList passed;
        for (RouteType type : allRouteTypeList)
            if (options.passes(type))
                passed << labels[int(type)];
        parts << texts.routingSummaryOnly(passed.join(QStringLiteral(", ")));
    }

    // Negative values use the minus sign U+2212 with the absolute value, so -5 becomes "−5"; zero
    // adds nothing.
    if (transpose > 0)
        parts << QStringLiteral("+") + QString::number(transpose);
    else if (transpose < 0)
        parts << QChar(0x2212) + QString::number(-transpose);

    // As-played velocity adds nothing; percent appends " %" to the number.
    if (options.velocityMode == RouteVelocityMode::fixed)
        parts << texts.routingSummaryVelocity(QString::number(options.velocity));
    else if (options.velocityMode == RouteVelocityMode::percent)
        parts << texts.routingSummaryVelocity(QString::number(options.velocity) + QStringLiteral(" %"));
    return parts.join(QStringLiteral(" · "));
}
