/*
 * Checks AppTheme on live widgets. Applying light or dark sets the application palette and
 * notifies listeners, and scale factors are sanitised and resize fonts and metrics. Japanese,
 * Korean and Chinese switch the whole text face, and hidden widgets restyle lazily. Fixture tests
 * expect to start in the light theme at scale 1, and expected colours come from Palette::light()
 * and Palette::dark() rather than fixed values. The scale, system-mode, text-style and icon tests
 * call static functions without the fixture.
 */
#include "theme_fixture.h"

#include "theme/icons.h"
#include "theme/panel_header.h"
#include "theme/script_font.h"
#include "theme/style_properties.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
using AppThemeTest = ThemedTest;

QColor windowColor()
{
    // The Active group is read explicitly, since a palette can hold different colours per group.
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
}
} // namespace

TEST_F(AppThemeTest, ApplyingLightAndDarkSetsPalettesAndNotifies)
{
    // The spy counts one change per apply, so the two applies below give 2.
    QSignalSpy changed(AppTheme::notifier(), &ThemeNotifier::changed);
    QDialog dialog;
    dialog.resize(40, 40);
    // Grabs the dialog and samples its middle pixel, which must be surfaceRaised rather than the
    // window background.
    const auto dialogColor = [&dialog] { return dialog.grab().toImage().pixelColor(20, 20); };

    AppTheme::dark().apply();
    EXPECT_TRUE(AppTheme::current().isDark());
    EXPECT_EQ(windowColor(), Palette::dark().background);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), Palette::dark().surface);
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), Palette::dark().text);
    EXPECT_EQ(QApplication::palette().color(QPalette::PlaceholderText), Palette::dark().textMuted);
    EXPECT_EQ(dialogColor(), Palette::dark().surfaceRaised);

    AppTheme::light().apply();
    EXPECT_FALSE(AppTheme::current().isDark());
    EXPECT_EQ(windowColor(), Palette::light().background);
    EXPECT_EQ(dialogColor(), Palette::light().surfaceRaised);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AppThemeTest, StyleAnswersTheThemesToolTipDelayAndIconSize)
{
    // Values at scale 1. The small icon size scales with the theme: 18 × 1.5 = 27.
    EXPECT_EQ(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 450);
    EXPECT_EQ(qApp->style()->pixelMetric(QStyle::PM_SmallIconSize), 18);
    AppTheme::light().withScale(1.5).apply();
    EXPECT_EQ(qApp->style()->pixelMetric(QStyle::PM_SmallIconSize), 27);
}

TEST_F(AppThemeTest, TextStyleLabelsTakeColourFromTheTheme)
{
    QLabel label(QStringLiteral("Hint"));
    // labelSmall's muted tone decides the colour expected below.
    label.setProperty(StyleProperty::textStyle, textStyleName(TextStyle::labelSmall));
    label.show(); // a hidden one catches up when shown
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Palette::light().textMuted);

    // The label is already shown, so applying the theme alone must recolour it.
    AppTheme::dark().apply();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Palette::dark().textMuted);
}

