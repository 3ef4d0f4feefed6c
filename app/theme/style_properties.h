#pragma once
// Dynamic properties through which screens pick a variant of a standard
// widget's look (set before the widget is shown, or call style()->polish()
// after changing them); TonoscopeStyle draws them from the theme:
//   QLabel       textStyle   = a textStyleName() ("titleLarge", "bodySmall", …)
//   QPushButton  buttonStyle = "filled" | "danger" | "text" (unset: outlined)
//   QPushButton  segment     = "first" | "middle" | "last" | "only" (see SegmentedButton)
//   QComboBox    bareCombo   = true: only the current entry's text, no frame and no arrow
//                (a choice inside a header that draws its own marks)
//   QLineEdit    error       = true: the field shows the error border
//   QFrame       card        = true: a raised card with border and rounded corners
//   QToolButton  iconButton  = true: an icon button at least 32 by 32
//   QWidget      navigationRail = true; QToolButton railItem = true, checkable
namespace StyleProperty {
inline constexpr const char *textStyle = "textStyle";
inline constexpr const char *buttonStyle = "buttonStyle";
inline constexpr const char *segment = "segment";
inline constexpr const char *error = "error";
inline constexpr const char *bareCombo = "bareCombo";
inline constexpr const char *card = "card";
inline constexpr const char *iconButton = "iconButton";
inline constexpr const char *navigationRail = "navigationRail";
inline constexpr const char *railItem = "railItem";
} // namespace StyleProperty
