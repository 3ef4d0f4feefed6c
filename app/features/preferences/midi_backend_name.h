#pragma once
// The MIDI system the engine runs on, as the About tab's tagline names it.
#include <QString>

// "ALSA", "JACK" or "CoreMIDI"; empty when the engine has only its own
// in-process ports. Follows the engine's own choice (TONOSCOPE_MIDI_BACKEND,
// else the ALSA sequencer, else a running JACK server); decided once per
// process, as the engine decides once when it is loaded.
QString midiBackendName();
