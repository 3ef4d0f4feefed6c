#pragma once
// The system MIDI layer through RtMidi: the ALSA sequencer on Linux, CoreMIDI on macOS.
// JACK has a backend of its own.
#include "midi_backend.h"

#include <memory>
#include <string>

namespace tonoscope::engine {

// api is "alsa" or "coremidi". Throws EngineError when the system MIDI layer is missing.
std::unique_ptr<MidiBackend> makeRtMidiBackend(const std::string &api);

// A backend of that api anew, once the system answers again; nullptr while it does not.
std::unique_ptr<MidiBackend> reattachRtMidiBackend(const std::string &api);

} // namespace tonoscope::engine
