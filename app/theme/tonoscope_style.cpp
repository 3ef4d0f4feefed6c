#include "theme/tonoscope_style.h"

#include "theme/app_theme.h"
#include "theme/style_parts.h"
#include "theme/style_properties.h"
#include "theme/widget_looks.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>

using namespace StyleParts;

namespace {
// Shown after the pointer rests this long; components may set their own.
constexpr int toolTipDelayMs = 450;

bool isCard(const QWidget *widget)
{
    return widget && widget->property(StyleProperty::card).toBool();
}

bool isTextEdit(const QWidget *widget)
{
    return qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}
// The rows of a combo box's drop-down list.
bool isComboList(const QWidget *widget)
{
    return qobject_cast<const QAbstractItemView *>(widget) && widget->parentWidget() &&
           widget->parentWidget()->inherits("QComboBoxPrivateContainer");
}

// The window a combo box's list opens in. It is a plain rectangle, so its
// frame is square: round corners would leave the window's own colour
// showing in them.
bool isComboPopup(const QWidget *widget)
{
    return widget && widget->inherits("QComboBoxPrivateContainer");
}

// A drop-down row like a menu item: padded, a rounded highlight under the
// pointer or the current entry, the text in the text colour.
void drawComboListItem(const QStyleOption *option, QPainter *painter)
{
    const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
    if (item == nullptr)
        return;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool selected = option->state & QStyle::State_Selected;
    const bool hovered = enabled && (option->state & QStyle::State_MouseOver);
    const QRect box = option->rect.adjusted(theme.px(4), theme.px(1), -theme.px(4), -theme.px(1));
    if (selected || hovered)
        paintBox(painter, box, theme.px(6), selected ? p.accentSoft() : p.surfaceHover);
    const QRect text = box.adjusted(theme.px(8), 0, -theme.px(8), 0);
    painter->save();
    painter->setFont(item->font);
    painter->setPen(enabled ? p.text : p.textMuted);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      QFontMetrics(item->font).elidedText(item->text, Qt::ElideRight, text.width()));
    painter->restore();
}
} // namespace

TonoscopeStyle::TonoscopeStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int TonoscopeStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const AppTheme &theme = AppTheme::current();
    switch (metric) {
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
    case PM_ToolBarIconSize:
    case PM_TabBarIconSize:
    case PM_ListViewIconSize:
        return theme.px(18);
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return theme.px(16);
    case PM_SliderThickness:
        return theme.px(22);
    case PM_SliderLength:
    case PM_SliderControlThickness:
        return theme.px(16);
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return theme.px(8);
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_ButtonDefaultIndicator:
        return 0;
    case PM_DefaultFrameWidth:
        // Lists and tables draw no frame; text areas have the fields' border.
        if (qobject_cast<const QAbstractItemView *>(widget))
            return 0;
        if (isTextEdit(widget))
            return fieldBorder() + theme.px(4);
        break;
    case PM_ScrollBarExtent:
        return theme.px(10);
    case PM_ScrollBarSliderMin:
        return theme.px(24);
    case PM_TabBarTabHSpace:
        return tabHorizontalSpace();
    case PM_TabBarTabVSpace:
        return tabVerticalSpace();
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
    case PM_TabBarBaseOverlap:
    case PM_TabBarBaseHeight:
        return 0;
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return theme.px(4);
    case PM_SubMenuOverlap:
        return 0;
    case PM_MenuBarPanelWidth:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
        return 0;
    case PM_ToolTipLabelFrameWidth:
        return theme.px(4);
    case PM_SplitterWidth:
        return 1;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int TonoscopeStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return toolTipDelayMs;
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_UnderlineShortcut:
    case SH_ScrollBar_ContextMenu:
    // The window's content draws its own edges: no gap under the menu bar.
    case SH_MainWindow_SpaceBelowMenuBar:
        return 0;
    case SH_ComboBox_Popup:
        // A combo box opens its list below the field, where the height limit
        // of the list holds, not as a menu over it.
        return 0;
    case SH_Menu_Mask:
    case SH_ToolTip_Mask:
        // Menus and tooltips are windows of their own: their round corners
        // need a window shape.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData); mask && option) {
            const AppTheme &theme = AppTheme::current();
            mask->region = roundedMask(option->rect, theme.px(hint == SH_Menu_Mask ? 8 : 6));
            return 1;
        }
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void TonoscopeStyle::polish(QWidget *widget)
{
    // Tabs are as wide as their labels, with the indicator under the label
    // only, and no base line under the bar.
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        tabs->setExpanding(false);
        tabs->setDrawBase(false);
        tabs->setAttribute(Qt::WA_Hover);
    }
    // Dialogs are raised above the page: the style paints their background,
    // so their pages keep the page colour of the application palette.
    if (qobject_cast<QDialog *>(widget))
        widget->setAttribute(Qt::WA_StyledBackground);
    // Tooltips keep wider padding left and right than above and below.
    if (widget->inherits("QTipLabel")) {
        const int pad = AppTheme::current().px(4);
        widget->setContentsMargins(pad, 0, pad, 0);
    }
    QProxyStyle::polish(widget);
    WidgetLooks::polish(widget);
}

void TonoscopeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        drawCheckIndicator(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadioIndicator(option, painter);
        return;
    case PE_IndicatorArrowDown:
        drawChevron(option, painter, Qt::DownArrow);
        return;
    case PE_IndicatorArrowUp:
        drawChevron(option, painter, Qt::UpArrow);
        return;
    case PE_PanelLineEdit:
        // Embedded editors (spin and combo boxes) have no frame: the box draws it.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && frame->lineWidth > 0)
            drawFieldFrame(option, painter, widget);
        return;
    case PE_FrameLineEdit:
        return;
    case PE_Frame:
        if (isTextEdit(widget)) {
            drawFieldFrame(option, painter, widget);
            return;
        }
        if (qobject_cast<const QAbstractItemView *>(widget))
            return;
        break;
    case PE_FrameFocusRect:
        if (qobject_cast<const QAbstractItemView *>(widget))
            return;
        break;
    case PE_FrameTabWidget:
    case PE_FrameTabBarBase:
        return;
    case PE_PanelMenu:
    case PE_FrameMenu:
        drawMenuPanel(option, painter);
        return;
    case PE_PanelMenuBar:
        painter->fillRect(option->rect, AppTheme::current().palette().background);
        return;
    case PE_PanelTipLabel:
        drawToolTipPanel(option, painter);
        return;
    case PE_Widget:
        if (widget && widget->property(StyleProperty::navigationRail).toBool()) {
            painter->fillRect(option->rect, AppTheme::current().palette().surface);
            return;
        }
        if (isCard(widget)) {
            drawCard(option, painter);
            return;
        }
        if (qobject_cast<const QDialog *>(widget)) {
            painter->fillRect(option->rect, AppTheme::current().palette().surfaceRaised);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TonoscopeStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    switch (element) {
    case CE_PushButton:
    case CE_PushButtonBevel:
        drawPushButton(baseStyle(), option, painter, widget);
        return;
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
    case CE_ScrollBarFirst:
    case CE_ScrollBarLast:
        return;
    case CE_ProgressBar:
        drawProgressBar(baseStyle(), option, painter, widget);
        return;
    case CE_ProgressBarGroove:
    case CE_ProgressBarContents:
    case CE_ProgressBarLabel:
        return;
    case CE_TabBarTabShape:
        drawTabShape(option, painter);
        return;
    case CE_TabBarTabLabel:
        drawTabLabel(option, painter);
        return;
    case CE_MenuItem:
        drawMenuItem(option, painter, widget);
        return;
    case CE_MenuBarItem:
        drawMenuBarItem(option, painter);
        return;
    case CE_MenuBarEmptyArea:
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, element == CE_MenuBarEmptyArea ? AppTheme::current().palette().background
                                                                        : AppTheme::current().palette().surfaceRaised);
        return;
    case CE_HeaderSection:
        drawHeaderSection(option, painter);
        return;
    case CE_HeaderLabel:
        drawHeaderLabel(baseStyle(), option, painter, widget);
        return;
    case CE_Splitter:
        painter->fillRect(option->rect, AppTheme::current().palette().border);
        return;
    case CE_ItemViewItem:
        if (isComboList(widget)) {
            drawComboListItem(option, painter);
            return;
        }
        break;
    case CE_ShapedFrame:
        if (isComboPopup(widget)) {
            const Palette &p = AppTheme::current().palette();
            painter->fillRect(option->rect, p.surfaceRaised);
            painter->save();
            painter->setPen(p.border);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        if (isCard(widget)) {
            drawCard(option, painter);
            return;
        }
        if (isTextEdit(widget)) {
            drawFieldFrame(option, painter, widget);
            return;
        }
        if (qobject_cast<const QAbstractItemView *>(widget))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TonoscopeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                        QPainter *painter, const QWidget *widget) const
{
    switch (control) {
    case CC_ToolButton:
        drawToolButton(baseStyle(), option, painter, widget);
        return;
    case CC_SpinBox:
        drawSpinBox(option, painter, widget);
        return;
    case CC_ComboBox:
        drawComboBox(option, painter, widget);
        return;
    case CC_Slider:
        drawSlider(baseStyle(), option, painter, widget);
        return;
    case CC_ScrollBar:
        drawScrollBar(option, painter);
        return;
    default:
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
}

QSize TonoscopeStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                       const QWidget *widget) const
{
    switch (type) {
    case CT_PushButton:
        return pushButtonSize(option, contents, widget);
    case CT_ToolButton:
        return toolButtonSize(option, contents, widget);
    case CT_LineEdit:
        return lineEditSize(option, contents);
    case CT_SpinBox:
        return spinBoxSize(contents);
    case CT_ComboBox:
        return comboBoxSize(contents, widget);
    case CT_ProgressBar:
        return progressBarSize(option, contents);
    case CT_TabBarTab:
        return tabSize(contents);
    case CT_MenuItem:
        return menuItemSize(option, contents);
    case CT_MenuBarItem:
        return menuBarItemSize(contents);
    case CT_HeaderSection:
        return headerSectionSize(option);
    case CT_ItemViewItem:
        if (isComboList(widget)) {
            // Rows as tall as menu items, with room for the padding on both sides.
            const AppTheme &theme = AppTheme::current();
            const QSize base = QProxyStyle::sizeFromContents(type, option, contents, widget);
            return {base.width() + theme.px(24), std::max(base.height() + theme.px(10), theme.px(30))};
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect TonoscopeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                     const QWidget *widget) const
{
    switch (control) {
    case CC_SpinBox:
        return spinBoxRect(option, subControl);
    case CC_ComboBox:
        return comboBoxRect(option, subControl, widget);
    case CC_ScrollBar:
        return scrollBarRect(option, subControl);
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

QRect TonoscopeStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    switch (element) {
    case SE_LineEditContents:
        return lineEditContents(option);
    default:
        return QProxyStyle::subElementRect(element, option, widget);
    }
}
