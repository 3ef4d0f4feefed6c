// The Routing panel's screen: a progress indicator until the first load, then
// the header, the New route form and the list of routes. The form keeps its
// widgets across reloads (an open drop-down is not pulled away); route rows are
// made anew only when what they show changes.
#include "features/routing/routing_panel.h"

#include "features/routing/route_summary.h"
#include "features/routing/route_tile.h"
#include "features/shell/port_labels.h"
#include "l10n/app_localizations.h"
#include "theme/contrast.h"
#include "theme/loading_page.h"
#include "theme/app_theme.h"
#include "theme/count_badge.h"
#include "theme/empty_hint.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/icons.h"
#include "theme/panel_body.h"
#include "theme/panel_header.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"
#include "theme/theme_follower.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Unscaled units that _restyle passes through theme.px; headerPaddingH also narrows the compact
// header width in _build.
constexpr double headerPaddingH = 16;
constexpr double headerPaddingTop = 12;
constexpr double lineMarginH = 14;
constexpr double lineMarginV = 10;
constexpr double lineGap = 12;

// An empty zero-margin column whose content is swapped on rebuild, so a replacement lands in the
// same place in the form.
QWidget *slot(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

} // namespace

void RoutingPanelState::_build()
{
    const AppLocalizations &texts = l10n(this);
    // The outer layout is made on the first build only; a later _build from _retranslate reuses it
    // and adds the new _pages to it.
    if (!layout()) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
    }
    // Page 0 is the loading page and page 1 the screen; _rebuild picks between them by _loading.
    _pages = new QStackedWidget(this);
    layout()->addWidget(_pages);

    auto *waiting = new LoadingPage(_pages);
    _progress = waiting->progressBar();
    _progress->setObjectName(QStringLiteral("routing-progress"));
    _pages->addWidget(waiting);

    _screen = new QWidget(_pages);
    _pages->addWidget(_screen);
    auto *layout = new QVBoxLayout(_screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _header = new PanelHeader(texts.navRouting(), texts.routingSubtitle(), _screen);
    _header->setObjectName(QStringLiteral("routing-header"));
    // Made without a parent; setSummary places it in the header.
    _summary = new ThemedLabel(QString(), TextLook{.size = 12, .tone = TextTone::secondary});
    _summary->setObjectName(QStringLiteral("routing-count"));
    _summary->setElided(true);
    _header->setSummary(_summary);
    // The rule speaks of the panel's width; the bar is the padding narrower.
    _header->setCompactWidth(compactHeaderWidth - 2 * headerPaddingH);
    auto *headerBox = new QWidget(_screen);
    headerBox->setObjectName(QStringLiteral("routing-header-box"));
    auto *headerLayout = new QVBoxLayout(headerBox);
    headerLayout->addWidget(_header);
    layout->addWidget(headerBox);

    _body = new PanelBody(_screen);
    layout->addWidget(_body, 1);

    _newGroup = new FormGroup(texts.routingNew(), nullptr, _body->column());
    _newGroup->setObjectName(QStringLiteral("routing-new"));
    // The slots start empty; _rebuildForm fills each with a dropdown, or with a hint when there
    // are no ports.
    _sourceSlot = slot(nullptr);
    _targetSlot = slot(nullptr);
    _newGroup->addRow(new FormRow(texts.routingSource(), _sourceSlot, QString(), labelWidth));
    _newGroup->addRow(new FormRow(texts.routingTarget(), _targetSlot, QString(), labelWidth));
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("routing-add-line"));
    auto *lineLayout = new QHBoxLayout(line);
    // Shows the help text, or after a refusal the engine's text in the user's language.
    _message = new ThemedLabel(QString(), TextLook{.size = 11.5, .tone = TextTone::secondary}, line);
    _message->setObjectName(QStringLiteral("routing-message"));
    _message->setWordWrap(true);
    _add = new QPushButton(texts.routingAdd(), line);
    _add->setObjectName(QStringLiteral("routing-add"));
    _add->setProperty("buttonStyle", QStringLiteral("filled"));
    _add->setToolTip(texts.routingAddTooltip());
    _add->setCursor(Qt::PointingHandCursor);
    // Add starts a detached addRoute; the button is enabled only while both a source and a target
    // are chosen.
    connect(_add, &QPushButton::clicked, this, [this] { _detach(addRoute()); });
    lineLayout->addWidget(_message, 1);
    lineLayout->addWidget(_add, 0, Qt::AlignVCenter);
    _newGroup->addRow(line);
    _body->addWidget(_newGroup);

    _routesSlot = slot(_body->column());
    _body->addWidget(_routesSlot);

    // The theme follower is registered on _pages, so each build registers its own.
    followTheme(_pages, [this] { _restyle(); });
    _restyle();
    // The new screen at once shows the current data, which matters when _build runs again from
    // _retranslate.
    _rebuild();
}

