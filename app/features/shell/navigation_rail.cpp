#include "navigation_rail.h"

#include "theme/app_theme.h"

#include <QToolButton>
#include <QVBoxLayout>

NavigationRail::NavigationRail(QWidget *parent) : QWidget(parent), _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("navigation-rail"));
    setProperty("navigationRail", true);
    setAttribute(Qt::WA_StyledBackground);
    _layout->addStretch(1); // destinations above, the footer below
    _group.setExclusive(true);
    connect(&_group, &QButtonGroup::idClicked, this, &NavigationRail::destinationChosen);
    connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &NavigationRail::_restyle);
}

void NavigationRail::setDestinations(const QList<Destination> &destinations)
{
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
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        _group.addButton(button, i);
        _layout->insertWidget(i, button);
        _buttons.append(button);
    }
    _restyle();
}

void NavigationRail::setCurrentIndex(int index)
{
    if (index >= 0 && index < _buttons.size())
        _buttons[index]->setChecked(true);
}

int NavigationRail::currentIndex() const
{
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

void NavigationRail::setFooter(QWidget *footer)
{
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
    _layout->setContentsMargins(theme.px(8), theme.px(8), theme.px(8), theme.px(12));
    _layout->setSpacing(theme.px(4));
    setMinimumWidth(theme.px(_compact ? 56 : 72));
    for (int i = 0; i < _buttons.size(); ++i) {
        QToolButton *button = _buttons[i];
        const Destination &destination = _destinations[i];
        button->setIcon(Icons::icon(destination.icon, theme.palette().textSecondary));
        button->setIconSize(QSize(theme.px(24), theme.px(24)));
        button->setText(destination.label);
        button->setToolButtonStyle(_compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        button->setToolTip(_compact ? destination.label : QString());
    }
}
