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

std::unique_ptr<MidiBackend> makeBackend()
{
    const char *env = std::getenv("TONOSCOPE_MIDI_BACKEND");
    const std::string chosen = env ? env : "";
    if (chosen == "builtin")
        return std::make_unique<BuiltinBackend>();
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