TEST(AppThemeScaleTest, FactorsAreSanitisedAndClamped)
{
    struct Case {
        double factor;
        double expected;
    };
    // Factors within 0.8 to 2.0 are kept, and those outside clamp to the nearer bound, e.g. 0.5 →
    // 0.8 and 3.0 → 2.0. Zero, negative, NaN and infinite factors become 1.0 instead.
    const Case cases[] = {
        {1.0, 1.0}, {1.25, 1.25}, {0.8, 0.8}, {2.0, 2.0}, {0.5, 0.8}, {3.0, 2.0}, {0.0, 1.0}, {-2.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0}, {std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(AppTheme::light().withScale(c.factor).scale(), c.expected) << c.factor;
}

TEST_F(AppThemeTest, ScaleChangesSizesAndFontsOfLiveWidgets)
{
    QWidget window;
    auto *header = new PanelHeader(QStringLiteral("Monitor"), QString(), &window);
    auto *label = new ThemedLabel(QStringLiteral("Body"), TextStyle::bodyMedium, &window);
    auto *button = new QPushButton(QStringLiteral("Connect"), &window);
    window.show();
    const int headerHeight = header->height();
    const qreal labelPoints = label->font().pointSizeF();
    const qreal appPoints = QApplication::font().pointSizeF();
    const int buttonHeight = button->sizeHint().height();
    // The header is 32 px at scale 1, so doubling the scale expects 64.
    EXPECT_EQ(headerHeight, 32);

    AppTheme::light().withScale(2.0).apply();

    EXPECT_EQ(header->height(), 64);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 2 * labelPoints);
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 2 * appPoints);
    // Only a lower bound is checked for the button, more than 1.5 times its old height.
    EXPECT_GT(button->sizeHint().height(), buttonHeight * 3 / 2);
    // At scale 2, px multiplies (760 → 1520) and logical divides (840 → 420).
    EXPECT_EQ(AppTheme::current().px(760), 1520);
    EXPECT_DOUBLE_EQ(AppTheme::current().logical(840), 420);
}

// Japanese, Korean and Chinese texts are drawn in their script's own face,
// Latin digits and letters included, so "14件" is one font and not two; Latin
// languages keep the desktop's face. A language change renews live fonts.
TEST_F(AppThemeTest, CjkLanguagesDrawTheirWholeTextInTheirScriptsFace)
{
    struct Case {
        const char *language;
        QFontDatabase::WritingSystem script;
    };
    // Read before any language change, as the face Latin languages must return to.
    const QString desktopFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QWidget window;
    auto *label = new ThemedLabel(QStringLiteral("14件のイベント"), TextStyle::bodyMedium, &window);
    window.show();
    for (const Case &c : {Case{"ja", QFontDatabase::Japanese}, Case{"ko", QFontDatabase::Korean},
                          Case{"zh", QFontDatabase::SimplifiedChinese}}) {
        SCOPED_TRACE(c.language);
        // An empty result means no installed face covers the script.
        const QString face = scriptFontFamily(QString::fromLatin1(c.language));
        // dev.sh installs a CJK font; without one there is nothing to draw these texts with.
        ASSERT_FALSE(face.isEmpty());
        EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(c.script)) << face.toStdString();
        // setTextLanguage reports true on a change; the test then applies the theme before reading
        // any font.
        EXPECT_TRUE(AppTheme::setTextLanguage(QString::fromLatin1(c.language)));
        AppTheme::light().apply();
        // QFontInfo gives the family actually matched, not just the requested name.
        EXPECT_EQ(QFontInfo(AppTheme::current().font(TextStyle::bodyMedium)).family(), face);
        EXPECT_EQ(QFontInfo(QApplication::font()).family(), face);
        EXPECT_EQ(QFontInfo(label->font()).family(), face);
        // The same language again changes nothing.
        EXPECT_FALSE(AppTheme::setTextLanguage(QString::fromLatin1(c.language)));
    }
    for (const char *latin : {"de", "en"}) {
        // Latin languages have no script face, so fonts fall back to the desktop family.
        EXPECT_TRUE(scriptFontFamily(QString::fromLatin1(latin)).isEmpty()) << latin;
        AppTheme::setTextLanguage(QString::fromLatin1(latin));
        AppTheme::light().apply();
        EXPECT_EQ(AppTheme::current().font(TextStyle::bodyMedium).family(), desktopFamily) << latin;
        EXPECT_EQ(label->font().family(), desktopFamily) << latin;
    }
}

