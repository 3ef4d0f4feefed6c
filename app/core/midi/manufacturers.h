#pragma once
// Who made a System Exclusive message: the full list of registered manufacturer
// IDs (compiled in from manufacturer_ids.inc), for the meaning of a message.
// The short table of the one-line description (sysexManufacturer) stays as it
// is, so texts users and scripts already read do not change.
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// The name registered for the ID that starts `id` (one byte, or three bytes
// when the first is 0); nothing for an unknown, reserved or cut-off ID.
std::optional<QString> manufacturerName(std::span<const std::uint8_t> id);

// How many bytes the ID at the start of `id` takes: 3 when it starts with 0, else 1.
inline std::size_t manufacturerIdLength(std::span<const std::uint8_t> id)
{
    return !id.empty() && id[0] == 0 ? 3 : 1;
}

// "ID 41", "ID 00 20 29": how an ID without a registered name is shown;
// empty when the bytes are cut off.
QString manufacturerIdText(std::span<const std::uint8_t> id);

// The name of the ID if it is registered, else its "ID …" text.
QString manufacturerLabel(std::span<const std::uint8_t> id);
