#include "platform_info.h"

#include <QKeySequence>
#include <QSysInfo>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#if defined(Q_OS_LINUX)
#include <jack/jack.h>
#endif

QString shortcutLabel(const QString &key)
{
    return QKeySequence(QStringLiteral("Ctrl+") + key, QKeySequence::PortableText).toString(QKeySequence::NativeText);
}

QString withShortcut(const QString &label, const QString &key)
{
    return label + QStringLiteral(" (") + shortcutLabel(key) + QLatin1Char(')');
}

QString platformDescription()
{
    const QString kernel = QSysInfo::kernelVersion().trimmed();
    const QString runtime = QString::fromLatin1(qVersion());
    const QString host = QSysInfo::machineHostName();
    if (kernel.isEmpty() || runtime.isEmpty() || host.isEmpty())
        return QStringLiteral("unknown platform");
#if defined(Q_OS_MACOS)
    const QString system = QStringLiteral("macos ") + QSysInfo::productVersion().trimmed();
#else
    const QString system = QSysInfo::kernelType() + QLatin1Char(' ') + kernel;
#endif
    return system + QStringLiteral(" (Qt ") + runtime + QStringLiteral(", ") + host + QLatin1Char(')');
}

#if defined(Q_OS_LINUX)
namespace {
// 0 when the ALSA sequencer opens, else the system's reason.
int openSequencerError()
{
    const int fd = ::open("/dev/snd/seq", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// A JACK server carries MIDI just as well; never start one just to ask. A server that
// answers but refuses the client counts too: JACK does that now and then while another
// of its clients closes.
bool jackServerAnswers()
{
    // Named for this process: JACK keeps a semaphore per client name, and a name another
    // process is closing at that moment can make the open fail.
    const std::string name = "tonoscope-check-" + std::to_string(::getpid());
    jack_status_t status{};
    jack_client_t *client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
        return (status & JackServerFailed) == 0;
    jack_client_close(client);
    return true;
}
} // namespace
#endif

LinuxMidiAccess checkLinuxMidiAccess()
{
#if defined(Q_OS_LINUX)
    const int sequencerError = openSequencerError();
    if (sequencerError == 0 || jackServerAnswers())
        return LinuxMidiAccess::ok;
    const bool deniedSequencer = sequencerError == EACCES || sequencerError == EPERM;
    return deniedSequencer ? LinuxMidiAccess::noPermission : LinuxMidiAccess::noMidiSystem;
#else
    return LinuxMidiAccess::ok;
#endif
}

QString midiBackendName()
{
    static const QString name = [] {
        const QByteArray chosen = qgetenv("TONOSCOPE_MIDI_BACKEND");
        if (chosen == "alsa")
            return QStringLiteral("ALSA");
        if (chosen == "jack")
            return QStringLiteral("JACK");
        if (chosen == "coremidi")
            return QStringLiteral("CoreMIDI");
        if (!chosen.isEmpty())
            return QString();
#if defined(Q_OS_MACOS)
        return QStringLiteral("CoreMIDI");
#elif defined(Q_OS_LINUX)
        if (openSequencerError() == 0)
            return QStringLiteral("ALSA");
        return jackServerAnswers() ? QStringLiteral("JACK") : QString();
#else
        return QString();
#endif
    }();
    return name;
}
