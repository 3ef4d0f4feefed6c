/*
 * Lays out the left rail as a vertical box with a stretch: destination buttons go above it and the
 * footer below it. The buttons sit in an exclusive QButtonGroup whose ids are the destination
 * indices, so a click emits destinationChosen with its index and currentIndex reads the checked
 * id. A change of destinations, compact mode, label samples or theme runs _restyle, which fixes
 * the rail's width and sets each button from the stored destination list.
 */
#include "navigation_rail.h"

#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <cmath>

namespace {
// Logical pixels of the rail's look; labels and padding as the application style draws them.
constexpr double compactWidth = 56;
constexpr double fullWidth = 72;
constexpr double iconSize = 20;
constexpr double labelSize = 11;
constexpr double buttonPadding = 4;
} // namespace

#include <QFontMetricsF>
#include <QToolButton>
#include <QVBoxLayout>

NavigationRail::NavigationRail(QWidget *parent) : QWidget(parent), _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("navigation-rail"));
    setProperty("navigationRail", true);
    setAttribute(Qt::WA_StyledBackground);
    // insertWidget(i) below places each button before this stretch, which keeps the footer at the
    // bottom.
    _layout->addStretch(1); // destinations above, the footer below
    _group.setExclusive(true);
    connect(&_group, &QButtonGroup::idClicked, this, &NavigationRail::destinationChosen);
    followTheme(this, &NavigationRail::_restyle);
}

void NavigationRail::setDestinations(const QList<Destination> &destinations)
{
    // Old buttons are deleted and new ones start unchecked, so currentIndex is -1 until
    // setCurrentIndex is called.
    for (QToolButton *button : std::as_const(_buttons)) {
        _group.removeButton(button);
        delete button;
    }
    _buttons.clear();
    _destinations = destinations;
    for (int i = 0; i < destinations.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(destinations[i].key);
        button->setProperty("railItem", true);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The rail's width is fixed (see _restyle); the buttons fill it.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        _group.addButton(button, i);
        _layout->insertWidget(i, button);
        _buttons.append(button);
    }
    _restyle();
}

void NavigationRail::setCurrentIndex(int index)
{
    // An index out of range is ignored and the checked button stays as it was.
    if (index >= 0 && index < _buttons.size())
        _buttons[index]->setChecked(true);
}

int NavigationRail::currentIndex() const
{
    // -1 when no button is checked.
    return _group.checkedId();
}

void NavigationRail::setCompact(bool compact)
{
    if (_compact == compact)
        return;
    _compact = compact;
    if (_footer)
        _footer->setProperty("compact", compact);
    _restyle();
}

void NavigationRail::setLabelSamples(const QStringList &labels)
{
    _labelSamples = labels;
    _restyle();
}

void NavigationRail::setFooter(QWidget *footer)
{
    // The previous footer is deleted; passing null leaves the rail without one.
    delete _footer;
    _footer = footer;
    if (_footer) {
        _footer->setProperty("compact", _compact);
        _layout->addWidget(_footer, 0, Qt::AlignHCenter);
    }
}

void NavigationRail::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    // Compact mode uses wider side margins around its narrower buttons.
    const int marginH = theme.px(_compact ? 8 : 4);
    _layout->setContentsMargins(marginH, theme.px(8), marginH, theme.px(12));
    _layout->setSpacing(theme.px(4));
    int width = theme.px(_compact ? compactWidth : fullWidth);
    if (!_compact) {
        // Selected labels are medium weight, so measure them that way.
        const QFontMetricsF metrics(theme.font(labelSize, fontWeightMedium));
        qreal widest = 0;
        for (const QString &label : std::as_const(_labelSamples))
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // The label is drawn inside the button's padding; a little air on top.
        const int needed = int(std::ceil(widest)) + 2 * theme.px(buttonPadding) + theme.px(4) + 2 * marginH;
        // The full rail is never narrower than fullWidth, however short the labels.
        width = std::max(width, needed);
    }
    setFixedWidth(width);
    // _buttons and _destinations are filled together in setDestinations, so index i matches in
    // both.
    for (int i = 0; i < _buttons.size(); ++i) {
        QToolButton *button = _buttons[i];
        const Destination &destination = _destinations[i];
        button->setIcon(Icons::icon(destination.icon, theme.palette().textSecondary, QColor(), theme.palette().text));
        button->setIconSize(QSize(theme.px(iconSize), theme.px(iconSize)));
        button->setText(destination.label);
        button->setToolButtonStyle(_compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        // A tooltip only in compact mode, where the label is not drawn.
        button->setToolTip(_compact ? destination.label : QString());
    }
}
