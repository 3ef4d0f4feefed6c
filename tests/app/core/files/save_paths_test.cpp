/*
 * Checks the extension helpers for save paths: normalizeSavePath ends a path in exactly one copy
 * of the extension, stripExtension removes at most one copy, and appVersion matches this release.
 */
#include "core/diagnostics/app_version.h"
#include "core/files/save_paths.h"

#include <gtest/gtest.h>

TEST(SavePathsTest, NormaliseEndsInExactlyOneExtension)
{
    const struct {
        const char *path, *extension, *expected;
    } cases[] = {
        {"/tmp/a.MIDILOG.midilog", "midilog", "/tmp/a.midilog"},
        {"/tmp/a", "csv", "/tmp/a.csv"},
        {"/tmp/a.txt", "csv", "/tmp/a.txt.csv"},
        {"/tmp/a.CSV", "csv", "/tmp/a.csv"},
        {"/tmp/a.csv.csv.csv", "csv", "/tmp/a.csv"},
        {"/tmp/acsv", "csv", "/tmp/acsv.csv"},
        {"/tmp/.csv", "csv", "/tmp/.csv"},
        {"/tmp/a.syx", "SYX", "/tmp/a.SYX"},
        {"/tmp/a", "", "/tmp/a"},
    };
    // Matching ignores case but the caller's spelling is written; all trailing copies go before
    // one is added, a copy needs its dot ("acsv" gains one), ".csv" alone stays, and an empty
    // extension changes nothing.
    for (const auto &c : cases)
        EXPECT_EQ(normalizeSavePath(QString::fromUtf8(c.path), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.path;
}

TEST(SavePathsTest, StripRemovesOneExtension)
{
    const struct {
        const char *name, *extension, *expected;
    } cases[] = {
        {"Tonoscope 2025-01-01 10-00.midilog", "midilog", "Tonoscope 2025-01-01 10-00"},
        {"Tonoscope 2025-01-01 10-00", "midilog", "Tonoscope 2025-01-01 10-00"},
        {"a.MidiLog", "midilog", "a"},
        {"a.csv.csv", "csv", "a.csv"},
        {"acsv", "csv", "acsv"},
        {"csv", "csv", "csv"},
        {"a.csv", "", "a.csv"},
    };
    // Only the last copy goes ("a.csv.csv" keeps one), again ignoring case, and a name that is
    // just the extension has no dot before it to remove.
    for (const auto &c : cases)
        EXPECT_EQ(stripExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.name;
}

TEST(AppVersionTest, IsThisRelease)
{
    EXPECT_STREQ(appVersion, "2.0.0");
}
