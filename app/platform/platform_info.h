#pragma once
// Small facts about the platform for the screens and the support report.
#include <QString>

// "Ctrl+S" here, "⌘S" on macOS: the platform's own label for Ctrl/Command + key.
QString shortcutLabel(const QString &key);
// "Save (Ctrl+S)".
QString withShortcut(const QString &label, const QString &key);

// "linux 6.1.0-18-amd64 (Qt 6.4.2, studio-pc)"; "unknown platform" when a part cannot be read.
QString platformDescription();

// Whether a MIDI system is reachable; the Devices panel shows a hint otherwise.
enum class LinuxMidiAccess {
    ok,           // the ALSA sequencer opens, or a JACK server answers
    noPermission, // /dev/snd/seq exists but this user may not open it (not in the "audio" group)
    noMidiSystem, // neither the ALSA sequencer nor a JACK server: only the built-in ports work
    jackServerAway, // the engine runs on JACK and its server is not there (stopped, not started yet)
};
LinuxMidiAccess checkLinuxMidiAccess();

// The MIDI system the engine runs on, as the About tab's tagline names it:
// "ALSA", "JACK" or "CoreMIDI"; empty when the engine has only its own
// in-process ports. Follows the engine's own choice (TONOSCOPE_MIDI_BACKEND,
// else the ALSA sequencer, else a running JACK server); decided once per
// process, as the engine decides once when it is loaded.
QString midiBackendName();
