// The Devices panel's screen: made once by _build, then brought up to date by
// _rebuild after every change of state. Port rows are made anew only when the
// listed ports change, so a row under the pointer keeps its hover and tooltip
// while its port is connected or disconnected.
#include "features/devices/devices_panel.h"

#include "features/devices/port_tile.h"
#include "features/shell/engine_refusal_text.h"
#include "features/shell/port_labels.h"
#include "features/shell/virtual_source_controller.h"
#include "l10n/app_localizations.h"
#include "theme/contrast.h"
#include "theme/app_theme.h"
#include "theme/count_badge.h"
#include "theme/empty_hint.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/header_action.h"
#include "theme/icon_view.h"
#include "theme/panel_body.h"
#include "theme/panel_header.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// These are logical pixels, scaled by the theme in _restyle. headerPaddingH also narrows the
// compact-header width.
constexpr double headerPaddingH = 16;
constexpr double headerPaddingTop = 12;
constexpr double noticeGap = 6;

// A margin-free holder whose single group _rebuildPorts swaps out, so each port list keeps its
// place in the body.
QWidget *slot(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

// Notices start empty and hidden; _rebuild fills them in and shows them when there is something to
// say.
ThemedLabel *notice(const QString &key, TextTone tone, QWidget *parent)
{
    auto *label = new ThemedLabel(QString(), TextLook{.size = 12, .tone = tone}, parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    label->hide();
    return label;
}
} // namespace

void DevicesPanelState::_build()
{
    const AppLocalizations &texts = l10n(this);
    // _build also runs from _retranslate, when the outer layout already exists; then only a new
    // screen is added to it.
    if (!layout()) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
    }
    _screen = new QWidget(this);
    this->layout()->addWidget(_screen);
    auto *layout = new QVBoxLayout(_screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _top = new QWidget(_screen);
    _top->setObjectName(QStringLiteral("devices-top"));
    auto *topLayout = new QVBoxLayout(_top);
    _accessRow = new QWidget(_top);
    _accessRow->setObjectName(QStringLiteral("midi-access"));
    auto *accessLayout = new QHBoxLayout(_accessRow);
    accessLayout->setContentsMargins(0, 0, 0, 0);
    _accessIcon = new IconView(Icon::warning, 16, TextTone::secondary, _accessRow);
    _accessHint = notice(QStringLiteral("midi-access-hint"), TextTone::secondary, _accessRow);
    // The hint stays shown inside its row, and the row as a whole is what _rebuild hides or shows.
    _accessHint->show();
    accessLayout->addWidget(_accessIcon, 0, Qt::AlignTop);
    accessLayout->addWidget(_accessHint, 1);
    _accessRow->hide();
    _errorLabel = notice(QStringLiteral("devices-error"), TextTone::primary, _top);
    topLayout->addWidget(_accessRow);
    topLayout->addWidget(_errorLabel);
    layout->addWidget(_top);

    _body = new PanelBody(_screen);
    layout->addWidget(_body, 1);
    // The slots are added to the body before the switch groups, so the port lists stay above them
    // whenever their groups are replaced.
    _inputsSlot = slot(_body->column());
    _outputsSlot = slot(_body->column());
    _body->addWidget(_inputsSlot);
    _body->addWidget(_outputsSlot);

    auto *autoGroup = new FormGroup(texts.devicesAutoConnect(), nullptr, _body->column());
    autoGroup->setObjectName(QStringLiteral("devices-auto-connect"));
    // A click starts the connect or disconnect as a detached task. _setAutoConnect stores the
    // flag, and _rebuild sets the switch from it.
    autoGroup->addRow(_autoRow(texts.devicesAutoInLabel(), texts.devicesAutoInTooltip(), QStringLiteral("auto-in"),
                               [this](bool on) { _detach(_setAutoConnect(PortSide::input, on)); }, &_autoInSwitch));
    autoGroup->addRow(_autoRow(texts.devicesAutoOutLabel(), texts.devicesAutoOutTooltip(), QStringLiteral("auto-out"),
                               [this](bool on) { _detach(_setAutoConnect(PortSide::output, on)); }, &_autoOutSwitch));
    _body->addWidget(autoGroup);

    _sourceGroup = new FormGroup(QString(), nullptr, _body->column());
    _sourceGroup->setObjectName(QStringLiteral("devices-source"));
    auto *sourceRow = _autoRow(texts.senderSource(), texts.senderPublish(), QStringLiteral("devices-publish"),
                               [this](bool on) { _detach(_services.virtualSource.setActive(on)); }, &_sourceSwitch);
    // The cast relies on _autoRow returning a FormRow. The description label is kept so that
    // _rebuildSource can change its text.
    _sourceDescription = static_cast<FormRow *>(sourceRow)->description();
    _sourceGroup->addRow(sourceRow);
    _body->addWidget(_sourceGroup);

    followTheme(_screen, [this] { _restyle(); });
    // The screen is styled once now, then again on every theme change through followTheme.
    _restyle();
    // The first _rebuild creates the header, the summary and both port groups, which later passes
    // update.
    _rebuild();
}

void DevicesPanelState::_retranslate()
{
    // Pointers into the dropped screen are cleared so that _rebuildHeader and _rebuildPorts make
    // new widgets instead of updating old ones. Resetting _headerLoopback forces a new header.
    _header = nullptr;
    _headerLoopback.reset();
    _createAction = nullptr;
    _inputsGroup = _outputsGroup = nullptr;
    _inputsShown.clear();
    _outputsShown.clear();
    _loopbacksShown.clear();
    _build();
}

QWidget *DevicesPanelState::_autoRow(const QString &label, const QString &description, const QString &key,
                                     std::function<void(bool)> onChanged, ToggleSwitch **toggle)
{
    auto *control = new ToggleSwitch;
    control->setObjectName(key);
    control->setAccessibleName(label);
    connect(control, &QAbstractButton::clicked, this, [onChanged = std::move(onChanged)](bool on) { onChanged(on); });
    *toggle = control;
    return new FormRow(label, control, description);
}

void DevicesPanelState::_rebuild()
{
    const AppLocalizations &texts = l10n(this);
    _rebuildHeader();
    // Ports connected before and gone now are remembered, but counted only while listed:
    // "2 of 0 inputs" would read as nonsense.
    const auto listedConnected = [](const QList<PortInfo> &ports, const QSet<PortId> &connected) {
        return std::count_if(ports.begin(), ports.end(), [&](const PortInfo &p) { return connected.contains(p.id); });
    };
    // Example: inputs A and B are listed and A and C are connected, so the summary counts 1 of 2
    // inputs.
    _summary->setText(texts.devicesSummary(listedConnected(_inputs, _connectedInputs), _inputs.size(),
                                           listedConnected(_outputs, _connectedOutputs), _outputs.size()));
    if (_createAction)
        _createAction->setOnPressed(_busy ? std::function<void()>() : [this] { _detach(createLoopback()); });

    // Each access value has its own hint. For ok the hint is cleared and the row is hidden just
    // below.
    switch (_access) {
    case LinuxMidiAccess::ok:
        _accessHint->clear();
        break;
    case LinuxMidiAccess::noPermission:
        _accessHint->setText(texts.devicesAccessNoPermission());
        break;
    case LinuxMidiAccess::noMidiSystem:
        _accessHint->setText(texts.devicesAccessNoSystem());
        break;
    case LinuxMidiAccess::jackServerAway:
        _accessHint->setText(texts.devicesAccessJackAway());
        break;
    }
    _accessRow->setVisible(_access != LinuxMidiAccess::ok);
    // The stored error is turned into words only when it is shown, naming ports from the lists as
    // they are now.
    _errorLabel->setText(_errorText ? engineRefusalText(*_errorText, portNamer(_inputs + _outputs, texts), texts)
                                    : QString());
    _errorLabel->setVisible(_errorText.has_value());

    _rebuildPorts(PortSide::input);
    _rebuildPorts(PortSide::output);
    // The switches are set from the stored flags on every pass.
    _autoInSwitch->setChecked(_autoConnectInputs);
    _autoOutSwitch->setChecked(_autoConnectOutputs);
    _rebuildSource();
}

void DevicesPanelState::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    _top->layout()->setContentsMargins(theme.px(headerPaddingH), theme.px(headerPaddingTop), theme.px(headerPaddingH),
                                       0);
    _top->layout()->setSpacing(theme.px(noticeGap));
    _errorLabel->setColorOverride(readable::errorText(theme.palette()));
    _accessIcon->setColorOverride(theme.palette().warning);
    _accessRow->layout()->setSpacing(theme.px(8));
}

