#include "core/midi/midi_display.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numeric>

namespace {

struct Named {
    int key;
    QStringView name;
};

constexpr std::array<QStringView, 12> pitchClasses{u"C", u"C#", u"D", u"D#", u"E", u"F",
                                                   u"F#", u"G", u"G#", u"A", u"A#", u"B"};

constexpr std::array<Named, 10> systemMessages{{
    {0xF1, u"MTC Quarter Frame"},
    {0xF2, u"Song Position"},
    {0xF3, u"Song Select"},
    {0xF6, u"Tune Request"},
    {0xF8, u"Clock"},
    {0xFA, u"Start"},
    {0xFB, u"Continue"},
    {0xFC, u"Stop"},
    {0xFE, u"Active Sensing"},
    {0xFF, u"System Reset"},
}};

constexpr std::array<Named, 54> controllers{{
    {0, u"Bank Select"},
    {1, u"Modulation"},
    {2, u"Breath"},
    {4, u"Foot"},
    {5, u"Portamento Time"},
    {6, u"Data Entry"},
    {7, u"Volume"},
    {8, u"Balance"},
    {10, u"Pan"},
    {11, u"Expression"},
    {12, u"Effect Control 1"},
    {13, u"Effect Control 2"},
    {16, u"General Purpose 1"},
    {17, u"General Purpose 2"},
    {18, u"General Purpose 3"},
    {19, u"General Purpose 4"},
    {32, u"Bank Select LSB"},
    {33, u"Modulation LSB"},
    {38, u"Data Entry LSB"},
    {64, u"Sustain"},
    {65, u"Portamento"},
    {66, u"Sostenuto"},
    {67, u"Soft Pedal"},
    {68, u"Legato"},
    {69, u"Hold 2"},
    {70, u"Sound Variation"},
    {71, u"Resonance"},
    {72, u"Release Time"},
    {73, u"Attack Time"},
    {74, u"Cutoff"},
    {75, u"Decay Time"},
    {76, u"Vibrato Rate"},
    {77, u"Vibrato Depth"},
    {78, u"Vibrato Delay"},
    {84, u"Portamento Control"},
    {91, u"Reverb"},
    {92, u"Tremolo"},
    {93, u"Chorus"},
    {94, u"Detune"},
    {95, u"Phaser"},
    {96, u"Data Increment"},
    {97, u"Data Decrement"},
    {98, u"NRPN LSB"},
    {99, u"NRPN MSB"},
    {100, u"RPN LSB"},
    {101, u"RPN MSB"},
    {120, u"All Sound Off"},
    {121, u"Reset All Controllers"},
    {122, u"Local Control"},
    {123, u"All Notes Off"},
    {124, u"Omni Off"},
    {125, u"Omni On"},
    {126, u"Mono On"},
    {127, u"Poly On"},
}};

constexpr std::array<Named, 19> oneByteManufacturers{{
    {0x01, u"Sequential"},
    {0x04, u"Moog"},
    {0x06, u"Lexicon"},
    {0x07, u"Kurzweil"},
    {0x0F, u"Ensoniq"},
    {0x10, u"Oberheim"},
    {0x18, u"E-mu"},
    {0x1A, u"ART"},
    {0x33, u"Clavia (Nord)"},
    {0x3E, u"Waldorf"},
    {0x40, u"Kawai"},
    {0x41, u"Roland"},
    {0x42, u"Korg"},
    {0x43, u"Yamaha"},
    {0x44, u"Casio"},
    {0x47, u"Akai"},
    {0x7D, u"Non-commercial"},
    {0x7E, u"Universal Non-Realtime"},
    {0x7F, u"Universal Realtime"},
}};

// Keyed by the second and third ID byte (second byte high); the first is 0x00.
constexpr std::array<Named, 10> threeByteManufacturers{{
    {0x000E, u"Alesis"},
    {0x0066, u"Mackie"},
    {0x2029, u"Novation"},
    {0x2032, u"Behringer"},
    {0x2033, u"Access"},
    {0x203C, u"Elektron"},
    {0x206B, u"Arturia"},
    {0x2109, u"Native Instruments"},
    {0x2110, u"ROLI"},
    {0x2132, u"Expressive E"},
}};

template <std::size_t N>
constexpr bool sortedByKey(const std::array<Named, N> &table)
{
    for (std::size_t i = 1; i < N; ++i)
        if (table[i - 1].key >= table[i].key)
            return false;
    return true;
}
static_assert(sortedByKey(systemMessages) && sortedByKey(controllers) && sortedByKey(oneByteManufacturers) &&
              sortedByKey(threeByteManufacturers));

template <std::size_t N>
std::optional<QStringView> lookUp(const std::array<Named, N> &table, int key)
{
    const auto it = std::lower_bound(table.begin(), table.end(), key,
                                     [](const Named &entry, int wanted) { return entry.key < wanted; });
    if (it == table.end() || it->key != key)
        return std::nullopt;
    return it->name;
}

// Names live in static storage, so the returned text shares it instead of copying.
QString staticText(QStringView name)
{
    return QString::fromRawData(name.data(), name.size());
}

// Collects one text on the stack; only the final QString allocates.
class TextBuilder
{
public:
    TextBuilder &add(QStringView text)
    {
        _chars.append(text.data(), text.size());
        return *this;
    }
    TextBuilder &add(std::int64_t number)
    {
        char digits[24];
        const char *end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        for (const char *digit = digits; digit != end; ++digit)
            _chars.append(QChar(QLatin1Char(*digit)));
        return *this;
    }
    TextBuilder &addNoteName(int note, bool middleC3)
    {
        const int clamped = std::clamp(note, 0, 127);
        return add(pitchClasses[static_cast<std::size_t>(clamped % 12)]).add(clamped / 12 - (middleC3 ? 2 : 1));
    }
    QString text() const { return QString(_chars.constData(), _chars.size()); }

private:
    QVarLengthArray<QChar, 96> _chars;
};

std::optional<int> dataByte(std::span<const std::uint8_t> raw, std::size_t index)
{
    if (raw.size() <= index)
        return std::nullopt;
    return raw[index] & 0x7F;
}

QString describeNote(std::span<const std::uint8_t> raw, bool middleC3, std::optional<int> note,
                     std::optional<int> velocity)
{
    const std::optional<int> n = note ? note : dataByte(raw, 1);
    if (!n)
        return staticText(missingValue);
    const std::optional<int> v = velocity ? velocity : dataByte(raw, 2);
    TextBuilder text;
    text.addNoteName(*n, middleC3).add(u" (").add(*n).add(u")");
    if (v)
        text.add(u" \u00b7 vel ").add(*v);
    return text.text();
}

QString describeSystemMessage(std::span<const std::uint8_t> raw)
{
    const auto d1 = dataByte(raw, 1);
    const auto d2 = dataByte(raw, 2);
    if (raw.empty())
        return {};
    if (raw[0] == 0xF2 && d1 && d2) {
        const int position = *d1 + 128 * *d2;
        return TextBuilder().add(u"beat ").add(position / 4 + 1).add(u".").add(position % 4 + 1).text();
    }
    if (raw[0] == 0xF3 && d1)
        return TextBuilder().add(u"song ").add(*d1 + 1).text();
    return {};
}

} // namespace