// A window with every panel built restyles at once only what is visible; a
// hidden page catches up as it is shown, before it is painted, and a widget
// that stays hidden once the theme has settled, however many changes came.
TEST_F(AppThemeTest, HiddenWidgetsRestyleWhenShownOrOnceTheThemeSettles)
{
    QWidget window;
    auto *visible = new QWidget(&window);
    auto *page = new QWidget(&window);
    auto *onPage = new QWidget(page);
    page->hide();
    window.show();
    QWidget neverShown;
    // One counter each for visible, onPage and neverShown.
    int restyles[3] = {};
    followTheme(visible, [&] { ++restyles[0]; });
    followTheme(onPage, [&] { ++restyles[1]; });
    followTheme(&neverShown, [&] { ++restyles[2]; });

    AppTheme::dark().apply();
    AppTheme::dark().withScale(1.5).apply();
    AppTheme::light().withScale(1.25).apply();
    // The visible widget restyled on each of the three applies; the hidden ones have not yet.
    EXPECT_EQ(restyles[0], 3);
    EXPECT_EQ(restyles[1], 0);
    EXPECT_EQ(restyles[2], 0);

    page->show();
    // Showing the page restyles it once, synchronously, not once per missed change.
    EXPECT_EQ(restyles[1], 1);
    // neverShown is caught up only after a delay; the wait allows up to ten catchUpDelay periods.
    QTRY_COMPARE_WITH_TIMEOUT(restyles[2], 1, int(catchUpDelay.count()) * 10);
    // Two more delays pass to show that no further restyles follow.
    QTest::qWait(int(catchUpDelay.count()) * 2);
    EXPECT_EQ(restyles[0], 3);
    EXPECT_EQ(restyles[1], 1);
    EXPECT_EQ(restyles[2], 1);
}