void DevicesPanelState::_rebuildHeader()
{
    // The header is remade only when loopback support changes, because that decides whether it has
    // the create action. An empty _headerLoopback never equals a bool, so the first call always
    // builds one.
    if (_headerLoopback == _loopbackSupport)
        return;
    _headerLoopback = _loopbackSupport;
    const AppLocalizations &texts = l10n(this);
    auto *header = new PanelHeader(texts.navDevices(), texts.devicesSubtitle());
    header->setObjectName(QStringLiteral("devices-header"));
    _summary = new ThemedLabel(QString(), TextLook{.size = 12, .tone = TextTone::secondary});
    _summary->setObjectName(QStringLiteral("devices-summary"));
    _summary->setElided(true);
    header->setSummary(_summary);
    _createAction = nullptr;
    if (_loopbackSupport) {
        _createAction = new HeaderAction(HeaderActionOptions{.icon = Icon::addLink,
                                                             .label = texts.devicesCreateLoopback(),
                                                             .onPressed = {},
                                                             .tooltip = texts.devicesCreateLoopbackTooltip(),
                                                             .key = QStringLiteral("create-loopback")});
        header->addAction(_createAction);
    }
    header->addAction(new HeaderAction(HeaderActionOptions{.icon = Icon::refresh,
                                                           .label = texts.devicesRefresh(),
                                                           .onPressed = [this] { _detach(load()); },
                                                           .tooltip = texts.devicesRefreshTooltip(),
                                                           .key = QStringLiteral("refresh-ports")}));
    // The rule speaks of the panel's width; the bar is the padding narrower.
    header->setCompactWidth(compactHeaderWidth - 2 * headerPaddingH);

    auto *topLayout = static_cast<QVBoxLayout *>(_top->layout());
    if (_header) {
        delete topLayout->replaceWidget(_header, header); // the old item is ours
        // Deleted later: the press that led here may still be running in it.
        _header->hide();
        _header->deleteLater();
    } else {
        // On the first build, the header goes above the access row and the error label.
        topLayout->insertWidget(0, header);
    }
    _header = header;
}

