#pragma once
// The drawing and measuring behind TonoscopeStyle, one function per kind of
// control, grouped by file (buttons, fields, bars, menus). Every function reads
// the current theme's tokens and scale when it runs, so a theme change needs
// no per-widget work beyond a repaint and, for a new scale, a new layout.
//
// `base` is the style TonoscopeStyle wraps (Fusion); parts hand it the pieces
// they do not draw themselves (icons, elided labels, tick marks).
#include <QColor>
#include <QMargins>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStyle>

class QPainter;
class QStyleOption;
class QStyleOptionComplex;
class QWidget;

namespace StyleParts {
// A rounded box inside `rect`: `fill` (may be transparent) and, when
// `borderWidth` is above 0, an outline that wide in `border`, kept inside rect.
void paintBox(QPainter *painter, const QRect &rect, qreal radius, const QColor &fill, const QColor &border = QColor(),
              qreal borderWidth = 0);

// Buttons (style_buttons.cpp)
void drawPushButton(const QStyle *base, const QStyleOption *option, QPainter *painter, const QWidget *widget);
QSize pushButtonSize(const QStyleOption *option, const QSize &contents, const QWidget *widget);
void drawToolButton(const QStyle *base, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget);
QSize toolButtonSize(const QStyleOption *option, const QSize &contents, const QWidget *widget);
void drawCheckIndicator(const QStyleOption *option, QPainter *painter);
void drawRadioIndicator(const QStyleOption *option, QPainter *painter);
// A chevron pointing up, down, left or right, centred in the option's rect.
void drawChevron(const QStyleOption *option, QPainter *painter, Qt::ArrowType direction);

// Text fields, spin boxes and combo boxes (style_fields.cpp)
// The field's frame: fill, border, focus and error border.
void drawFieldFrame(const QStyleOption *option, QPainter *painter, const QWidget *widget);
int fieldBorder();
QMargins fieldPadding();
QRect lineEditContents(const QStyleOption *option);
QSize lineEditSize(const QStyleOption *option, const QSize &contents);
void drawSpinBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget);
QRect spinBoxRect(const QStyleOptionComplex *option, QStyle::SubControl control);
QSize spinBoxSize(const QSize &contents);
void drawComboBox(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget);
QRect comboBoxRect(const QStyleOptionComplex *option, QStyle::SubControl control, const QWidget *widget);
QSize comboBoxSize(const QSize &contents, const QWidget *widget);

// Sliders, scroll bars, progress bars, splitters (style_bars.cpp)
void drawSlider(const QStyle *base, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget);
void drawScrollBar(const QStyleOptionComplex *option, QPainter *painter);
QRect scrollBarRect(const QStyleOptionComplex *option, QStyle::SubControl control);
void drawProgressBar(const QStyle *base, const QStyleOption *option, QPainter *painter, const QWidget *widget);
QSize progressBarSize(const QStyleOption *option, const QSize &contents);
// A horizontal bar's thickness; the bar grows no taller.
int progressBarHeight();

// Menus, the menu bar, tooltips, tabs, header sections, cards (style_menus.cpp)
void drawMenuPanel(const QStyleOption *option, QPainter *painter);
void drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget);
QSize menuItemSize(const QStyleOption *option, const QSize &contents);
void drawMenuBarItem(const QStyleOption *option, QPainter *painter);
QSize menuBarItemSize(const QSize &contents);
void drawToolTipPanel(const QStyleOption *option, QPainter *painter);
// A rounded outline for menus and tooltips, which are windows of their own.
QRegion roundedMask(const QRect &rect, int radius);
void drawTabShape(const QStyleOption *option, QPainter *painter);
void drawTabLabel(const QStyleOption *option, QPainter *painter);
QSize tabSize(const QSize &contents);
int tabHorizontalSpace();
int tabVerticalSpace();
void drawHeaderSection(const QStyleOption *option, QPainter *painter);
void drawHeaderLabel(const QStyle *base, const QStyleOption *option, QPainter *painter, const QWidget *widget);
QSize headerSectionSize(const QStyleOption *option);
void drawCard(const QStyleOption *option, QPainter *painter);
} // namespace StyleParts
