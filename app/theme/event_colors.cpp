/*
 * Maps MIDI event kinds and channel numbers to fixed colours. Kinds are looked up in two
 * function-local static hashes that are built on first use. One gives the bright hue for dots and
 * bars. The other gives a pair of text shades, and text() picks one of them with palette.isDark().
 * Channels index a 16-entry array, and kinds or channels outside the tables fall back to fixed
 * greys.
 */
#include "theme/event_colors.h"

#include "theme/palette.h"

#include <QHash>

#include <array>

namespace {
const QColor noteOn(0x2FB36B);
const QColor noteOff(0x1E7D4A);
const QColor controlChange(0x3D7FE6);
const QColor programChange(0x8E63E8);
const QColor pitchBend(0x1FAFC8);
const QColor pressure(0xE0A030);
const QColor realtime(0xE0559A);
const QColor sysex(0xE04848);
const QColor systemCommon(0x8C8C96);
const QColor lightGreyViolet(0xA6A1C8);
const QColor greyFallback(0x9A9AA2);

// Channels 1–16: blue, green, orange, red, violet, cyan, pink, ochre,
// soft green, purple, rose, steel blue, brown, grey-green, mauve, slate grey.
const std::array<QColor, 16> channelColors{
    QColor(0x3D7FE6), QColor(0x2FA75E), QColor(0xEE8A2E), QColor(0xE04848),
    QColor(0x8E63E8), QColor(0x1FAFC8), QColor(0xE0559A), QColor(0xC49A2C),
    QColor(0x8CC98F), QColor(0xA642C9), QColor(0xE27D8E), QColor(0x5B87B0),
    QColor(0x9A6A44), QColor(0x7E9C86), QColor(0xB58BB0), QColor(0x718096),
};

// Text shades of the hues above: {light theme, dark theme}.
struct TextShades {
    QColor light, dark;
};
// Each pair belongs to the hue of the same name above. The two hashes below list the same thirteen
// keys, so any kind gets its dot and its text from matching entries.
const TextShades noteOnText{QColor(0x1E7244), QColor(0x3DCB7E)};
const TextShades noteOffText{QColor(0x17583A), QColor(0x36A96A)};
const TextShades controlChangeText{QColor(0x1A5FCC), QColor(0x6197EB)};
const TextShades programChangeText{QColor(0x743FE3), QColor(0xA582ED)};
const TextShades pitchBendText{QColor(0x136D7D), QColor(0x1FAFC8)};
const TextShades pressureText{QColor(0x875D14), QColor(0xE0A030)};
const TextShades realtimeText{QColor(0xBC226F), QColor(0xE46BA7)};
const TextShades sysexText{QColor(0xC42121), QColor(0xE77474)};
const TextShades systemCommonText{QColor(0x63636D), QColor(0x94949D)};
const TextShades fallbackText{QColor(0x665EA0), QColor(0xA6A1C8)};

const QHash<QString, TextShades> &kindTextColors()
{
    // Keys are matched exactly and are case-sensitive. Several kinds share one entry: aftertouch
    // and channel_pressure, clock and realtime, and the three system-common kinds.
    static const QHash<QString, TextShades> colors{
        {QStringLiteral("note_on"), noteOnText},
        {QStringLiteral("note_off"), noteOffText},
        {QStringLiteral("control_change"), controlChangeText},
        {QStringLiteral("program_change"), programChangeText},
        {QStringLiteral("pitch_bend"), pitchBendText},
        {QStringLiteral("aftertouch"), pressureText},
        {QStringLiteral("channel_pressure"), pressureText},
        {QStringLiteral("clock"), realtimeText},
        {QStringLiteral("realtime"), realtimeText},
        {QStringLiteral("sysex"), sysexText},
        {QStringLiteral("song_position"), systemCommonText},
        {QStringLiteral("song_select"), systemCommonText},
        {QStringLiteral("system_common"), systemCommonText},
    };
    return colors;
}

const QHash<QString, QColor> &kindColors()
{
    static const QHash<QString, QColor> colors{
        {QStringLiteral("note_on"), noteOn},
        {QStringLiteral("note_off"), noteOff},
        {QStringLiteral("control_change"), controlChange},
        {QStringLiteral("program_change"), programChange},
        {QStringLiteral("pitch_bend"), pitchBend},
        {QStringLiteral("aftertouch"), pressure},
        {QStringLiteral("channel_pressure"), pressure},
        {QStringLiteral("clock"), realtime},
        {QStringLiteral("realtime"), realtime},
        {QStringLiteral("sysex"), sysex},
        {QStringLiteral("song_position"), systemCommon},
        {QStringLiteral("song_select"), systemCommon},
        {QStringLiteral("system_common"), systemCommon},
    };
    return colors;
}
} // namespace

QColor EventColors::of(const QString &kind)
{
    // Any kind missing from the table gets lightGreyViolet, the same colour that fallback()
    // returns.
    return kindColors().value(kind, lightGreyViolet);
}

QColor EventColors::text(const QString &kind, const Palette &palette)
{
    // fallbackText's dark shade is the same value as lightGreyViolet, so in the dark theme an
    // unknown kind's text matches its dot.
    const TextShades shades = kindTextColors().value(kind, fallbackText);
    return palette.isDark() ? shades.dark : shades.light;
}

QColor EventColors::channel(int channelFromOne)
{
    // Channels here count from 1. For example, channel 16 maps to index 15, the last entry, while
    // 0 and 17 both get greyFallback. A raw MIDI channel from 0 to 15 must be increased by one
    // before it is passed in.
    if (channelFromOne < 1 || channelFromOne > static_cast<int>(channelColors.size()))
        return greyFallback;
    return channelColors[static_cast<std::size_t>(channelFromOne - 1)];
}

QColor EventColors::fallback()
{
    return lightGreyViolet;
}

QColor EventColors::channelFallback()
{
    return greyFallback;
}