void DevicesPanelState::_rebuildPorts(PortSide side)
{
    const bool inputs = side == PortSide::input;
    const QList<PortInfo> &ports = _ports(side);
    const QSet<PortId> &connected = _connected(side);
    FormGroup *&group = inputs ? _inputsGroup : _outputsGroup;
    QList<PortInfo> &shown = inputs ? _inputsShown : _outputsShown;
    // The input list is also remade when the set of loopbacks changes, since that adds or removes
    // delete buttons.
    const bool loopbacksChanged = inputs && _loopbacksShown != _loopbackInputs;

    // When the same ports are listed as before, the rows are kept and only their connected state
    // changes, so hover and tooltip survive.
    if (group && sameListing(ports, shown) && !loopbacksChanged) {
        for (QWidget *row : group->rows()) {
            if (auto *tile = qobject_cast<PortTile *>(row))
                tile->setConnected(connected.contains(tile->port().id));
        }
        return;
    }
    const AppLocalizations &texts = l10n(this);
    QWidget *slotWidget = inputs ? _inputsSlot : _outputsSlot;
    // The badge shows the number of listed ports; 0 goes with the empty hint below.
    auto *fresh = new FormGroup(inputs ? texts.devicesInputs() : texts.devicesOutputs(), new CountBadge(int(ports.size())),
                                slotWidget);
    fresh->setObjectName(inputs ? QStringLiteral("devices-inputs") : QStringLiteral("devices-outputs"));
    // An empty list gets one hint row instead of tiles.
    if (ports.isEmpty()) {
        fresh->addRow(new EmptyHint(inputs ? texts.devicesNoInputs() : texts.devicesNoOutputs(),
                                    inputs ? Icon::input : Icon::output));
    }
    for (const PortInfo &port : ports)
        fresh->addRow(_portTile(port, side));
    if (group) {
        // Deleted later: the click that led here may still be running in a row of it.
        group->hide();
        // The old group is hidden at once, so the slot shows only the new group even before the
        // old one is deleted.
        group->deleteLater();
    }
    slotWidget->layout()->addWidget(fresh);
    group = fresh;
    // What was drawn is remembered so that the next pass can tell whether the listing changed.
    shown = ports;
    if (inputs)
        _loopbacksShown = _loopbackInputs;
}

