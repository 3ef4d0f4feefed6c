#pragma once
// The fonts and colours of the theme that belong to widgets rather than to
// their drawing: the label fonts of buttons, tabs and header sections, the
// content colour of tool buttons, tooltips, and the looks that dynamic properties
// ask for (a QLabel's text style, the navigation rail's surface and its items'
// small labels). TonoscopeStyle gives a widget its look when it is polished; a
// theme change renews only the widgets that have one. (Qt's per-class fonts
// and palettes do not reach widgets that exist already, so they are not used.)
class AppTheme;
class QWidget;

namespace WidgetLooks {
// The tooltips' palette and font. `newScale` is false when only colours
// changed: fonts are left alone then.
void applyApplication(const AppTheme &theme, bool newScale);
// Gives `widget` the look its properties ask for, and has it follow the theme
// (see theme_follower.h: at once while visible, else when next shown) when it
// has a look, a style sheet of its own, or is a combo box.
void polish(QWidget *widget);
// Renews a followed widget for the current theme: its look, what Qt keeps of
// the theme before in a widget with a style sheet of its own (colours), and in
// a combo box (sizes, at a new scale).
void renew(QWidget *widget, bool comboBox);
} // namespace WidgetLooks
