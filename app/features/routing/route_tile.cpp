/*
 * Builds one row widget for a route: a leading icon, a column with the elided port names, then a
 * muted summary line and a word-wrapped halt reason when their texts are non-empty, and finally
 * edit, on/off and delete controls whose clicks go straight to the callbacks passed in. The tile
 * keeps its own copy of the RouteInfo, so its icon and switch start from the route as it was when
 * the tile was made. restyle reapplies theme-scaled margins, spacing, minimum height and colours,
 * once at construction and again on each theme change.
 */
#include "features/routing/route_tile.h"

#include "theme/app_theme.h"
#include "theme/contrast.h"
#include "theme/icon_button.h"
#include "theme/icon_view.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// paddingH, paddingV and gap are unscaled units that restyle passes through theme.px; iconSize
// goes to the IconView as it stands.
constexpr double paddingH = 14;
constexpr double paddingV = 4;
constexpr double gap = 10;
constexpr double iconSize = 18;
} // namespace

RouteTile::RouteTile(const RouteInfo &route, const QString &names, const Texts &texts, std::function<void()> onEdit,
                     std::function<void(bool)> onToggle, std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
    , _route(route)
    , _icon(new IconView(Icon::route, iconSize, TextTone::muted, this))
    , _names(new ThemedLabel(names, TextLook{.size = 13}, this))
    , _edit(new IconButton(Icon::tune, texts.editTooltip, this))
    , _toggle(new ToggleSwitch(this))
    , _delete(new IconButton(Icon::remove, texts.deleteTooltip, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(_icon);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    _names->setElided(true);
    // The Ignored horizontal policy lets the row shrink below the names' full width; elision cuts
    // the text and the tooltip keeps the whole of it.
    _names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _names->setToolTip(names);
    text->addWidget(_names);
    // The summary label exists only for a non-empty summary; otherwise _summary stays null and
    // summaryLabel() returns null.
    if (!texts.summary.isEmpty()) {
        _summary = new ThemedLabel(texts.summary, TextLook{.size = 11, .tone = TextTone::muted}, this);
        _summary->setObjectName(QStringLiteral("route-summary"));
        _summary->setElided(true);
        _summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _summary->setToolTip(texts.summary);
        text->addWidget(_summary);
    }
    // The halt reason wraps instead of eliding, so it is shown in full; its colour is set in
    // restyle, which checks for a null label.
    if (!texts.halted.isEmpty()) {
        _halted = new ThemedLabel(texts.halted, TextLook{.size = 11, .tone = TextTone::secondary}, this);
        _halted->setObjectName(QStringLiteral("route-halted"));
        _halted->setWordWrap(true);
        text->addWidget(_halted);
    }
    // Stretch factor 1 gives the text column all spare width, which keeps the three buttons at the
    // right edge.
    layout->addLayout(text, 1);
    _edit->setObjectName(QStringLiteral("route-edit"));
    // Each callback is moved into its lambda, and the connection uses this as context, so it ends
    // with the tile.
    connect(_edit, &QToolButton::clicked, this, [onEdit = std::move(onEdit)] { onEdit(); });
    layout->addWidget(_edit);
    _toggle->setObjectName(QStringLiteral("route-toggle"));
    _toggle->setToolTip(texts.toggleTooltip);
    _toggle->setAccessibleName(texts.toggleTooltip);
    // The switch starts at the route's state; a click hands the new checked state to onToggle and
    // leaves _route unchanged.
    _toggle->setChecked(route.enabled);
    connect(_toggle, &QAbstractButton::clicked, this, [onToggle = std::move(onToggle)](bool on) { onToggle(on); });
    layout->addWidget(_toggle);
    _delete->setObjectName(QStringLiteral("route-delete"));
    connect(_delete, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
    layout->addWidget(_delete);
    // restyle needs the layout made above, so the follower is registered and the first restyle
    // runs only after the layout is built.
    followTheme(this, &RouteTile::restyle);
    restyle();
}

void RouteTile::restyle()
{
    const AppTheme &theme = AppTheme::current();
    layout()->setContentsMargins(theme.px(paddingH), theme.px(paddingV), theme.px(paddingH), theme.px(paddingV));
    layout()->setSpacing(theme.px(gap));
    setMinimumHeight(theme.px(minHeight));
    // The colour follows _route.enabled as captured at construction (accent when on, borderStrong
    // when off), so flipping the switch does not recolour it until a new tile is made.
    _icon->setColorOverride(_route.enabled ? theme.palette().accent : theme.palette().borderStrong);
    if (_halted)
        _halted->setColorOverride(readable::errorText(theme.palette()));
}
