#pragma once
// Notes now sounding: those arriving on recorded inputs and those the engine sent.
// Written by the recorder and the control thread, read by the control thread.
#include <tonoscope/wire/records.h>

#include <bitset>
#include <mutex>
#include <span>

namespace tonoscope::engine {

class ActiveNotes {
public:
    // Note On with velocity 0 ends a note, as MIDI running practice has it.
    void observe(std::span<const std::uint8_t> bytes)
    {
        if (bytes.size() != 3)
            return;
        const std::uint8_t kind = bytes[0] & 0xF0;
        if (kind != 0x80 && kind != 0x90)
            return;
        const std::size_t index = (bytes[0] & 0x0F) * 128u + (bytes[1] & 0x7F);
        std::lock_guard lock(_mutex);
        _sounding.set(index, kind == 0x90 && bytes[2] > 0);
    }

    std::vector<wire::NoteDto> list() const
    {
        std::lock_guard lock(_mutex);
        std::vector<wire::NoteDto> notes;
        for (std::size_t i = 0; i < _sounding.size(); ++i)
            if (_sounding.test(i))
                notes.push_back({static_cast<std::uint8_t>(i / 128), static_cast<std::uint8_t>(i % 128)});
        return notes;
    }

    std::uint32_t count() const
    {
        std::lock_guard lock(_mutex);
        return static_cast<std::uint32_t>(_sounding.count());
    }

    // Ends the given notes, as after Note Off messages that were really sent.
    void forget(std::span<const wire::NoteDto> notes)
    {
        std::lock_guard lock(_mutex);
        for (const wire::NoteDto &note : notes)
            _sounding.reset((note.channel & 0x0F) * 128u + (note.note & 0x7F));
    }

private:
    mutable std::mutex _mutex;
    std::bitset<16 * 128> _sounding;
};

} // namespace tonoscope::engine
