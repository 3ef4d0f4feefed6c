/*
 * Checks the colours EventColors gives to event kinds and channels, and how EventDot paints one.
 * The kind suite maps each kind string to a colour family. isFamily judges the family by HSL hue
 * window and saturation, not by exact values, so a retuned colour passes as long as it still reads
 * as its family. The other tests check which kinds share a colour, which kinds fall back, that
 * channels 1 to 16 are all distinct, and that channels outside that range get the channel
 * fallback. The dot tests render an EventDot into a pre-filled image under the ThemedTest fixture.
 */
#include "theme_fixture.h"

#include "theme/event_colors.h"
#include "theme/event_dot.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

namespace {
// greyViolet is a pale, weakly saturated violet that sits between violet (saturation above 0.4)
// and grey (below 0.12); the fallback kinds are expected to land in it.
enum class Family { green, blue, violet, cyan, amber, pink, red, grey, greyViolet };

// Hue ranges (degrees) and saturation that make a colour read as its name.
bool isFamily(const QColor &c, Family family)
{
    // Qt reports hue -1 for an achromatic colour, so a pure grey fails every hue window and can
    // only match grey or the low end of red, which its saturation then rejects.
    const int h = c.hslHue();
    const double s = c.hslSaturationF();
    switch (family) {
    case Family::green:
        // Green's saturation bar is 0.3, lower than the 0.4 used for the other hues: hue 120 at
        // saturation 0.35 passes here but would fail the same test for blue.
        return h >= 90 && h <= 165 && s > 0.3;
    case Family::blue:
        return h >= 200 && h <= 235 && s > 0.4;
    case Family::violet:
        return h >= 245 && h <= 290 && s > 0.4;
    case Family::cyan:
        return h >= 170 && h <= 200 && s > 0.4;
    case Family::amber:
        return h >= 30 && h <= 50 && s > 0.4;
    case Family::pink:
        return h >= 310 && h <= 345 && s > 0.4;
    case Family::red:
        // Red wraps around zero, so hue 5 and hue 355 both count.
        return (h <= 10 || h >= 350) && s > 0.4;
    case Family::grey:
        // Grey ignores hue and lightness entirely; any colour under 0.12 saturation passes, from
        // near white to near black.
        return s < 0.12;
    case Family::greyViolet:
        // The lightness floor rejects dark muted violets: hue 250 at saturation 0.3 passes at
        // lightness 0.7 but fails at lightness 0.4.
        return h >= 235 && h <= 275 && s < 0.45 && c.lightnessF() > 0.6;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

struct KindCase {
    const char *kind;
    Family family;
};

class EventKindColourTest : public testing::TestWithParam<KindCase> {};
} // namespace

TEST_P(EventKindColourTest, KindHasItsColourFamily)
{
    const QColor color = EventColors::of(QString::fromLatin1(GetParam().kind));
    // The failure message carries the kind and the actual #rrggbb name, so a drifted colour is
    // visible without a debugger.
    EXPECT_TRUE(isFamily(color, GetParam().family)) << GetParam().kind << " " << color.name().toStdString();
}

// note_on and note_off share the green family here; SharedAndDistinctKinds tells them apart by
// lightness.
INSTANTIATE_TEST_SUITE_P(Kinds, EventKindColourTest,
                         testing::Values(KindCase{"note_on", Family::green}, KindCase{"note_off", Family::green},
                                         KindCase{"control_change", Family::blue},
                                         KindCase{"program_change", Family::violet},
                                         KindCase{"pitch_bend", Family::cyan}, KindCase{"aftertouch", Family::amber},
                                         KindCase{"channel_pressure", Family::amber}, KindCase{"clock", Family::pink},
                                         KindCase{"realtime", Family::pink}, KindCase{"sysex", Family::red},
                                         KindCase{"song_position", Family::grey},
                                         KindCase{"song_select", Family::grey},
                                         KindCase{"system_common", Family::grey},
                                         KindCase{"active_sensing", Family::greyViolet},
                                         KindCase{"poly_aftertouch", Family::greyViolet},
                                         KindCase{"", Family::greyViolet}));

TEST(EventColorsTest, SharedAndDistinctKinds)
{
    const auto of = [](const char *kind) { return EventColors::of(QString::fromLatin1(kind)); };
    // Both notes are green, but note_off must be the darker of the two.
    EXPECT_LT(of("note_off").lightnessF(), of("note_on").lightnessF());
    EXPECT_EQ(of("aftertouch"), of("channel_pressure"));
    EXPECT_EQ(of("clock"), of("realtime"));
    EXPECT_EQ(of("song_position"), of("system_common"));
    EXPECT_EQ(of("song_select"), of("system_common"));
    // Kinds without a colour of their own get fallback(); matching is case-sensitive, so Note_On
    // falls back instead of matching note_on.
    EXPECT_EQ(of("active_sensing"), EventColors::fallback());
    EXPECT_EQ(of("poly_aftertouch"), EventColors::fallback());
    EXPECT_EQ(of("Note_On"), EventColors::fallback());
}

TEST(EventColorsTest, SixteenDistinctChannelColoursAndAFallback)
{
    // Colours are collected as rgb(), which forces alpha to opaque, so two channels that differ
    // only in opacity would collide and fail the count of 16.
    QSet<QRgb> seen;
    for (int channel = 1; channel <= 16; ++channel) {
        const QColor color = EventColors::channel(channel);
        EXPECT_NE(color, EventColors::channelFallback()) << channel;
        seen.insert(color.rgb());
    }
    EXPECT_EQ(seen.size(), 16);
    // Channels are 1-based: 0, 17, negatives and larger values all get channelFallback.
    for (const int outside : {0, 17, -1, 255})
        EXPECT_EQ(EventColors::channel(outside), EventColors::channelFallback()) << outside;

    // The first four in order: blue, green, orange, red.
    EXPECT_TRUE(isFamily(EventColors::channel(1), Family::blue));
    EXPECT_TRUE(isFamily(EventColors::channel(2), Family::green));
    // Channel 3 is tested by a raw hue window of 15 to 35 rather than a family, because orange
    // falls between red's upper bound of 10 and amber's window.
    EXPECT_GE(EventColors::channel(3).hslHue(), 15);
    EXPECT_LE(EventColors::channel(3).hslHue(), 35);
    EXPECT_TRUE(isFamily(EventColors::channel(4), Family::red));
    // Channel 16 passes either as grey or as a muted colour under 0.25 saturation, which is looser
    // than grey's 0.12.
    EXPECT_TRUE(isFamily(EventColors::channel(16), Family::grey) || EventColors::channel(16).hslSaturationF() < 0.25);
}

namespace {
using EventDotTest = ThemedTest;

QImage render(QWidget &widget, const QColor &background)
{
    // The image is filled first, so any pixel the widget does not paint reads back as the
    // background.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    // Only DrawChildren is passed, without DrawWindowBackground, so the widget's own background is
    // not drawn and the fill shows wherever the dot paints nothing.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
} // namespace

TEST_F(EventDotTest, PaintsAFilledCircleOrNothingWhenHidden)
{
    EventDot dot(QColor(0x3D7FE6));
    EXPECT_EQ(dot.size(), QSize(8, 8));
    QImage shown = render(dot, Qt::white);
    // The centre (4,4) of the 8×8 dot must be exactly the dot colour, while the corner (0,0) stays
    // white, which is what a circle inscribed in the square gives.
    EXPECT_EQ(shown.pixelColor(4, 4), QColor(0x3D7FE6));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::white));

    // Hiding only stops the painting; the size stays 8×8, so a layout holding the dot does not
    // shift.
    dot.setDotVisible(false);
    EXPECT_EQ(dot.size(), QSize(8, 8));
    QImage hidden = render(dot, Qt::white);
    EXPECT_EQ(hidden.pixelColor(4, 4), QColor(Qt::white));
}

TEST_F(EventDotTest, FollowsTheUiScale)
{
    EventDot dot(QColor(0xE04848));
    // The scale changes after the dot exists, so the dot must pick up the new theme by itself: 8
    // pixels at 1.0 become 16 at 2.0.
    AppTheme::light().withScale(2.0).apply();
    // Never shown, it catches up once the theme has settled.
    QTRY_COMPARE(dot.size(), QSize(16, 16));
}
