#include "theme/widget_looks.h"

#include "theme/app_theme.h"
#include "theme/style_parts.h"
#include "theme/style_properties.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

#include <optional>

namespace {
// Logical sizes.
constexpr double railLabelSize = 11;
constexpr double toolTipTextSize = 12;

// Widgets with a look of their own, by address; an entry whose widget is gone
// is dropped on the next renewal.
QHash<QWidget *, QPointer<QWidget>> &remembered()
{
    static QHash<QWidget *, QPointer<QWidget>> widgets;
    return widgets;
}

std::optional<TextStyle> textStyleOf(const QWidget *widget)
{
    const QVariant value = widget->property(StyleProperty::textStyle);
    if (!value.isValid())
        return std::nullopt;
    const QString name = value.toString();
    for (const TextStyle style : allTextStyles) {
        if (textStyleName(style) == name)
            return style;
    }
    return std::nullopt;
}

void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// The font a kind of control takes instead of the application's; none for
// the rest. Only widgets whose font no one else set get it.
std::optional<QFont> classFont(const QWidget *widget, const AppTheme &theme)
{
    if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QTabBar *>(widget))
        return theme.font(13, fontWeightMedium);
    if (qobject_cast<const QHeaderView *>(widget))
        return theme.font(11.5, fontWeightSemibold);
    return std::nullopt;
}

// Applies the look; false when the widget has none. `owned` says the widget's
// font came from here, so it may be replaced.
bool applyLook(QWidget *widget, bool owned)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    if (const std::optional<TextStyle> style = textStyleOf(widget); style && qobject_cast<QLabel *>(widget)) {
        widget->setFont(theme.font(*style));
        setColor(widget, QPalette::WindowText, theme.color(*style));
        return true;
    }
    if (widget->property(StyleProperty::railItem).toBool()) {
        widget->setFont(theme.font(railLabelSize, fontWeightRegular));
        return true;
    }
    if (widget->property(StyleProperty::navigationRail).toBool()) {
        setColor(widget, QPalette::Window, p.surface);
        return true;
    }
    // A combo box's drop-down list sits on the raised surface of menus.
    if (qobject_cast<QAbstractItemView *>(widget) && widget->parentWidget() &&
        widget->parentWidget()->inherits("QComboBoxPrivateContainer")) {
        setColor(widget, QPalette::Base, p.surfaceRaised);
        return true;
    }
    // Icon buttons draw their content in the secondary text colour; the style
    // paints their labels so, and code that makes an icon for a tool button
    // (the title bar's buttons) takes its colour from the button's palette.
    if (qobject_cast<QToolButton *>(widget) && (owned || !widget->testAttribute(Qt::WA_SetPalette))) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, p.textSecondary);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, p.textSecondary);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, p.textMuted);
        widget->setPalette(palette);
        return true;
    }
    // Progress bars are thin lines; Qt would make them as tall as a text line.
    if (auto *bar = qobject_cast<QProgressBar *>(widget); bar && bar->orientation() == Qt::Horizontal &&
                                                          (owned || bar->maximumHeight() > StyleParts::progressBarHeight())) {
        bar->setMaximumHeight(StyleParts::progressBarHeight());
        return true;
    }
    if (const std::optional<QFont> font = classFont(widget, theme); font && (owned || !widget->testAttribute(Qt::WA_SetFont))) {
        widget->setFont(*font);
        return true;
    }
    return false;
}
} // namespace

namespace WidgetLooks {
void applyApplication(const AppTheme &theme, bool newScale)
{
    QToolTip::setPalette(theme.qtPalette());
    if (newScale)
        QToolTip::setFont(theme.font(toolTipTextSize, fontWeightMedium));
}

void polish(QWidget *widget)
{
    auto &widgets = remembered();
    const auto known = widgets.constFind(widget);
    const bool owned = known != widgets.cend() && known.value() == widget;
    if (applyLook(widget, owned))
        widgets.insert(widget, widget);
    else
        widgets.remove(widget);
}

void renew(bool newScale)
{
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *widget : all) {
        // A widget with a style sheet of its own keeps the palette it was
        // polished with; polished again, it takes the new one.
        if (!widget->styleSheet().isEmpty())
            widget->setStyleSheet(widget->styleSheet());
        // A combo box forgets its least size only when told that the style
        // changed (a new font renews just its preferred size); at a new scale
        // the style's measures have changed.
        if (newScale && qobject_cast<QComboBox *>(widget)) {
            QEvent styleChange(QEvent::StyleChange);
            QCoreApplication::sendEvent(widget, &styleChange);
        }
    }
    auto &widgets = remembered();
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (it.value().isNull() || !applyLook(it.value().data(), true)) {
            it = widgets.erase(it);
        } else {
            ++it;
        }
    }
}
} // namespace WidgetLooks
