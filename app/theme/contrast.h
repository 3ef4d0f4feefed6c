#pragma once
// Contrast as people with low vision need it: the relative-luminance ratio of
// two colours (1 : 1 for equal colours, 21 : 1 for black on white). Text needs
// 4.5 : 1 against what it sits on, large text and the parts of controls 3 : 1.
#include <QColor>

class Palette;

namespace contrast {
inline constexpr double text = 4.5;
inline constexpr double large = 3.0;
inline constexpr double control = 3.0;

// The colour's relative luminance, 0 (black) to 1 (white); alpha is ignored.
double luminance(const QColor &color);
// The ratio of the lighter to the darker colour's luminance, from 1 to 21.
double ratio(const QColor &a, const QColor &b);
// `color` painted at its alpha over an opaque `background`.
QColor over(const QColor &color, const QColor &background);
// Of white and near-black, the text colour that reads best on `fill`.
QColor textOn(const QColor &fill);
} // namespace contrast

// The colours of text and of control parts, per theme, derived from the theme
// tokens. The tokens accent, success, warning and error are fill colours;
// text in their hue takes these shades, which reach 4.5 : 1 on every surface
// level and on the soft tints of their own hue.
namespace readable {
// Outlines and thumbs of controls a user must find (an off switch, a chip that
// is off, a channel toggle): at least 3 : 1 against every surface level.
QColor controlOutline(const Palette &palette);
QColor accentText(const Palette &palette);
QColor successText(const Palette &palette);
QColor warningText(const Palette &palette);
QColor errorText(const Palette &palette);
// The fill of buttons that stop or destroy (Panic): white reads on it at 4.5 : 1.
QColor errorFill(const Palette &palette);
} // namespace readable
