#include "theme/app_theme.h"

#include "theme/script_font.h"
#include "theme/tonoscope_style.h"
#include "theme/widget_looks.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QStyleHints>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {
AppTheme &currentTheme()
{
    static AppTheme theme = AppTheme::light();
    return theme;
}

// The face list of the text language (see setTextLanguage), and whether
// apply() still has to hand it to the widgets. UI thread only, as fonts are.
struct TextFonts {
    QString scriptFamily;
    bool pending = false;
};

TextFonts &textFonts()
{
    static TextFonts fonts;
    return fonts;
}

// The desktop's own palette, kept from before the first theme replaced it.
std::optional<QPalette> &platformPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

QColor blend(const QColor &over, const QColor &under)
{
    const double a = over.alphaF();
    return QColor::fromRgbF(static_cast<float>(over.redF() * a + under.redF() * (1 - a)),
                            static_cast<float>(over.greenF() * a + under.greenF() * (1 - a)),
                            static_cast<float>(over.blueF() * a + under.blueF() * (1 - a)));
}
} // namespace

AppTheme::AppTheme(const Palette &palette, double scale)
    : _palette(&palette)
    , _scale(scale)
{
}

AppTheme AppTheme::build(const Palette &palette)
{
    return AppTheme(palette, 1.0);
}

AppTheme AppTheme::light()
{
    return build(Palette::light());
}

AppTheme AppTheme::dark()
{
    return build(Palette::dark());
}

AppTheme AppTheme::forMode(ThemeModePref mode, double scale)
{
    const bool dark = mode == ThemeModePref::dark || (mode == ThemeModePref::system && systemPrefersDark());
    return (dark ? AppTheme::dark() : AppTheme::light()).withScale(scale);
}

bool AppTheme::prefersDark(const QPalette &palette, const QString &gtkTheme)
{
    if (gtkTheme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive))
        return true;
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

bool AppTheme::systemPrefersDark()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    switch (QGuiApplication::styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return true;
    case Qt::ColorScheme::Light:
        return false;
    case Qt::ColorScheme::Unknown:
        break;
    }
#endif
    return prefersDark(platformPalette().value_or(QGuiApplication::palette()), qEnvironmentVariable("GTK_THEME"));
}

const AppTheme &AppTheme::current()
{
    return currentTheme();
}

ThemeNotifier *AppTheme::notifier()
{
    static ThemeNotifier notifier;
    return &notifier;
}

bool AppTheme::setTextLanguage(QStringView language)
{
    TextFonts &fonts = textFonts();
    const QString family = scriptFontFamily(language);
    if (family == fonts.scriptFamily)
        return false;
    fonts.scriptFamily = family;
    fonts.pending = true;
    return true;
}

AppTheme AppTheme::withScale(double factor) const
{
    if (!std::isfinite(factor) || factor <= 0)
        factor = 1.0;
    return AppTheme(*_palette, std::clamp(factor, minScale, maxScale));
}

int AppTheme::px(double logical) const
{
    return static_cast<int>(std::lround(logical * _scale));
}

qreal AppTheme::pointSize(double logicalSize) const
{
    // Points are what QFont scales with the screen's font DPI;
    // converting through the logical DPI keeps a size in logical pixels on
    // every platform (96 DPI here, 72 on macOS).
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return logicalSize * _scale * 72.0 / dpi;
}

QFont AppTheme::font(double logicalSize, int weight, double letterSpacing) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!textFonts().scriptFamily.isEmpty())
        font.setFamilies({textFonts().scriptFamily, font.family()});
    font.setPointSizeF(pointSize(logicalSize));
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing * _scale);
    return font;
}

QFont AppTheme::font(TextStyle style) const
{
    const TextStyleMetrics &metrics = textStyleMetrics(style);
    return font(metrics.size, metrics.weight, metrics.letterSpacing);
}

QColor AppTheme::color(TextStyle style) const
{
    return color(textStyleMetrics(style).tone);
}

QColor AppTheme::color(TextTone tone) const
{
    switch (tone) {
    case TextTone::secondary:
        return _palette->textSecondary;
    case TextTone::muted:
        return _palette->textMuted;
    case TextTone::primary:
        break;
    }
    return _palette->text;
}

QPalette AppTheme::qtPalette() const
{
    const Palette &p = *_palette;
    QPalette q;
    const QColor selection = blend(p.accentSoft(), p.surface);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? p.textMuted : p.text;
        q.setColor(group, QPalette::Window, p.background);
        q.setColor(group, QPalette::WindowText, text);
        q.setColor(group, QPalette::Base, p.surface);
        q.setColor(group, QPalette::AlternateBase, p.surfaceHover);
        q.setColor(group, QPalette::Text, text);
        q.setColor(group, QPalette::PlaceholderText, p.textMuted);
        q.setColor(group, QPalette::Button, p.surface);
        q.setColor(group, QPalette::ButtonText, text);
        q.setColor(group, QPalette::BrightText, p.onError);
        q.setColor(group, QPalette::Highlight, selection);
        q.setColor(group, QPalette::HighlightedText, text);
        q.setColor(group, QPalette::ToolTipBase, p.surfaceRaised);
        q.setColor(group, QPalette::ToolTipText, p.text);
        q.setColor(group, QPalette::Link, p.accent);
        q.setColor(group, QPalette::LinkVisited, p.accent);
        q.setColor(group, QPalette::Light, p.surfaceRaised);
        q.setColor(group, QPalette::Midlight, p.border);
        q.setColor(group, QPalette::Mid, p.borderStrong);
        q.setColor(group, QPalette::Dark, p.borderStrong);
        q.setColor(group, QPalette::Shadow, p.isDark() ? QColor(Qt::black) : p.borderStrong);
    }
    return q;
}

void AppTheme::apply() const
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    if (!platformPalette())
        platformPalette() = QGuiApplication::palette();
    // The style draws every control from the current theme when it paints,
    // so a new theme is a new palette and a repaint; fonts (and with them the
    // layout) change only with the scale or the text language.
    static bool styleInstalled = false;
    const bool newFonts = std::exchange(textFonts().pending, false) || !styleInstalled || currentTheme().scale() != _scale;
    if (!styleInstalled) {
        QApplication::setStyle(new TonoscopeStyle);
        styleInstalled = true;
    }
    currentTheme() = *this;
    QApplication::setPalette(qtPalette());
    if (newFonts)
        QApplication::setFont(font(TextStyle::bodyMedium));
    // Qt hands a new application palette and font to the widgets through
    // posted events, one turn of the event loop later. Handed to every window
    // now, they reach each whole tree parents first (the posted events find
    // nothing left to do), so every widget has its new colours and fonts
    // before the looks below are renewed and before anyone hears of the
    // change: a component that restyles from its own palette, or a window that
    // measures its menu bar, sees the new theme and not the one before.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QEvent paletteChange(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(window, &paletteChange);
        if (newFonts) {
            QEvent fontChange(QEvent::ApplicationFontChange);
            QCoreApplication::sendEvent(window, &fontChange);
        }
    }
    WidgetLooks::applyApplication(*this, newFonts);
    emit notifier()->looksChanged();
    emit notifier()->changed();
}
