#include "theme/widget_looks.h"

#include "theme/app_theme.h"
#include "theme/style_parts.h"
#include "theme/style_properties.h"
#include "theme/theme_follower.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
// Logical sizes.
constexpr double railLabelSize = 11;
constexpr double toolTipTextSize = 12;

// The kinds of look a widget can have; decided when the widget is polished
// (the properties that ask for one are set before that, or followed by a new
// polish), so a theme change looks nothing up by name.
enum class Look { none, label, railItem, navigationRail, comboList, toolButton, progressBar, classFont };

struct LookSpec {
    Look look = Look::none;
    TextStyle style = TextStyle::bodyMedium; // for Look::label
};

// Widgets that follow the theme here, by address: those with a look of their
// own, with a style sheet of their own, and combo boxes. Each has a follower
// (made once, gone with the widget) that renews it on a theme change.
struct Followed {
    LookSpec look;
    double scale = 0; // of the theme the widget last took
};

QHash<QWidget *, Followed> &followed()
{
    static QHash<QWidget *, Followed> widgets;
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

// The look `widget` asks for. `owned` says the widget's font or palette came
// from here, so it may be replaced.
LookSpec lookOf(QWidget *widget, bool owned)
{
    if (const std::optional<TextStyle> style = textStyleOf(widget); style && qobject_cast<QLabel *>(widget))
        return {Look::label, *style};
    if (widget->property(StyleProperty::railItem).toBool())
        return {Look::railItem};
    if (widget->property(StyleProperty::navigationRail).toBool())
        return {Look::navigationRail};
    // A combo box's drop-down list sits on the raised surface of menus.
    if (qobject_cast<QAbstractItemView *>(widget) && widget->parentWidget() &&
        widget->parentWidget()->inherits("QComboBoxPrivateContainer"))
        return {Look::comboList};
    // Icon buttons draw their content in the secondary text colour; the style
    // paints their labels so, and code that makes an icon for a tool button
    // (the title bar's buttons) takes its colour from the button's palette.
    if (qobject_cast<QToolButton *>(widget) && (owned || !widget->testAttribute(Qt::WA_SetPalette)))
        return {Look::toolButton};
    // Progress bars are thin lines; Qt would make them as tall as a text line.
    if (auto *bar = qobject_cast<QProgressBar *>(widget); bar && bar->orientation() == Qt::Horizontal &&
                                                          (owned || bar->maximumHeight() > StyleParts::progressBarHeight()))
        return {Look::progressBar};
    if (classFont(widget, AppTheme::current()) && (owned || !widget->testAttribute(Qt::WA_SetFont)))
        return {Look::classFont};
    return {Look::none};
}

void applyLook(QWidget *widget, const LookSpec &entry)
{
    using WidgetLooks::setColor;
    using WidgetLooks::setFont;
    const AppTheme &theme = AppTheme::current();
    const Palette &p = theme.palette();
    switch (entry.look) {
    case Look::label:
        setFont(widget, theme.font(entry.style));
        setColor(widget, {QPalette::WindowText}, theme.color(entry.style));
        break;
    case Look::railItem:
        setFont(widget, theme.font(railLabelSize, fontWeightRegular));
        break;
    case Look::navigationRail:
        setColor(widget, {QPalette::Window}, p.surface);
        break;
    case Look::comboList:
        setColor(widget, {QPalette::Base}, p.surfaceRaised);
        break;
    case Look::toolButton: {
        const QPalette current = widget->palette();
        if (widget->testAttribute(Qt::WA_SetPalette) &&
            current.color(QPalette::Active, QPalette::ButtonText) == p.textSecondary &&
            current.color(QPalette::Inactive, QPalette::ButtonText) == p.textSecondary &&
            current.color(QPalette::Disabled, QPalette::ButtonText) == p.textMuted)
            break;
        QPalette palette = current;
        palette.setColor(QPalette::Active, QPalette::ButtonText, p.textSecondary);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, p.textSecondary);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, p.textMuted);
        widget->setPalette(palette);
        break;
    }
    case Look::progressBar:
        widget->setMaximumHeight(StyleParts::progressBarHeight());
        break;
    case Look::classFont:
        setFont(widget, *classFont(widget, theme));
        break;
    case Look::none:
        break;
    }
}
void renew(QWidget *widget, bool comboBox)
{
    const auto entry = followed().find(widget);
    if (entry == followed().end())
        return;
    const double scale = AppTheme::current().scale();
    const bool newScale = std::exchange(entry->scale, scale) != scale;
    // A widget with a style sheet of its own keeps the palette it was
    // polished with; polished again (which renews its look too), it takes
    // the new one.
    if (!widget->styleSheet().isEmpty())
        widget->setStyleSheet(widget->styleSheet());
    else if (entry->look.look != Look::none)
        applyLook(widget, entry->look);
    // A combo box forgets its least size only when told that the style
    // changed (a new font renews just its preferred size); at a new scale
    // the style's measures have changed.
    if (newScale && comboBox) {
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &styleChange);
    }
}
} // namespace

namespace WidgetLooks {
bool setFont(QWidget *widget, const QFont &font)
{
    if (widget->testAttribute(Qt::WA_SetFont) && widget->font() == font)
        return false;
    widget->setFont(font);
    return true;
}

void setColor(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const QColor &color)
{
    QPalette palette = widget->palette();
    if (widget->testAttribute(Qt::WA_SetPalette) &&
        std::all_of(roles.begin(), roles.end(), [&](QPalette::ColorRole role) { return palette.color(role) == color; }))
        return;
    for (const QPalette::ColorRole role : roles)
        palette.setColor(role, color);
    widget->setPalette(palette);
}

void applyApplication(const AppTheme &theme, bool newFonts)
{
    QToolTip::setPalette(theme.qtPalette());
    if (newFonts)
        QToolTip::setFont(theme.font(toolTipTextSize, fontWeightMedium));
}

void polish(QWidget *widget)
{
    auto &widgets = followed();
    const auto known = widgets.find(widget);
    const bool owned = known != widgets.end() && known->look.look != Look::none;
    const LookSpec look = lookOf(widget, owned);
    if (look.look != Look::none)
        applyLook(widget, look);
    if (known != widgets.end()) {
        known->look = look;
        return;
    }
    const bool comboBox = qobject_cast<QComboBox *>(widget) != nullptr;
    if (look.look == Look::none && !comboBox && widget->styleSheet().isEmpty())
        return;
    widgets.insert(widget, {look, AppTheme::current().scale()});
    QObject::connect(widget, &QObject::destroyed, [widget] { followed().remove(widget); });
    followTheme(widget, [widget, comboBox] { renew(widget, comboBox); }, ThemePhase::looks);
}

} // namespace WidgetLooks
