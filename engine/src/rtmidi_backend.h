#pragma once
// The system MIDI layer through RtMidi: ALSA sequencer or JACK on Linux, CoreMIDI on macOS.
#include "midi_backend.h"

#include <memory>
#include <string>

namespace tonoscope::engine {

// api is "alsa", "jack" or "coremidi". Throws EngineError when the system MIDI layer is missing.
std::unique_ptr<MidiBackend> makeRtMidiBackend(const std::string &api);

// A backend of that api anew, once the system answers again; nullptr while it does not.
std::unique_ptr<MidiBackend> reattachRtMidiBackend(const std::string &api);

// Whether a JACK server runs that a client could join, without starting one.
bool jackServerAnswers();

} // namespace tonoscope::engine
