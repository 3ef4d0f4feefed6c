#pragma once
// A log's messages as a Standard MIDI File: format 0, one track, the
// channel messages and System Exclusive messages at their times.
#include "log_timeline.h"

#include <string>
#include <vector>

struct StandardMidiFile {
    std::string bytes;
    long long written = 0;
    // Realtime and system common messages have no place in a MIDI file.
    long long leftOutSystem = 0;
    // Bytes that are no whole message (a hand-edited or damaged log).
    long long leftOutBroken = 0;
};

// Ticks per quarter note from 1 to 32767, and a tempo whose microseconds per
// quarter note fit the file's 24 bits (about 3.6 to 60,000,000 BPM).
inline constexpr int maxTicksPerQuarter = 0x7FFF;
inline constexpr double minTempoBpm = 60e6 / 0xFFFFFF;
inline constexpr double maxTempoBpm = 60e6;

// The tempo is written at the start; every event's time becomes the nearest
// tick at that tempo, so a reader that converts ticks back gets the log's
// times to within half a tick.
StandardMidiFile standardMidiFile(const std::vector<TimedEvent> &timeline, int ticksPerQuarter, double tempoBpm);
