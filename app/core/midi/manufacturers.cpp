#include "core/midi/manufacturers.h"

#include "core/midi/manufacturer_table.h"
#include "core/midi/midi_display.h"

#include <algorithm>
#include <array>

namespace {

using Entry = ManufacturerEntry;

constexpr Entry oneByteEntries[] = {
#define ONE_BYTE_ID(id, name) {id, u"" name},
#define THREE_BYTE_ID(hi, lo, name)
#include "core/midi/manufacturer_ids.inc"
#undef ONE_BYTE_ID
#undef THREE_BYTE_ID
};

constexpr Entry threeByteEntries[] = {
#define ONE_BYTE_ID(id, name)
#define THREE_BYTE_ID(hi, lo, name) {threeByteIdKey(hi, lo), u"" name},
#include "core/midi/manufacturer_ids.inc"
#undef ONE_BYTE_ID
#undef THREE_BYTE_ID
};

static_assert(manufacturerEntriesSearchable(oneByteEntries, oneByteIdHighestKey),
              "manufacturer_ids.inc: one-byte IDs in ascending order, 01..7F, each with a name");
static_assert(manufacturerEntriesSearchable(threeByteEntries, threeByteIdHighestKey),
              "manufacturer_ids.inc: three-byte IDs in ascending order, data bytes only, each with a name");

template <std::size_t N>
std::optional<QString> find(const Entry (&entries)[N], int key)
{
    const auto end = std::end(entries);
    const auto it = std::lower_bound(std::begin(entries), end, key,
                                     [](const Entry &entry, int wanted) { return entry.key < wanted; });
    if (it == end || it->key != key)
        return std::nullopt;
    return QString::fromRawData(it->name.data(), it->name.size());
}

} // namespace

std::optional<QString> manufacturerName(std::span<const std::uint8_t> id)
{
    if (id.empty() || id[0] > 0x7F)
        return std::nullopt;
    if (id[0] != 0)
        return find(oneByteEntries, id[0]);
    if (id.size() < 3 || id[1] > 0x7F || id[2] > 0x7F)
        return std::nullopt;
    return find(threeByteEntries, threeByteIdKey(id[1], id[2]));
}

QString manufacturerIdText(std::span<const std::uint8_t> id)
{
    const std::size_t length = manufacturerIdLength(id);
    if (id.size() < length)
        return {};
    return QStringLiteral("ID ") + hexText(id.first(length));
}

QString manufacturerLabel(std::span<const std::uint8_t> id)
{
    if (std::optional<QString> name = manufacturerName(id))
        return *std::move(name);
    return manufacturerIdText(id);
}
