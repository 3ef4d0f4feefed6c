#pragma once
// The application theme: one palette at one UI scale. Applying a theme sets the
// whole application's Qt palette and fonts (TonoscopeStyle draws the controls
// from the current theme) and tells every themed component to restyle, so a
// theme or scale change shows at once.
//
// The theme is application-wide because Qt's palette and style are; both
// windows follow the same preferences, so they always agree on it.
#include "core/prefs/preference_enums.h"
#include "theme/palette.h"
#include "theme/text_style.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringView>

class ThemeNotifier : public QObject {
    Q_OBJECT
signals:
    // Emitted first when a theme was applied: standard widgets take their
    // looks (fonts, colours, style sheets) on it, before any component
    // restyles and measures them.
    void looksChanged();
    // Emitted after a theme was applied; components restyle themselves on it.
    void changed();
};

class AppTheme {
public:
    static constexpr double minScale = 0.8;
    static constexpr double maxScale = 2.0;

    static AppTheme light();
    static AppTheme dark();
    // The theme a preference asks for; `system` resolves with systemPrefersDark().
    static AppTheme forMode(ThemeModePref mode, double scale = 1.0);

    // Qt 6.4 cannot tell the desktop's colour scheme directly. The platform
    // palette (kept from before the first theme replaced it) decides: a dark
    // window colour means a dark desktop, which is what KDE and other palette-
    // providing desktops report. GNOME's platform theme gives no palette in
    // Qt 6.4, so a GTK_THEME variant ":dark" also counts. From Qt 6.5 on the
    // platform's colour scheme is asked first.
    static bool systemPrefersDark();
    static bool prefersDark(const QPalette &platformPalette, const QString &gtkTheme = QString());

    // The theme last applied; the light theme at scale 1 before any.
    static const AppTheme &current();

    // The language the texts are in. Japanese, Korean and Chinese fonts put
    // their script's own face before the desktop's default, so Latin digits
    // and letters in their texts come from the same face as the rest.
    // Returns whether the fonts change; apply() then sets them.
    static bool setTextLanguage(QStringView language);
    static ThemeNotifier *notifier();

    // A factor that is not a number above 0 counts as 1; others are clamped
    // to minScale..maxScale.
    AppTheme withScale(double factor) const;

    const Palette &palette() const { return *_palette; }
    bool isDark() const { return _palette->isDark(); }
    double scale() const { return _scale; }

    // Logical pixels at this scale, rounded to whole device-independent pixels.
    int px(double logical) const;
    qreal dp(double logical) const { return logical * _scale; }
    // A width or height on screen, in the logical pixels layout rules speak of.
    double logical(int pixels) const { return pixels / _scale; }

    // Point size that renders a font `logicalSize` logical pixels high.
    qreal pointSize(double logicalSize) const;
    QFont font(double logicalSize, int weight = fontWeightRegular, double letterSpacing = 0) const;
    QFont font(TextStyle style) const;
    QColor color(TextStyle style) const;
    QColor color(TextTone tone) const;

    QPalette qtPalette() const;

    // Sets palette and fonts of the running QApplication,
    // makes this the current theme and emits notifier()->changed().
    void apply() const;

private:
    AppTheme(const Palette &palette, double scale);
    static AppTheme build(const Palette &palette);

    const Palette *_palette;
    double _scale;
};