void RoutingPanelState::_retranslate()
{
    // The old form widgets go with the old screen; nulling the pointers and clearing the shown
    // lists makes _rebuildForm and _rebuildRoutes create everything on the new screen instead of
    // comparing against widgets that are gone.
    _sourceDropdown = _targetDropdown = nullptr;
    _sourceHint = _targetHint = nullptr;
    _routesGroup = nullptr;
    _inputsShown.clear();
    _outputsShown.clear();
    _routesShown.clear();
    _build();
}

void RoutingPanelState::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    // The header's parent is headerBox and _add's parent is the add line; their layouts take the
    // scaled padding.
    _header->parentWidget()->layout()->setContentsMargins(theme.px(headerPaddingH), theme.px(headerPaddingTop),
                                                          theme.px(headerPaddingH), 0);
    _add->parentWidget()->layout()->setContentsMargins(theme.px(lineMarginH), theme.px(lineMarginV),
                                                       theme.px(lineMarginH), theme.px(lineMarginV));
    _add->parentWidget()->layout()->setSpacing(theme.px(lineGap));
    _add->setIcon(Icons::icon(Icon::add, theme.palette().onAccent, theme.palette().textMuted));
    // The message takes the error colour only while there is a refusal text; otherwise it keeps
    // its label tone.
    _message->setColorOverride(_errorText ? std::optional<QColor>(readable::errorText(theme.palette())) : std::nullopt);
}

void RoutingPanelState::_rebuild()
{
    const AppLocalizations &texts = l10n(this);
    _pages->setCurrentIndex(_loading ? 0 : 1);
    // The count includes pending saved routes, matching the rows in the list below.
    _summary->setText(texts.routingCount(_routes.size() + _pending.size()));
    _rebuildForm();
    _message->setText(_errorText ? shownErrorText() : texts.routingHelp());
    // A refusal is shown at 12 instead of 11.5 so it stands out from the help text.
    _message->setLook(TextLook{.size = _errorText ? 12.0 : 11.5, .tone = TextTone::secondary});
    // Runs again because the message colour depends on _errorText, which may have just changed.
    _restyle();
    _add->setEnabled(_source && _target);
    _rebuildRoutes();
}

QWidget *RoutingPanelState::_portDropdown(bool sources, QComboBox **dropdown, ThemedLabel **hint)
{
    const AppLocalizations &texts = l10n(this);
    const QList<PortInfo> &ports = sources ? _inputs : _outputs;
    *dropdown = nullptr;
    *hint = nullptr;
    // With no ports a hint takes the dropdown's place and *dropdown stays null, which _rebuildForm
    // checks before setting an index.
    if (ports.isEmpty()) {
        auto *label = new ThemedLabel(sources ? texts.devicesNoInputs() : texts.devicesNoOutputs(),
                                      TextLook{.size = 11.5, .tone = TextTone::muted});
        label->setObjectName(sources ? QStringLiteral("routing-source-hint") : QStringLiteral("routing-target-hint"));
        label->setWordWrap(true);
        *hint = label;
        return label;
    }
    auto *combo = new QComboBox;
    combo->setObjectName(sources ? QStringLiteral("routing-source") : QStringLiteral("routing-target"));
    combo->setToolTip(sources ? texts.routingSourceTooltip() : texts.routingTargetTooltip());
    combo->setAccessibleName(sources ? texts.routingSource() : texts.routingTarget());
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    // Items are added in list order, so an item index equals the port's index in the list; the
    // activated handler relies on this.
    for (const PortInfo &port : ports)
        combo->addItem(portLabel(port, texts), port.id.value);
    // activated fires on the user's choice and not on setCurrentIndex, so the index _rebuildForm
    // sets does not change the choice.
    connect(combo, &QComboBox::activated, this, [this, sources](int index) {
        const QList<PortInfo> &list = sources ? _inputs : _outputs;
        // The list is read when the signal fires, so an index beyond a list that shrank since the
        // items were added is ignored.
        if (index < 0 || index >= list.size())
            return;
        (sources ? _source : _target) = list[index];
        // A choice updates only the Add button and does not rebuild the form.
        _add->setEnabled(_source && _target);
    });
    *dropdown = combo;
    return combo;
}

