/*
 * Builds one port row of the Devices panel. An outer layout holds a HoverRow wrapping a content
 * widget, which carries the link icon, the elided name, an optional virtual tag, a pill in a
 * fixed-width slot and either a delete button or empty room for one. A click on the row runs
 * onToggle. setConnected updates the pill and tooltip and then calls restyle, which also runs on
 * each theme change to rescale spacing, height and the pill slot.
 */
#include "features/devices/port_tile.h"

#include "theme/app_theme.h"
#include "theme/hover_row.h"
#include "theme/icon_button.h"
#include "theme/icon_view.h"
#include "theme/status_pill.h"
#include "theme/themed_label.h"
#include "theme/tool_tip_delay.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>

namespace {
// Logical sizes; restyle passes each through theme.px before use.
constexpr double paddingH = 14;
constexpr double paddingV = 4;
constexpr double gap = 10;
constexpr double linkIconSize = 18;
} // namespace

PortTile::PortTile(const PortInfo &port, bool connected, const Texts &texts, std::function<void()> onToggle,
                   std::function<void()> onDelete, bool reserveDeleteSlot, QWidget *parent)
    : QWidget(parent)
    , _port(port)
    , _connected(connected)
    , _texts(texts)
    , _content(new QWidget)
    , _link(new IconView(Icon::connected, linkIconSize, TextTone::muted, _content))
    , _name(new ThemedLabel(port.name, TextLook{.size = 13}, _content))
    , _pillSlot(new QWidget(_content))
    , _pill(new StatusPill(QString(), connected, _pillSlot))
{
    // The HoverRow wraps _content and gets onToggle, so a click anywhere on the row toggles the
    // port.
    _row = new HoverRow(_content, std::move(onToggle), this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_row);

    auto *layout = new QHBoxLayout(_content);
    _name->setElided(true);
    // The Ignored horizontal policy lets the name shrink below its text width and elide, instead
    // of widening the row.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(_link);
    layout->addWidget(_name, 1);
    if (port.isVirtual && !texts.virtualTag.isEmpty()) {
        _virtualTag = new ThemedLabel(texts.virtualTag, TextLook{.size = 11, .tone = TextTone::muted}, _content);
        layout->addWidget(_virtualTag);
    }
    // The pill starts a slot as wide as its wider form, so pills and the tags
    // before them line up in columns whether a port is connected or not.
    auto *pillLayout = new QHBoxLayout(_pillSlot);
    pillLayout->setContentsMargins(0, 0, 0, 0);
    pillLayout->addWidget(_pill);
    pillLayout->addStretch(1);
    layout->addWidget(_pillSlot);
    if (onDelete) {
        _delete = new IconButton(Icon::remove, texts.deleteLoopback, _content);
        _delete->setObjectName(QStringLiteral("delete-loopback"));
        connect(_delete, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
        layout->addWidget(_delete);
    } else if (reserveDeleteSlot) {
        // This hidden copy of the delete button keeps its width through setRetainSizeWhenHidden,
        // so the pill slot sits where it does in rows with a real delete button.
        auto *room = new IconButton(Icon::remove, QString(), _content);
        QSizePolicy policy = room->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        room->setSizePolicy(policy);
        room->hide();
        layout->addWidget(room);
    }
    ToolTipDelay::install(_row, toolTipDelayMs);
    followTheme(this, &PortTile::restyle);
    // Called last so that the pill label, which starts empty, the tooltip and the styling all come
    // from one path.
    setConnected(connected);
}

void PortTile::setConnected(bool connected)
{
    _connected = connected;
    _pill->setActive(connected);
    _pill->setLabel(connected ? _texts.connected : _texts.off);
    _row->setToolTip(connected ? _texts.disconnect : _texts.connect);
    restyle();
}

void PortTile::restyle()
{
    const AppTheme &theme = AppTheme::current();
    _content->layout()->setContentsMargins(theme.px(paddingH), theme.px(paddingV), theme.px(paddingH),
                                           theme.px(paddingV));
    _content->layout()->setSpacing(theme.px(gap));
    _row->setMinimumHeight(theme.px(minHeight));
    // Throwaway pills are measured with the current texts and theme. For example, if the Connected
    // pill is 84 px wide and the Off pill is 40 px, the slot is 84 px in both states.
    const int pillWidth = std::max(StatusPill(_texts.connected, true).sizeHint().width(),
                                   StatusPill(_texts.off, false).sizeHint().width());
    _pillSlot->setFixedWidth(pillWidth);
    _link->setIcon(_connected ? Icon::connected : Icon::disconnected);
    // The accent colour applies only while connected; nullopt clears the override.
    _link->setColorOverride(_connected ? std::optional<QColor>(theme.palette().accent) : std::nullopt);
}
