#pragma once
// Which MIDI backend the engine runs on, and how it finds its system again after losing it.
#include "midi_backend.h"

namespace tonoscope::engine {

// Chooses by TONOSCOPE_MIDI_BACKEND or by what the machine offers. Throws EngineError.
std::unique_ptr<MidiBackend> makeBackend();
// What TONOSCOPE_MIDI_BACKEND asks for; empty when unset.
std::string requestedBackend();
// Makes a backend of that kind anew once its system answers again; empty for a backend
// whose system cannot go away (builtin).
BackendFactory reattachFactory(const std::string &name);

} // namespace tonoscope::engine
