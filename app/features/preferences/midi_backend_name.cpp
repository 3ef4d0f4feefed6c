#include "features/preferences/midi_backend_name.h"

#include <QByteArray>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

#if defined(Q_OS_LINUX)
#include <jack/jack.h>
#endif

namespace {
QString probe()
{
    const QByteArray chosen = qgetenv("TONOSCOPE_MIDI_BACKEND");
    if (chosen == "alsa")
        return QStringLiteral("ALSA");
    if (chosen == "jack")
        return QStringLiteral("JACK");
    if (chosen == "coremidi")
        return QStringLiteral("CoreMIDI");
    if (!chosen.isEmpty())
        return {};
#if defined(Q_OS_MACOS)
    return QStringLiteral("CoreMIDI");
#elif defined(Q_OS_LINUX)
    const int fd = ::open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return QStringLiteral("ALSA");
    }
    // Never start a server just to ask.
    jack_status_t status{};
    if (jack_client_t *client = jack_client_open("tonoscope-probe", JackNoStartServer, &status)) {
        jack_client_close(client);
        return QStringLiteral("JACK");
    }
    return {};
#else
    return {};
#endif
}
} // namespace

QString midiBackendName()
{
    static const QString name = probe();
    return name;
}
