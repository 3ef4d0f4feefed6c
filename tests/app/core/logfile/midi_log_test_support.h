/*
 * Turns a MidiLog into a header line for the app version and save time followed by one line per
 * event, so EXPECT_EQ on two vectors compares logs field by field.
 */
#pragma once
// Logs as one comparable text per event, so a failed comparison shows every
// field (deltaMs in hexadecimal floating point, exact to the bit).
#include "core/logfile/midi_log.h"

#include <cstdio>
#include <string>
#include <vector>

inline std::string eventSummary(const LoggedEvent &logged)
{
    const RecordedEvent &e = logged.event;
    // An absent value prints as "none", so it never compares equal to 0.
    const auto optional = [](const std::optional<int> &value) {
        return value ? std::to_string(*value) : std::string("none");
    };
    // %a prints the double exactly; 40 bytes fits the longest form, sign and exponent included.
    char delta[40];
    std::snprintf(delta, sizeof delta, "%a", e.deltaMs);
    std::string raw;
    for (const std::uint8_t byte : e.raw)
        raw += std::to_string(byte) + ' ';
    return "seq=" + std::to_string(e.seq) + " time=" + (logged.time ? logged.time->toIsoString() : "none") +
           " kind=" + e.kind.toStdString() + " ch=" + optional(e.channel) + " note=" + optional(e.note) +
           " vel=" + optional(e.velocity) + " delta=" + delta + " raw=[" + raw + "] src=" + e.source.toStdString() +
           " dst=" + e.destination.toStdString();
}

inline std::vector<std::string> logSummary(const MidiLog &log)
{
    std::vector<std::string> lines{"app=" + log.appVersion.toStdString() + " saved=" + log.savedAt.toIsoString()};
    for (const LoggedEvent &event : log.events)
        lines.push_back(eventSummary(event));
    return lines;
}
