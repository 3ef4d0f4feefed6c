#pragma once
// MIDI through JACK, and through PipeWire's JACK library alike: one client whose ports
// are everything the engine opens, with routes forwarded inside the process cycle.
#include "midi_backend.h"

#include <memory>

namespace tonoscope::engine {

// Throws EngineError when no JACK server answers. Asks no other way whether one runs: a
// second client of this process, opened and closed just before, can leave the engine's
// client asleep for good (libjack shares one table of wake-ups between a process's
// clients, and the departing one may clear the slot the newcomer was given).
std::unique_ptr<MidiBackend> makeJackBackend();
// A backend anew once a JACK server answers again; nullptr while none does.
std::unique_ptr<MidiBackend> reattachJackBackend();

} // namespace tonoscope::engine
