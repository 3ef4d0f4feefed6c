#pragma once
// A log's events in the order they arrived, each at its time after the first:
// what replaying a log and turning it into a MIDI file start from.
#include "core/logfile/midi_log.h"

#include <cstdint>
#include <span>
#include <vector>

struct TimedEvent {
    const LoggedEvent *logged;
    double offsetMs; // after the first event, never decreasing
};

// Oldest first (the reverse of the file's order). The gap between two events
// comes from their arrival times when both have one on the same clock, else
// from the later event's deltaMs; a gap that would run backwards counts as 0.
// The events point into `log`, which must outlive the result.
std::vector<TimedEvent> logTimeline(const MidiLog &log);

// A message that can stand on its own on a MIDI port or in a MIDI file: a
// status byte, exactly the data bytes that status takes (all below 0x80), or
// a System Exclusive message from F0 to F7.
bool isWholeMessage(std::span<const std::uint8_t> bytes);
