/*
 * Pins each colour token of the light and the dark palette to its designed value, and checks the
 * translucent tints derived from them. Each TokenCase names a Palette field through a
 * pointer-to-member, so one parameterised test reads the same field from both palettes. The
 * colours are compared through name(), which leaves out alpha, and a separate check requires every
 * token to be fully opaque.
 */
#include "theme/palette.h"

#include <gtest/gtest.h>

namespace {
struct TokenCase {
    const char *name;
    // A pointer to a QColor member of Palette, applied with .* to whichever palette is being
    // checked.
    const QColor Palette::*token;
    QRgb light;
    QRgb dark;
};

class PaletteTokenTest : public testing::TestWithParam<TokenCase> {};

std::string caseName(const testing::TestParamInfo<TokenCase> &info)
{
    return info.param.name;
}
} // namespace

TEST_P(PaletteTokenTest, HasTheDesignedValueInBothPalettes)
{
    const TokenCase &c = GetParam();
    // Comparing #rrggbb strings makes a failure print readable hex on both sides.
    EXPECT_EQ((Palette::light().*c.token).name(), QColor(c.light).name());
    EXPECT_EQ((Palette::dark().*c.token).name(), QColor(c.dark).name());
    EXPECT_EQ((Palette::light().*c.token).alpha(), 255);
    EXPECT_EQ((Palette::dark().*c.token).alpha(), 255);
}

// caseName turns each token's name into its test name, so a failure names the token directly.
INSTANTIATE_TEST_SUITE_P(Tokens, PaletteTokenTest,
                         testing::Values(TokenCase{"background", &Palette::background, 0xF7F7F8, 0x101012},
                                         TokenCase{"surface", &Palette::surface, 0xFFFFFF, 0x161619},
                                         TokenCase{"surfaceRaised", &Palette::surfaceRaised, 0xFFFFFF, 0x1C1C20},
                                         TokenCase{"surfaceHover", &Palette::surfaceHover, 0xF0F0F3, 0x232328},
                                         TokenCase{"surfaceStrong", &Palette::surfaceStrong, 0xE9E9EE, 0x2A2A31},
                                         TokenCase{"text", &Palette::text, 0x1A1A1F, 0xF2F2F5},
                                         TokenCase{"textSecondary", &Palette::textSecondary, 0x5B5B64, 0xA1A1AA},
                                         TokenCase{"textMuted", &Palette::textMuted, 0x686871, 0x93939D},
                                         TokenCase{"border", &Palette::border, 0xE7E7EA, 0x26262D},
                                         TokenCase{"borderStrong", &Palette::borderStrong, 0xD4D4DA, 0x34343C},
                                         TokenCase{"accent", &Palette::accent, 0x5B58D6, 0x6360E6},
                                         TokenCase{"onAccent", &Palette::onAccent, 0xFFFFFF, 0xFFFFFF},
                                         TokenCase{"success", &Palette::success, 0x2F8F5B, 0x4FB57E},
                                         TokenCase{"warning", &Palette::warning, 0xB57F1A, 0xD6A94E},
                                         TokenCase{"error", &Palette::error, 0xD23F44, 0xE5565B},
                                         TokenCase{"onError", &Palette::onError, 0xFFFFFF, 0xFFFFFF}),
                         caseName);

TEST(PaletteTest, BrightnessAndLookUpByBrightness)
{
    EXPECT_EQ(Palette::light().brightness, Brightness::light);
    EXPECT_EQ(Palette::dark().brightness, Brightness::dark);
    EXPECT_FALSE(Palette::light().isDark());
    EXPECT_TRUE(Palette::dark().isDark());
    // Addresses are compared, so of() must return the same palette objects as light() and dark(),
    // not copies of them.
    EXPECT_EQ(&Palette::of(Brightness::light), &Palette::light());
    EXPECT_EQ(&Palette::of(Brightness::dark), &Palette::dark());
}

// Each soft tint keeps its base colour's RGB and changes only alpha: 0.10 for the light accent,
// 0.12 for the light error, and 0.16 for both in dark.
TEST(PaletteTest, DerivedTintsUseTheirBrightnessOpacity)
{
    struct Case {
        const Palette &palette;
        QColor base;
        QColor soft;
        double opacity;
    };
    const Case cases[] = {
        {Palette::light(), Palette::light().accent, Palette::light().accentSoft(), 0.10},
        {Palette::dark(), Palette::dark().accent, Palette::dark().accentSoft(), 0.16},
        {Palette::light(), Palette::light().error, Palette::light().errorSoft(), 0.12},
        {Palette::dark(), Palette::dark().error, Palette::dark().errorSoft(), 0.16},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.soft.rgb(), c.base.rgb());
        // The 0.005 tolerance allows for 8-bit alpha: 0.10 × 255 = 25.5, which is stored as 25 or
        // 26 and read back as about 0.098 or 0.102.
        EXPECT_NEAR(c.soft.alphaF(), c.opacity, 0.005);
    }
    EXPECT_EQ(Palette::light().onAccentSoft().name(), QStringLiteral("#4a47c4"));
    EXPECT_EQ(Palette::dark().onAccentSoft().name(), QStringLiteral("#c9c8ff"));
}
