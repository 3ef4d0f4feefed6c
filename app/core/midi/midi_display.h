#pragma once
// The one place where MIDI messages become the texts a user reads and searches:
// type labels, one-line descriptions, note, controller and manufacturer names,
// the hex form of the bytes and the clock tempo.
//
// Every function is pure and never fails: a message that lacks the bytes a
// text needs gives a placeholder instead. The monitor formats thousands of
// rows with these, so fixed names come from static data without allocating
// and a built text costs one allocation.
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

// " · " and "—": the separator between joined values and the mark of a missing one.
inline constexpr QStringView textSeparator = u" \u00b7 ";
inline constexpr QStringView missingValue = u"\u2014";

// "Note On", "Clock", "System Common": by kind, else by the first byte of a
// system message, else the kind split at "_" with each part capitalised.
QString eventLabel(QStringView kind, std::span<const std::uint8_t> raw);

// "C4 (60) · vel 100", "CC 7 Volume = 100", "Roland · 11 bytes", "beat 2.2", or
// "" for messages without values. Data bytes from `raw` count with their low
// 7 bits; `note` and `velocity` from the engine are used as they are.
QString describeEvent(QStringView kind, std::span<const std::uint8_t> raw, bool middleC3,
                      std::optional<int> note = std::nullopt, bool programFromOne = true,
                      std::optional<int> velocity = std::nullopt);

// "C4" for 60 (or "C3" with middleC3); the note is clamped to 0..127 first.
QString noteName(int note, bool middleC3 = false);

// "Volume" for 7; "CC 3" for a controller without a name.
QString ccName(int controller);

// The maker named by a System Exclusive message's ID, when it is a known one.
std::optional<QString> sysexManufacturer(std::span<const std::uint8_t> raw);

// How steady a MIDI clock runs, from the milliseconds between its messages.
struct ClockSteadiness {
    double bpm = 0;      // from the mean interval: the span the intervals cover over their count
    double jitterMs = 0; // the intervals' standard deviation
    double shortestMs = 0;
    double longestMs = 0;
};
// From the plausible intervals (a stopped clock's pause and glitches left out), with at
// least six of them. The mean, not the median: intervals that arrive rounded to a
// period (16.0 and 21.3 ms for a 20.8 ms clock) keep its true rate in their sum.
std::optional<ClockSteadiness> clockSteadiness(std::span<const double> intervalsMs);

// "90 3c 64"; "—" when there are no bytes.
QString hexText(std::span<const std::uint8_t> raw);
