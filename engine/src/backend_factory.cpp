#include "builtin_backend.h"
#include "engine_error.h"
#include "rtmidi_backend.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tonoscope::engine {

namespace {

bool alsaSequencerOpens()
{
    const int fd = ::open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

std::string requestedBackend()
{
    const char *env = std::getenv("TONOSCOPE_MIDI_BACKEND");
    return env ? env : "";
}

std::unique_ptr<MidiBackend> makeBackend()
{
    const std::string chosen = requestedBackend();
    if (chosen == "builtin")
        return std::make_unique<BuiltinBackend>();
    // Probed quietly first: without a server, RtMidi and JACK would fill standard error.
    if (chosen == "jack" && !jackServerAnswers())
        throw EngineError("no JACK server answers");
    if (chosen == "alsa" || chosen == "jack" || chosen == "coremidi")
        return makeRtMidiBackend(chosen);
    if (!chosen.empty())
        throw EngineError("TONOSCOPE_MIDI_BACKEND='" + chosen + "' is not one of alsa, jack, coremidi, builtin");
#if defined(__APPLE__)
    return makeRtMidiBackend("coremidi");
#else
    if (alsaSequencerOpens())
        return makeRtMidiBackend("alsa");
    if (jackServerAnswers())
        return makeRtMidiBackend("jack");
    return std::make_unique<BuiltinBackend>();
#endif
}

} // namespace tonoscope::engine
