/*
 * Colour arithmetic for legibility checks. Relative luminance and the contrast ratio follow the
 * WCAG formulas, and over() flattens a translucent colour onto its background. readable gives
 * fixed text and outline colours, one for dark palettes and one for light ones.
 */
#include "theme/contrast.h"

#include "theme/palette.h"

#include <algorithm>
#include <cmath>

namespace contrast {

double luminance(const QColor &color)
{
    const auto linear = [](double channel) {
        // Converts one sRGB channel in 0..1 to linear light before weighting.
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Argument order does not matter. The ratio runs from 1 for equal luminance to 21 for black on
    // white: (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor &color, const QColor &background)
{
    // Only the top colour's alpha counts; the result is opaque and ignores the background's alpha.
    const double alpha = color.alphaF();
    const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1.0 - alpha); };
    return QColor::fromRgbF(static_cast<float>(mix(color.redF(), background.redF())),
                            static_cast<float>(mix(color.greenF(), background.greenF())),
                            static_cast<float>(mix(color.blueF(), background.blueF())));
}

QColor textOn(const QColor &fill)
{
    const QColor white(0xFFFFFF);
    const QColor dark(0x15151A);
    // White is chosen on a tie.
    return ratio(white, fill) >= ratio(dark, fill) ? white : dark;
}

} // namespace contrast

namespace readable {

QColor controlOutline(const Palette &palette)
{
    return palette.isDark() ? QColor(0x75757F) : QColor(0x85858F);
}

QColor accentText(const Palette &palette)
{
    return palette.isDark() ? QColor(0xA9A7FF) : QColor(0x4B48C8);
}

QColor successText(const Palette &palette)
{
    return palette.isDark() ? QColor(0x6FCB98) : QColor(0x1F6E44);
}

QColor warningText(const Palette &palette)
{
    return palette.isDark() ? QColor(0xE0B35A) : QColor(0x8A5F0E);
}

QColor errorText(const Palette &palette)
{
    return palette.isDark() ? QColor(0xF08286) : QColor(0xB5282E);
}

QColor errorFill(const Palette &)
{
    return QColor(0xC4323A);
}

} // namespace readable