void RoutingPanelState::_rebuildForm()
{
    for (const bool sources : {true, false}) {
        const QList<PortInfo> &ports = sources ? _inputs : _outputs;
        QList<PortInfo> &shown = sources ? _inputsShown : _outputsShown;
        QComboBox *&dropdown = sources ? _sourceDropdown : _targetDropdown;
        ThemedLabel *&hint = sources ? _sourceHint : _targetHint;
        // The widget is remade when there is none yet or the listing differs from the one last
        // shown; otherwise the existing dropdown stays, so an open popup is not pulled away by a
        // reload.
        if (!(dropdown || hint) || !sameListing(ports, shown)) {
            QWidget *slotWidget = sources ? _sourceSlot : _targetSlot;
            for (QWidget *old : {static_cast<QWidget *>(dropdown), static_cast<QWidget *>(hint)}) {
                if (old) {
                    // Hidden at once so it leaves the slot now; deletion waits for the event loop.
                    old->hide();
                    old->deleteLater();
                }
            }
            slotWidget->layout()->addWidget(_portDropdown(sources, &dropdown, &hint));
            shown = ports;
        }
        if (dropdown) {
            const std::optional<PortInfo> &chosen = sources ? _source : _target;
            // A choice missing from the list gives indexOf −1, as does no choice; −1 leaves the
            // dropdown showing no item.
            dropdown->setCurrentIndex(chosen ? int(ports.indexOf(*chosen)) : -1);
        }
    }
}

void RoutingPanelState::_rebuildRoutes()
{
    const AppLocalizations &texts = l10n(this);
    // Saved routes still waiting for a port follow the engine's, with their last known names.
    QList<RouteInfo> shown = _routes;
    // Pending saved routes get an empty id, which _toggleRoute, _removeRoute and applyTransform
    // treat as kept-only routes.
    for (const SavedRoute &saved : std::as_const(_pending))
        shown.append(RouteInfo{QString(), PortId{saved.fromId}, PortId{saved.toId}, saved.enabled, saved.transpose,
                               saved.options});
    QList<QString> rows;
    for (const RouteInfo &route : std::as_const(shown)) {
        // The row key joins id, names, summary, on/off state and halt reason; a change in any of
        // them rebuilds the whole list. Example: switching one route on turns its " off" into "
        // on".
        rows << route.id + QLatin1Char('\n') + routeNames(route) + QLatin1Char('\n') +
                    routeSummary(texts, route.transpose, route.options) +
                    (route.enabled ? QStringLiteral(" on") : QStringLiteral(" off")) + route.haltReason;
    }
    if (_routesGroup && rows == _routesShown) {
        // Same rows; a switch the engine did not follow goes back to the engine's state.
        for (RouteTile *tile : routeTiles())
            tile->toggle()->setChecked(tile->route().enabled);
        return;
    }
    // The badge counts engine routes and pending saved routes alike.
    auto *group = new FormGroup(texts.routingActive(), new CountBadge(int(shown.size())), _routesSlot);
    group->setObjectName(QStringLiteral("routing-routes"));
    if (shown.isEmpty())
        group->addRow(new EmptyHint(texts.routingEmpty(), Icon::routing));
    for (const RouteInfo &route : std::as_const(shown)) {
        const RouteTile::Texts tileTexts{
            routeSummary(texts, route.transpose, route.options), texts.routingEditTooltip(),
            texts.routingToggleTooltip(), texts.routingDeleteTooltip(),
            route.haltReason == RouteInfo::routeHaltFeedback ? texts.routingHaltedFeedback() : QString()};
        auto *tile = new RouteTile(
            route, routeNames(route), tileTexts, [this, route] { editRoute(route); },
            [this, route](bool on) { _detach(_toggleRoute(route, on)); },
            [this, route] { _detach(_removeRoute(route)); });
        tile->setObjectName(QStringLiteral("route"));
        group->addRow(tile);
    }
    if (_routesGroup) {
        // Deleted later: the click that led here may still be running in a row of it.
        _routesGroup->hide();
        _routesGroup->deleteLater();
    }
    _routesSlot->layout()->addWidget(group);
    _routesGroup = group;
    // The rows are stored only with the new group, so the next call compares against what is
    // actually on screen.
    _routesShown = rows;
}

QList<RouteTile *> RoutingPanelState::routeTiles() const
{
    // Rows that are not RouteTile, such as the empty hint, are skipped; with no group the list is
    // empty.
    QList<RouteTile *> tiles;
    if (_routesGroup) {
        for (QWidget *row : _routesGroup->rows()) {
            if (auto *tile = qobject_cast<RouteTile *>(row))
                tiles << tile;
        }
    }
    return tiles;
}
