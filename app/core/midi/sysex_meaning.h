#pragma once
// What a System Exclusive message is: the universal messages by their sub-IDs
// (identity request and reply, General MIDI on and off, master volume, MTC full
// frame, sample dump, MIDI Machine Control…) and, for a maker's own message,
// the maker's registered name when the short description does not name it.
#include "core/midi/message_meaning.h"
#include "core/midi/stream_reading.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// Empty when there is nothing to add to the description.
QString sysexMeaning(std::span<const std::uint8_t> raw, const MeaningWords &words);

// The time an MTC full-frame message (F0 7F dev 01 01 hh mm ss ff F7) sets.
std::optional<Timecode> fullFrameTimecode(std::span<const std::uint8_t> raw);
