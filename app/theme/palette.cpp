#include "theme/palette.h"

Palette::Palette(Brightness brightness, const Tokens &t)
    : background(t.background)
    , surface(t.surface)
    , surfaceRaised(t.surfaceRaised)
    , surfaceHover(t.surfaceHover)
    , surfaceStrong(t.surfaceStrong)
    , text(t.text)
    , textSecondary(t.textSecondary)
    , textMuted(t.textMuted)
    , border(t.border)
    , borderStrong(t.borderStrong)
    , accent(t.accent)
    , onAccent(t.onAccent)
    , success(t.success)
    , warning(t.warning)
    , error(t.error)
    , onError(t.onError)
    , brightness(brightness)
{
}

const Palette &Palette::light()
{
    static const Palette palette(Brightness::light,
                                 {
                                     .background = 0xF7F7F8,
                                     .surface = 0xFFFFFF,
                                     .surfaceRaised = 0xFFFFFF,
                                     .surfaceHover = 0xF0F0F3,
                                     .surfaceStrong = 0xE9E9EE,
                                     .text = 0x1A1A1F,
                                     .textSecondary = 0x5B5B64,
                                     .textMuted = 0x686871,
                                     .border = 0xE7E7EA,
                                     .borderStrong = 0xD4D4DA,
                                     .accent = 0x5B58D6,
                                     .onAccent = 0xFFFFFF,
                                     .success = 0x2F8F5B,
                                     .warning = 0xB57F1A,
                                     .error = 0xD23F44,
                                     .onError = 0xFFFFFF,
                                 });
    return palette;
}

const Palette &Palette::dark()
{
    static const Palette palette(Brightness::dark,
                                 {
                                     .background = 0x101012,
                                     .surface = 0x161619,
                                     .surfaceRaised = 0x1C1C20,
                                     .surfaceHover = 0x232328,
                                     .surfaceStrong = 0x2A2A31,
                                     .text = 0xF2F2F5,
                                     .textSecondary = 0xA1A1AA,
                                     .textMuted = 0x93939D,
                                     .border = 0x26262D,
                                     .borderStrong = 0x34343C,
                                     .accent = 0x6360E6,
                                     .onAccent = 0xFFFFFF,
                                     .success = 0x4FB57E,
                                     .warning = 0xD6A94E,
                                     .error = 0xE5565B,
                                     .onError = 0xFFFFFF,
                                 });
    return palette;
}

const Palette &Palette::of(Brightness brightness)
{
    return brightness == Brightness::dark ? dark() : light();
}

QColor Palette::accentSoft() const
{
    return withOpacity(accent, isDark() ? 0.16 : 0.10);
}

QColor Palette::errorSoft() const
{
    return withOpacity(error, isDark() ? 0.16 : 0.12);
}

QColor Palette::onAccentSoft() const
{
    return isDark() ? QColor(0xC9C8FF) : QColor(0x4A47C4);
}

QColor withOpacity(const QColor &color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}
