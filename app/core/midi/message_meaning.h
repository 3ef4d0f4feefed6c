#pragma once
// What a message meant, as text beside its one-line description: the reading
// of the stream decoder ("NRPN 0x0102 (1:2) = 8,192 (14-bit)", "CC 1/33
// Modulation = 9,216 (14-bit)", "MTC 01:02:03:04 @ 25 fps"), the bar and beat
// of a Song Position, and what a System Exclusive message is. Empty when a
// message means nothing beyond its description.
//
// Abbreviations and standard names stay English everywhere; the few words come
// from MeaningWords, so the monitor speaks the user's language while files and
// the command line keep one fixed text for scripts. Pure, never throws.
#include "core/midi/stream_reading.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

struct MeaningWords {
    // "bar 3, beat 2"
    std::function<QString(qint64 bar, qint64 beat)> barBeat;
    // "family 0x0123 · model 0x0004 · version 1.0.2.0"; the values arrive formatted.
    std::function<QString(const QString &family, const QString &model, const QString &version)> identity;
    // After "RPN/NRPN": a data entry with no parameter selected.
    QString notSelected;
    // Between the thousands of a value: "8,192".
    QChar groupSeparator;

    // The fixed English words of files and the command line.
    static const MeaningWords &english();
};

// Whether a message may have a meaning at all: a cheap test before the words are gathered.
inline bool mayHaveMeaning(std::span<const std::uint8_t> raw, const StreamReading &reading)
{
    return reading.kind != StreamReading::Kind::none || (!raw.empty() && (raw[0] == 0xF0 || raw[0] == 0xF2));
}

// The meaning of one message given the stream decoder's reading of it.
QString messageMeaning(std::span<const std::uint8_t> raw, const StreamReading &reading, const MeaningWords &words);

// "01:02:03:04 @ 25 fps"; drop-frame time puts ";" before the frames.
QString timecodeText(const Timecode &time);

// A value with its thousands grouped: "16,383".
QString groupedNumber(std::int64_t value, QChar separator);