PortTile *DevicesPanelState::_portTile(const PortInfo &port, PortSide side)
{
    const bool input = side == PortSide::input;
    const AppLocalizations &texts = l10n(this);
    const QString role = portRoleText(port.role, texts);
    const PortTile::Texts tileTexts{texts.devicesConnected(),
                                    texts.devicesOff(),
                                    role.isEmpty() ? texts.devicesVirtual() : role,
                                    texts.devicesConnect(),
                                    texts.devicesDisconnect(),
                                    texts.devicesDeleteLoopback()};
    const PortId id = port.id;
    // The row refers to its port by side and id, so a click still targets that port after the
    // lists are replaced.
    std::function<void()> onToggle = [this, side, id] { _detach(togglePort(side, id)); };
    std::function<void()> onDelete;
    // Only inputs this panel made as loopbacks get a delete handler; every other row gets an empty
    // one.
    if (input && _loopbackInputs.contains(id))
        onDelete = [this, id] { _detach(deleteLoopback(id)); };
    const QSet<PortId> &connected = _connected(side);
    // Rows of a list that has delete buttons keep their room, so the pills line up.
    const bool reserve = input && std::any_of(_inputs.begin(), _inputs.end(), [this](const PortInfo &p) {
        return _loopbackInputs.contains(p.id);
    });
    auto *tile = new PortTile(port, connected.contains(id), tileTexts, std::move(onToggle), std::move(onDelete), reserve);
    tile->setObjectName(input ? QStringLiteral("input-port") : QStringLiteral("output-port"));
    return tile;
}

void DevicesPanelState::_rebuildSource()
{
    const AppLocalizations &texts = l10n(this);
    const bool active = _services.virtualSource.isActive();
    // The source group is shown only where loopbacks are supported. The switch and the text below
    // follow the controller on every pass.
    _sourceGroup->setVisible(_loopbackSupport);
    _sourceSwitch->setChecked(active);
    _sourceDescription->setText(active ? texts.senderPublishActive() : texts.senderPublish());
}

// The result is empty before a group exists. Rows that are not port tiles, such as the empty hint,
// are left out.
QList<PortTile *> DevicesPanelState::portTiles(PortSide side) const
{
    QList<PortTile *> tiles;
    if (FormGroup *group = side == PortSide::input ? _inputsGroup : _outputsGroup) {
        for (QWidget *row : group->rows()) {
            if (auto *tile = qobject_cast<PortTile *>(row))
                tiles << tile;
        }
    }
    return tiles;
}