TEST(AppThemeSystemModeTest, PlatformWindowLightnessDecides)
{
    QPalette darkDesktop;
    darkDesktop.setColor(QPalette::Window, QColor(0x2b2b2b));
    QPalette lightDesktop;
    lightDesktop.setColor(QPalette::Window, QColor(0xefefef));
    struct Case {
        const QPalette &palette;
        const char *gtkTheme;
        bool dark;
    };
    // An empty GTK name leaves the choice to the palette's window colour. A name ending in ":dark"
    // makes a light palette dark, and a plain name leaves a dark palette dark.
    const Case cases[] = {
        {darkDesktop, "", true},
        {lightDesktop, "", false},
        {lightDesktop, "Adwaita:dark", true},
        {lightDesktop, "Adwaita", false},
        {darkDesktop, "Adwaita", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppTheme::prefersDark(c.palette, QString::fromLatin1(c.gtkTheme)), c.dark) << c.gtkTheme;
}

TEST(AppThemeSystemModeTest, ModesPickTheirPalette)
{
    EXPECT_FALSE(AppTheme::forMode(ThemeModePref::light).isDark());
    EXPECT_TRUE(AppTheme::forMode(ThemeModePref::dark).isDark());
    // System mode follows systemPrefersDark, and the optional second argument is the scale.
    EXPECT_EQ(AppTheme::forMode(ThemeModePref::system).isDark(), AppTheme::systemPrefersDark());
    EXPECT_DOUBLE_EQ(AppTheme::forMode(ThemeModePref::dark, 1.5).scale(), 1.5);
}

TEST(TextStyleTest, TypeScaleHasTheDesignedSizesWeightsAndTones)
{
    struct Case {
        TextStyle style;
        double size;
        int weight;
        double letterSpacing;
        TextTone tone;
    };
    // The display and headline sizes get negative letter spacing that shrinks as they get smaller,
    // and only labelSmall is widened. bodySmall and labelMedium are secondary, and labelSmall is
    // muted.
    const Case cases[] = {
        {TextStyle::displayLarge, 24, 600, -0.4, TextTone::primary},
        {TextStyle::displayMedium, 22, 600, -0.3, TextTone::primary},
        {TextStyle::displaySmall, 20, 600, -0.2, TextTone::primary},
        {TextStyle::headlineMedium, 18, 600, -0.1, TextTone::primary},
        {TextStyle::headlineSmall, 16, 600, -0.05, TextTone::primary},
        {TextStyle::titleLarge, 15, 600, 0, TextTone::primary},
        {TextStyle::titleMedium, 14, 600, 0, TextTone::primary},
        {TextStyle::titleSmall, 13, 500, 0, TextTone::primary},
        {TextStyle::bodyLarge, 13.5, 400, 0, TextTone::primary},
        {TextStyle::bodyMedium, 13, 400, 0, TextTone::primary},
        {TextStyle::bodySmall, 12.5, 400, 0, TextTone::secondary},
        {TextStyle::labelLarge, 13, 500, 0, TextTone::primary},
        {TextStyle::labelMedium, 12.5, 500, 0, TextTone::secondary},
        {TextStyle::labelSmall, 11.5, 500, 0.1, TextTone::muted},
    };
    for (const Case &c : cases) {
        const TextStyleMetrics &metrics = textStyleMetrics(c.style);
        SCOPED_TRACE(textStyleName(c.style).toStdString());
        EXPECT_DOUBLE_EQ(metrics.size, c.size);
        EXPECT_EQ(metrics.weight, c.weight);
        EXPECT_DOUBLE_EQ(metrics.letterSpacing, c.letterSpacing);
        EXPECT_EQ(metrics.tone, c.tone);
        // The light theme's built font must carry the same weight as the metrics.
        EXPECT_EQ(AppTheme::light().font(c.style).weight(), c.weight);
    }
}

TEST(IconsTest, TheIconFontLoadsAndDrawsEveryIcon)
{
    ASSERT_TRUE(Icons::available()) << "install fonts-material-design-icons-iconfont: " << Icons::fontPath().toStdString();
    // On a miss, the icon's code is printed in hex.
    for (const Icon icon : allIcons)
        EXPECT_TRUE(Icons::hasGlyph(icon)) << std::hex << static_cast<unsigned>(icon);
}

TEST(IconsTest, PixmapIsDrawnInTheAskedColour)
{
    ASSERT_TRUE(Icons::available());
    // A 24 px icon drawn in pure red.
    const QImage image = Icons::pixmap(Icon::add, 24, QColor(0xff0000)).toImage();
    EXPECT_EQ(image.size(), QSize(24, 24));
    // The plus sign crosses the centre.
    const QColor centre = image.pixelColor(12, 12);
    EXPECT_GT(centre.alpha(), 200);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    // The corner stays fully transparent, so the glyph is drawn on no background.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

// Outlined buttons are 32 high at every scale; a focused field's border is
// visibly wider than an unfocused one's (1.4 would round to the same single pixel).
TEST_F(AppThemeTest, OutlinedButtonHeightAndFocusedFieldBorder)
{
    // A fresh button after each apply is polished at that scale, e.g. 32 × 1.5 = 48.
    for (const double scale : {1.0, 1.5, 2.0}) {
        AppTheme::light().withScale(scale).apply();
        QPushButton button(QStringLiteral("Connect"));
        button.ensurePolished();
        EXPECT_EQ(button.sizeHint().height(), qRound(32 * scale)) << scale;
    }
    // Back to scale 1 before the border checks.
    AppTheme::light().apply();

    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    other->setGeometry(10, 50, 200, 30);
    window.show();
    // The window is made active so that focus moves between its fields.
    QApplication::setActiveWindow(&window);
    // The border's width on the left edge, in pixels of the given colour.
    const auto borderWidth = [](QLineEdit *edit, const QColor &colour) {
        const QImage image = edit->grab().toImage();
        int width = 0;
        // Counts exact-colour pixels from the left edge at mid-height, stopping at the first one
        // that differs.
        while (width < image.width() && image.pixelColor(width, image.height() / 2).rgb() == colour.rgb())
            ++width;
        return width;
    };
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        theme.apply();
        // Focus moves to the other field and events are processed, so the grab shows the unfocused
        // border.
        other->setFocus();
        QCoreApplication::processEvents();
        const int unfocused = borderWidth(field, theme.palette().border);
        field->setFocus();
        QCoreApplication::processEvents();
        const int focused = borderWidth(field, theme.palette().accent);
        // The unfocused border is 1 px of the border colour, and the focused one 2 px of the
        // accent, in both themes.
        EXPECT_EQ(unfocused, 1) << (theme.isDark() ? "dark" : "light");
        EXPECT_EQ(focused, 2) << (theme.isDark() ? "dark" : "light");
    }
}
