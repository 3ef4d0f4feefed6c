/*
 * Chooses the MIDI backend by the TONOSCOPE_MIDI_BACKEND variable or, when it is unset, by
 * platform: CoreMIDI on Apple, otherwise ALSA if its sequencer device opens, then JACK, then
 * builtin. It also hands out factories that make a backend of a given kind anew after its system
 * went away. In builds without JACK, the JACK makers still exist: one throws and the other returns
 * null.
 */
#include "backend_factory.h"

#include "backends/builtin/builtin_backend.h"
#include "backends/rtmidi/rtmidi_backend.h"
#include "engine_error.h"
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
#include "backends/jack/jack_backend.h"
#endif

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tonoscope::engine {

namespace {

bool alsaSequencerOpens()
{
    // Opening read-write checks that the device both exists and is usable by this process; the
    // descriptor is closed at once.
    const int fd = ::open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

#if !defined(TONOSCOPE_ENGINE_HAVE_JACK)
std::unique_ptr<MidiBackend> makeJackBackend()
{
    // An explicit "jack" request surfaces this error, while the automatic choice catches it and
    // falls back to builtin.
    throw EngineError("this build has no JACK support");
}
std::unique_ptr<MidiBackend> reattachJackBackend()
{
    return nullptr;
}
#endif

} // namespace

std::string requestedBackend()
{
    const char *env = std::getenv("TONOSCOPE_MIDI_BACKEND");
    // A variable set to an empty string counts as unset, so the automatic choice applies.
    return env ? env : "";
}

std::unique_ptr<MidiBackend> makeBackend()
{
    const std::string chosen = requestedBackend();
    if (chosen == "builtin")
        return std::make_unique<BuiltinBackend>();
    if (chosen == "jack")
        return makeJackBackend();
    if (chosen == "alsa" || chosen == "coremidi")
        return makeRtMidiBackend(chosen);
    // The comparisons are exact, so a value such as "ALSA" throws here instead of falling back.
    if (!chosen.empty())
        throw EngineError("TONOSCOPE_MIDI_BACKEND='" + chosen + "' is not one of alsa, jack, coremidi, builtin");
#if defined(__APPLE__)
    return makeRtMidiBackend("coremidi");
#else
    if (alsaSequencerOpens())
        return makeRtMidiBackend("alsa");
    try {
        return makeJackBackend();
    } catch (const EngineError &) {
        return std::make_unique<BuiltinBackend>();
    }
#endif
}

BackendFactory reattachFactory(const std::string &name)
{
    if (name == "jack")
        return [] { return reattachJackBackend(); };
    if (name == "alsa" || name == "coremidi")
        return [name] { return reattachRtMidiBackend(name); };
    return {};
}

} // namespace tonoscope::engine
