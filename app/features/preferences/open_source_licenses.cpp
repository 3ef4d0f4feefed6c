/*
 * Holds the fixed list of bundled components behind one function that returns a reference to a
 * single function-local list, built on the first call and shared by later callers. Each entry
 * gives, in field order, the name, licence expression, build-reported version, home page and a
 * one-line purpose. Callers receive the entries in the order written here.
 */
#include "features/preferences/open_source_licenses.h"

#include "component_versions.h"

const QList<License> &openSourceLicenses()
{
    // A function-local static is initialised once, on the first call, and lives until program
    // exit, so the returned reference stays valid. The version macros expand at compile time, so a
    // listed version changes only with a rebuild.
    static const QList<License> licenses{
        {QStringLiteral("Qt"), QStringLiteral("LGPL-3.0-only"), QStringLiteral(TONOSCOPE_QT_VERSION),
         QStringLiteral("https://www.qt.io/"), QStringLiteral("The UI toolkit: windows, widgets, text and images")},
        {QStringLiteral("RtMidi"), QStringLiteral("MIT"), QStringLiteral(TONOSCOPE_RTMIDI_VERSION),
         QStringLiteral("https://www.music.mcgill.ca/~gary/rtmidi/"),
         QStringLiteral("MIDI input and output over ALSA, JACK and CoreMIDI")},
        {QStringLiteral("QCoro"), QStringLiteral("MIT"), QStringLiteral(TONOSCOPE_QCORO_VERSION),
         QStringLiteral("https://github.com/qcoro/qcoro"), QStringLiteral("C++ coroutines on the Qt event loop")},
        {QStringLiteral("nlohmann/json"), QStringLiteral("MIT"), QStringLiteral(TONOSCOPE_JSON_VERSION),
         QStringLiteral("https://github.com/nlohmann/json"), QStringLiteral("Preferences and MIDI log files")},
        {QStringLiteral("libjack"), QStringLiteral("LGPL-2.1-or-later"), QStringLiteral(TONOSCOPE_JACK_VERSION),
         QStringLiteral("https://jackaudio.org/"), QStringLiteral("The JACK client library")},
        {QStringLiteral("alsa-lib"), QStringLiteral("LGPL-2.1-or-later"), QStringLiteral(TONOSCOPE_ALSA_VERSION),
         QStringLiteral("https://www.alsa-project.org/"), QStringLiteral("The ALSA client library (sequencer)")},
        {QStringLiteral("Material Icons"), QStringLiteral("Apache-2.0"), QStringLiteral(TONOSCOPE_ICON_FONT_VERSION),
         QStringLiteral("https://fonts.google.com/icons"), QStringLiteral("The icon font")},
    };
    return licenses;
}
