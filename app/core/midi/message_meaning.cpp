#include "core/midi/message_meaning.h"

#include "core/midi/midi_display.h"
#include "core/midi/sysex_meaning.h"

#include <array>
#include <cstdlib>

namespace {

constexpr int rpnNull = 0x3FFF;

// The registered parameters a user meets; numbers as MSB * 128 + LSB.
enum Rpn : int {
    pitchBendSensitivity = 0,
    fineTuning = 1,
    coarseTuning = 2,
    tuningProgramSelect = 3,
    tuningBankSelect = 4,
    modulationDepthRange = 5,
};

constexpr std::array<QStringView, 6> rpnNames{
    u"Pitch Bend Sensitivity", u"Fine Tuning",        u"Coarse Tuning",
    u"Tuning Program Select",  u"Tuning Bank Select", u"Modulation Depth Range",
};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString signedNumber(int value)
{
    return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

// The parameter's own unit where it has one, else the plain value and its width.
QString parameterValue(const StreamReading &reading, QChar separator)
{
    const bool fine = reading.width == StreamReading::Width::fine;
    const int msb = fine ? reading.value / 128 : reading.value;
    const int lsb = fine ? reading.value % 128 : 0;
    if (reading.registered) {
        switch (reading.number) {
        case pitchBendSensitivity:
        case modulationDepthRange: {
            // Pitch-bend range counts its LSB in cents; modulation depth in 128ths of a semitone.
            QString text = QString::number(msb) + QStringLiteral(" st");
            if (fine) {
                const int cents = reading.number == pitchBendSensitivity ? lsb : (lsb * 100 + 64) / 128;
                text += u' ' + QString::number(cents) + QStringLiteral(" ct");
            }
            return text;
        }
        case fineTuning: {
            const int value = fine ? reading.value : msb * 128;
            const double cents = (value - 8192) * 100.0 / 8192.0;
            return (cents > 0 ? QStringLiteral("+") : QString()) + QString::number(cents, 'f', 1) +
                   QStringLiteral(" ct");
        }
        case coarseTuning: return signedNumber(msb - 64) + QStringLiteral(" st");
        case tuningProgramSelect:
        case tuningBankSelect: return QString::number(msb);
        default: break;
        }
    }
    return groupedNumber(reading.value, separator) + (fine ? QStringLiteral(" (14-bit)") : QStringLiteral(" (7-bit)"));
}

QString parameterMeaning(const StreamReading &reading, const MeaningWords &words)
{
    QString text = reading.registered ? QStringLiteral("RPN") : QStringLiteral("NRPN");
    if (reading.registered && reading.number < rpnNames.size()) {
        text += u' ' + rpnNames[reading.number].toString();
    } else {
        const int msb = reading.number / 128;
        const int lsb = reading.number % 128;
        text += QStringLiteral(" 0x%1 (%2:%3)")
                    .arg(msb * 256 + lsb, 4, 16, QLatin1Char('0'))
                    .arg(msb)
                    .arg(lsb);
    }
    if (reading.step != 0)
        text += reading.step > 0 ? QStringLiteral(" +1") : QStringLiteral(" -1");
    if (reading.width != StreamReading::Width::none)
        text += QStringLiteral(" = ") + parameterValue(reading, words.groupSeparator);
    return text;
}

QString controllerMeaning(const StreamReading &reading, QChar separator)
{
    QString text = QStringLiteral("CC %1/%2").arg(reading.number).arg(reading.number + 32);
    const QString name = ccName(reading.number);
    if (!name.startsWith(QLatin1String("CC ")))
        text += u' ' + name;
    return text + QStringLiteral(" = ") + groupedNumber(reading.value, separator) + QStringLiteral(" (14-bit)");
}

} // namespace

const MeaningWords &MeaningWords::english()
{
    static const MeaningWords words{
        [](qint64 bar, qint64 beat) { return QStringLiteral("bar %1, beat %2").arg(bar).arg(beat); },
        [](const QString &family, const QString &model, const QString &version) {
            return QStringLiteral("family %1 \u00b7 model %2 \u00b7 version %3").arg(family, model, version);
        },
        QStringLiteral("not selected"),
        QLatin1Char(','),
    };
    return words;
}

QString groupedNumber(std::int64_t value, QChar separator)
{
    QString digits = QString::number(std::llabs(value));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return value < 0 ? u'-' + digits : digits;
}

QString timecodeText(const Timecode &time)
{
    static constexpr std::array<QStringView, 4> rates{u"24 fps", u"25 fps", u"29.97 fps DF", u"30 fps"};
    const bool drop = time.rate == Timecode::Rate::fps2997Drop;
    return twoDigits(time.hours) + u':' + twoDigits(time.minutes) + u':' + twoDigits(time.seconds) +
           (drop ? u';' : u':') + twoDigits(time.frames) + QStringLiteral(" @ ") +
           rates[std::size_t(time.rate)].toString();
}

QString messageMeaning(std::span<const std::uint8_t> raw, const StreamReading &reading, const MeaningWords &words)
{
    using Kind = StreamReading::Kind;
    switch (reading.kind) {
    case Kind::parameter: return parameterMeaning(reading, words);
    case Kind::parameterNull: return QStringLiteral("RPN Null");
    case Kind::parameterNotSelected: return QStringLiteral("RPN/NRPN ") + words.notSelected;
    case Kind::controller14: return controllerMeaning(reading, words.groupSeparator);
    case Kind::timecode: return QStringLiteral("MTC ") + timecodeText(reading.time);
    case Kind::none: break;
    }
    if (raw.empty())
        return {};
    if (raw[0] == 0xF2 && raw.size() >= 3) {
        // Sixteenth notes since the start; bars of four beats.
        const int position = (raw[1] & 0x7F) + 128 * (raw[2] & 0x7F);
        return words.barBeat(position / 16 + 1, position / 4 % 4 + 1);
    }
    if (raw[0] == 0xF0)
        return sysexMeaning(raw, words);
    return {};
}
