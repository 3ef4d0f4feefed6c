#pragma once
// The shape of the compiled-in manufacturer list (manufacturer_ids.inc) and the
// check that keeps it usable. Lookups are binary searches, so each kind of entry
// must be in strictly ascending order; a key outside the 7-bit data bytes, or 0
// (the escape to three-byte IDs, and 00 00 00, which the MIDI standard
// forbids), is an ID no message can carry and so a transcription slip.
#include <QStringView>

#include <span>

struct ManufacturerEntry {
    int key; // one-byte IDs: the byte; three-byte IDs: second byte * 128 + third
    QStringView name;
};

constexpr int oneByteIdHighestKey = 0x7F;
constexpr int threeByteIdHighestKey = 0x3FFF;

// The key of F0 00 second third; -1 (which the check refuses) when either is not
// a data byte, so that a slip such as 20 80 cannot pass for 21 00.
constexpr int threeByteIdKey(int second, int third)
{
    return second >= 0 && second <= 0x7F && third >= 0 && third <= 0x7F ? second * 128 + third : -1;
}

constexpr bool manufacturerEntriesSearchable(std::span<const ManufacturerEntry> entries, int highestKey)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ManufacturerEntry &entry = entries[i];
        if (entry.key < 1 || entry.key > highestKey || entry.name.isEmpty())
            return false;
        if (i > 0 && entries[i - 1].key >= entry.key)
            return false;
    }
    return true;
}
