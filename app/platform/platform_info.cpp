#include "platform_info.h"

#include <QKeySequence>
#include <QSysInfo>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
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

LinuxMidiAccess checkLinuxMidiAccess()
{
#if defined(Q_OS_LINUX)
    const int fd = ::open("/dev/snd/seq", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return LinuxMidiAccess::ok;
    }
    const bool deniedSequencer = errno == EACCES || errno == EPERM;
    // A JACK server carries MIDI just as well; never start one just to ask.
    jack_status_t status{};
    if (jack_client_t *client = jack_client_open("tonoscope-probe", JackNoStartServer, &status)) {
        jack_client_close(client);
        return LinuxMidiAccess::ok;
    }
    return deniedSequencer ? LinuxMidiAccess::noPermission : LinuxMidiAccess::noMidiSystem;
#else
    return LinuxMidiAccess::ok;
#endif
}