QString eventLabel(QStringView kind, std::span<const std::uint8_t> raw)
{
    static constexpr std::array<std::pair<QStringView, QStringView>, 8> labels{{
        {u"note_on", u"Note On"},
        {u"note_off", u"Note Off"},
        {u"control_change", u"Control Change"},
        {u"program_change", u"Program Change"},
        {u"pitch_bend", u"Pitch Bend"},
        {u"poly_aftertouch", u"Poly Aftertouch"},
        {u"channel_pressure", u"Channel Pressure"},
        {u"sysex", u"SysEx"},
    }};
    for (const auto &[name, label] : labels)
        if (kind == name)
            return staticText(label);
    if (!raw.empty())
        if (const auto name = lookUp(systemMessages, raw[0]))
            return staticText(*name);
    // Counts by kind come without bytes: the kind's own message names it, so
    // a histogram and a table row read alike.
    static constexpr std::array<std::pair<QStringView, std::uint8_t>, 10> systemKinds{{
        {u"mtc_quarter_frame", 0xF1},
        {u"song_position", 0xF2},
        {u"song_select", 0xF3},
        {u"tune_request", 0xF6},
        {u"clock", 0xF8},
        {u"start", 0xFA},
        {u"continue", 0xFB},
        {u"stop", 0xFC},
        {u"active_sensing", 0xFE},
        {u"reset", 0xFF},
    }};
    if (raw.empty())
        for (const auto &[name, status] : systemKinds)
            if (kind == name)
                return staticText(*lookUp(systemMessages, status));

    QString label;
    label.reserve(kind.size());
    bool startOfPart = true;
    for (const QChar c : kind) {
        if (c == u'_') {
            label.append(u' ');
            startOfPart = true;
        } else {
            label.append(startOfPart ? c.toUpper() : c);
            startOfPart = false;
        }
    }
    return label;
}

