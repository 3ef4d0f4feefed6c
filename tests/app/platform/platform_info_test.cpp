/*
 * Checks the platform helpers on the Linux test host. Shortcut labels use Ctrl, the description
 * has a fixed shape, and MIDI access depends on the JACK_DEFAULT_SERVER variable.
 */
#include "platform/platform_info.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(PlatformInfoTest, ShortcutLabelsUseThePlatformsNames)
{
    EXPECT_EQ(shortcutLabel("S"), "Ctrl+S");
    EXPECT_EQ(withShortcut("Save", "S"), "Save (Ctrl+S)");
    EXPECT_EQ(withShortcut("Clear", "K"), "Clear (Ctrl+K)");
}

TEST(PlatformInfoTest, DescriptionNamesKernelRuntimeAndHost)
{
    const QString description = platformDescription();
    // The expected shape is "linux", a kernel release without spaces, then Qt's three-part version
    // and a non-empty host part in parentheses.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^linux \S+ \(Qt 6\.\d+\.\d+, .+\)$)")).match(description).hasMatch())
        << description.toStdString();
}

TEST(PlatformInfoTest, MidiAccessIsReachableOnlyThroughAServer)
{
    // This machine has no ALSA sequencer; without a JACK server only the built-in ports work.
    if (qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER"))
        EXPECT_EQ(checkLinuxMidiAccess(), LinuxMidiAccess::ok);
    else
        EXPECT_NE(checkLinuxMidiAccess(), LinuxMidiAccess::ok);
}
