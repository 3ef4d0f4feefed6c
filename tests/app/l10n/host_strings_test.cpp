/*
 * Checks the host string table: every listed key has an English text, and the table holds exactly
 * as many keys as listed. An unknown language falls back to English, and an unknown key reads as
 * itself.
 */
#include "l10n/host_strings.h"

#include <gtest/gtest.h>

TEST(HostStringsTest, EveryHostKeyHasAnEnglishText)
{
    const char *keys[] = {"menu.settings", "menu.file", "menu.file.open", "menu.file.save", "menu.file.csv",
                          "menu.file.clear", "menu.file.quit", "menu.help", "menu.help.website", "menu.help.privacy",
                          "menu.help.chordnest.appstore", "menu.help.chordnest.website", "titlebar.keyboard",
                          "titlebar.keyboard.tooltip", "titlebar.settings", "titlebar.settings.tooltip",
                          "titlebar.ontop", "titlebar.ontop.tooltip", "titlebar.ontop.on", "titlebar.ontop.off",
                          "window.keyboard.title"};
    for (const char *key : keys) {
        const QString text = hostString(u"en", QString::fromLatin1(key));
        // An unknown key comes back as the key itself, so a result equal to the key means the
        // table has no text for it.
        EXPECT_NE(text, QString::fromLatin1(key)) << key << " is not in the table";
    }
    // Together with the loop, the equal count means the table holds exactly as many keys as this
    // list names.
    EXPECT_EQ(hostStringKeys().size(), std::size(keys));
}

TEST(HostStringsTest, LookupAndFallbacks)
{
    EXPECT_EQ(hostString(u"en", u"menu.file"), QStringLiteral("File"));
    EXPECT_EQ(hostString(u"en", u"window.keyboard.title"), QStringLiteral("Keyboard"));
    EXPECT_EQ(hostString(u"en", u"titlebar.ontop.tooltip"), QStringLiteral("Keep this window above other windows"));
    // A language with no table reads the English text.
    EXPECT_EQ(hostString(u"xx", u"menu.file"), QStringLiteral("File")) << "unknown language reads English";
    // An unknown key is returned unchanged, so it shows on screen instead of an empty string.
    EXPECT_EQ(hostString(u"en", u"menu.nothing"), QStringLiteral("menu.nothing")) << "unknown key shows itself";
}
