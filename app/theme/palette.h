#pragma once
// The colour tokens of the two themes. Screens and components never use colour
// literals; they ask the current theme's palette for a token by its role.
#include <QColor>

enum class Brightness { light, dark };

class Palette {
public:
    // The only two instances: every theme is built from one of them.
    static const Palette &light();
    static const Palette &dark();
    static const Palette &of(Brightness brightness);

    Palette(const Palette &) = delete;
    Palette &operator=(const Palette &) = delete;

    bool isDark() const { return brightness == Brightness::dark; }

    // Tints over the accent and error colours; translucent on purpose so that
    // they read the same on every surface level.
    QColor accentSoft() const;
    QColor errorSoft() const;
    QColor onAccentSoft() const;

    const QColor background;
    const QColor surface;
    const QColor surfaceRaised;
    const QColor surfaceHover;
    const QColor surfaceStrong;
    const QColor text;
    const QColor textSecondary;
    const QColor textMuted;
    const QColor border;
    const QColor borderStrong;
    const QColor accent;
    const QColor onAccent;
    const QColor success;
    const QColor warning;
    const QColor error;
    const QColor onError;
    const Brightness brightness;

private:
    struct Tokens {
        QRgb background, surface, surfaceRaised, surfaceHover, surfaceStrong;
        QRgb text, textSecondary, textMuted, border, borderStrong;
        QRgb accent, onAccent, success, warning, error, onError;
    };
    Palette(Brightness brightness, const Tokens &tokens);
};

// A colour at the given opacity (0..1), keeping its hue.
QColor withOpacity(const QColor &color, double opacity);
