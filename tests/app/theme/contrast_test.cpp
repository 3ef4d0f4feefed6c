/*
 * Checks the contrast helpers on known values, symmetry and alpha compositing with over. Then, for
 * both palettes through a bool parameter, every text and control colour is measured against every
 * backdrop. The event-kind text colours are included. Each foreground carries its own threshold:
 * contrast::text for text and contrast::control for the control outline.
 */
#include "theme/contrast.h"
#include "theme/event_colors.h"
#include "theme/palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every colour the theme uses for text or for a control part a user must find
// is checked against every level it can sit on, in both themes.
namespace {
// A named level a foreground may sit on; the name appears in failure messages.
struct Backdrop {
    const char *name;
    QColor color;
};

std::vector<Backdrop> backdrops(const Palette &p)
{
    return {{"background", p.background},
            {"surface", p.surface},
            {"surfaceRaised", p.surfaceRaised},
            {"surfaceHover", p.surfaceHover},
            {"surfaceStrong", p.surfaceStrong},
            {"selected row", contrast::over(p.accentSoft(), p.surface)}};
}

struct Foreground {
    const char *name;
    QColor color;
    double needed;
};

std::vector<Foreground> foregrounds(const Palette &p)
{
    std::vector<Foreground> all{
        {"text", p.text, contrast::text},
        {"textSecondary", p.textSecondary, contrast::text},
        {"textMuted", p.textMuted, contrast::text},
        {"accentText", readable::accentText(p), contrast::text},
        {"successText", readable::successText(p), contrast::text},
        {"warningText", readable::warningText(p), contrast::text},
        {"errorText", readable::errorText(p), contrast::text},
        {"controlOutline", readable::controlOutline(p), contrast::control},
    };
    // "unknown_kind" is included so the colour for an unrecognised kind is checked too.
    for (const char *kind : {"note_on", "note_off", "control_change", "program_change", "pitch_bend", "aftertouch",
                             "channel_pressure", "clock", "sysex", "song_position", "unknown_kind"})
        all.push_back({kind, EventColors::text(QString::fromLatin1(kind), p), contrast::text});
    return all;
}

class ContrastTest : public testing::TestWithParam<bool> {};

std::string themeName(const testing::TestParamInfo<bool> &theme)
{
    // The parameter true means dark; the names appear in the generated test names.
    return theme.param ? "dark" : "light";
}
} // namespace

TEST(ContrastRatioTest, MatchesTheKnownExtremesAndIsSymmetric)
{
    // Black on white gives 21, identical colours give 1, and swapping the arguments gives the same
    // ratio.
    EXPECT_NEAR(contrast::ratio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast::ratio(QColor(0x777777), QColor(0x777777)), 1.0, 1e-9);
    EXPECT_NEAR(contrast::ratio(QColor(0x767676), Qt::white), 4.54, 0.01);
    EXPECT_DOUBLE_EQ(contrast::ratio(QColor(0x3D7FE6), QColor(0x202024)),
                     contrast::ratio(QColor(0x202024), QColor(0x3D7FE6)));
    // A fully transparent colour laid over a base leaves the base unchanged.
    EXPECT_EQ(contrast::over(QColor(0, 0, 0, 0), QColor(0x123456)).rgb(), QColor(0x123456).rgb());
}

TEST_P(ContrastTest, EveryTextAndControlColourReadsOnEverySurface)
{
    // true selects the dark palette, false the light one.
    const Palette &p = GetParam() ? Palette::dark() : Palette::light();
    for (const Foreground &fg : foregrounds(p))
        for (const Backdrop &bg : backdrops(p)) {
            const double ratio = contrast::ratio(fg.color, bg.color);
            EXPECT_GE(ratio, fg.needed) << fg.name << " " << fg.color.name().toStdString() << " on " << bg.name << " "
                                        << bg.color.name().toStdString();
        }
}

TEST_P(ContrastTest, LabelsOnFilledButtonsRead)
{
    const Palette &p = GetParam() ? Palette::dark() : Palette::light();
    EXPECT_GE(contrast::ratio(p.onAccent, p.accent), contrast::text);
    EXPECT_GE(contrast::ratio(Qt::white, readable::errorFill(p)), contrast::text);
    // textOn must pick a readable label colour for a fill it is handed.
    EXPECT_GE(contrast::ratio(contrast::textOn(QColor(0x9BCF9E)), QColor(0x9BCF9E)), contrast::text);
}

// testing::Bool runs every TEST_P twice, with false and then true.
INSTANTIATE_TEST_SUITE_P(Themes, ContrastTest, testing::Bool(), themeName);
