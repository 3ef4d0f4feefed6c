#pragma once
// The fonts and colours of the theme that belong to widgets rather than to
// their drawing: the label fonts of buttons, tabs and header sections, the
// content colour of tool buttons, tooltips, and the looks that dynamic properties
// ask for (a QLabel's text style, the navigation rail's surface and its items'
// small labels). TonoscopeStyle gives a widget its look when it is polished; a
// theme change renews only the widgets that have one. (Qt's per-class fonts
// and palettes do not reach widgets that exist already, so they are not used.)
#include <QPalette>

#include <initializer_list>

class AppTheme;
class QColor;
class QFont;
class QWidget;

namespace WidgetLooks {
// The tooltips' palette and font. `newFonts` is false when only colours
// changed: fonts are left alone then.
void applyApplication(const AppTheme &theme, bool newFonts);
// Gives `widget` the look its properties ask for, and has it follow the theme
// (see theme_follower.h: at once while visible, else when next shown) when it
// has a look, a style sheet of its own, or is a combo box.
void polish(QWidget *widget);
// Setting a font or palette costs a propagation through the widget and its
// children even when nothing changes, and a theme change reaches every
// themed widget: these set only what differs. setFont says whether it did.
bool setFont(QWidget *widget, const QFont &font);
void setColor(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const QColor &color);
} // namespace WidgetLooks