QString describeEvent(QStringView kind, std::span<const std::uint8_t> raw, bool middleC3, std::optional<int> note,
                      bool programFromOne, std::optional<int> velocity)
{
    if (kind == u"note_on" || kind == u"note_off")
        return describeNote(raw, middleC3, note, velocity);

    const auto d1 = dataByte(raw, 1);
    const auto d2 = dataByte(raw, 2);
    if (kind == u"sysex") {
        const auto maker = sysexManufacturer(raw);
        return TextBuilder()
            .add(maker ? QStringView(*maker) : QStringView(u"SysEx"))
            .add(textSeparator)
            .add(static_cast<std::int64_t>(raw.size()))
            .add(u" bytes")
            .text();
    }
    const bool channelKind = kind == u"poly_aftertouch" || kind == u"channel_pressure" ||
                             kind == u"control_change" || kind == u"program_change" || kind == u"pitch_bend";
    if (!channelKind)
        return describeSystemMessage(raw);
    if (!d1 || (kind == u"pitch_bend" && !d2))
        return staticText(missingValue);

    TextBuilder text;
    if (kind == u"poly_aftertouch") {
        text.addNoteName(*d1, middleC3).add(u" (").add(*d1).add(u")").add(textSeparator).add(d2.value_or(0));
    } else if (kind == u"channel_pressure") {
        text.add(*d1);
    } else if (kind == u"control_change") {
        text.add(u"CC ").add(*d1).add(u" ");
        if (const auto name = lookUp(controllers, *d1))
            text.add(*name).add(u" ");
        text.add(u"= ").add(d2.value_or(0));
    } else if (kind == u"program_change") {
        text.add(programFromOne ? *d1 + 1 : *d1);
    } else {
        const int offset = *d1 + 128 * *d2 - 8192;
        if (offset == 0)
            return QStringLiteral("0 (center)");
        if (offset > 0)
            text.add(u"+");
        text.add(offset);
    }
    return text.text();
}

QString noteName(int note, bool middleC3)
{
    return TextBuilder().addNoteName(note, middleC3).text();
}

QString ccName(int controller)
{
    if (const auto name = lookUp(controllers, controller))
        return staticText(*name);
    return TextBuilder().add(u"CC ").add(controller).text();
}

std::optional<QString> sysexManufacturer(std::span<const std::uint8_t> raw)
{
    if (raw.size() < 2 || raw[0] != 0xF0)
        return std::nullopt;
    std::optional<QStringView> name;
    if (raw[1] != 0)
        name = lookUp(oneByteManufacturers, raw[1]);
    else if (raw.size() >= 4)
        name = lookUp(threeByteManufacturers, raw[2] * 256 + raw[3]);
    if (!name)
        return std::nullopt;
    return staticText(*name);
}

std::optional<ClockSteadiness> clockSteadiness(std::span<const double> intervalsMs)
{
    // Samples outside these bounds are glitches or a stopped clock, not tempo.
    QVarLengthArray<double, 64> kept;
    for (const double interval : intervalsMs)
        if (interval > 0.5 && interval < 200)
            kept.append(interval);
    if (kept.size() < 6)
        return std::nullopt;
    const double mean = std::accumulate(kept.begin(), kept.end(), 0.0) / double(kept.size());
    double squares = 0;
    for (const double interval : kept)
        squares += (interval - mean) * (interval - mean);
    const auto [shortest, longest] = std::minmax_element(kept.begin(), kept.end());
    return ClockSteadiness{60000.0 / (mean * 24), std::sqrt(squares / double(kept.size())), *shortest, *longest};
}

QString hexText(std::span<const std::uint8_t> raw)
{
    if (raw.empty())
        return staticText(missingValue);
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString text(static_cast<qsizetype>(raw.size() * 3 - 1), Qt::Uninitialized);
    QChar *out = text.data();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i > 0)
            *out++ = u' ';
        *out++ = digits[raw[i] >> 4];
        *out++ = digits[raw[i] & 0x0F];
    }
    return text;
}
