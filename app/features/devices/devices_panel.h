#pragma once
// The Devices panel: the engine's MIDI inputs and outputs, connected and
// disconnected by a click, connected automatically by two switches, loopback
// pairs made and deleted here, the app's own virtual source switched on and
// off, and a hint when no MIDI system is reachable.
//
// The connected sets are the panel's own bookkeeping, never asked of the
// engine; a reload never drops an id from them, so a port that vanishes and
// returns with the same id shows as connected again.
//
// Threading: UI thread. Operations are coroutines that may interleave; only
// loopback creation and deletion are serialised (busy). After every awaited
// call the state checks that it still exists.
#include "core/diagnostics/detached_task.h"
#include "core/midi/midi_records.h"
#include "platform/platform_info.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class AppLog;
class DevicesPanelState;
class FormGroup;
class HeaderAction;
class IconView;
class InputAutoConnector;
class MIDIClient;
class PanelBody;
class PanelHeader;
class PortChangeNotifier;
class PortTile;
class PreferencesController;
class ThemedLabel;
class ToggleSwitch;
class VirtualSourceController;

// Which of the engine's two port lists an action works on.
enum class PortSide { input, output };

struct DevicesPanelServices {
    MIDIClient &client;
    PortChangeNotifier &portChanges;
    VirtualSourceController &virtualSource;
    // The shell's periodic connection of new inputs, paused while the inputs
    // switch is off; none when nothing else connects inputs.
    InputAutoConnector *autoConnector;
    // Asked on every reload, away from the UI thread.
    std::function<LinuxMidiAccess()> accessCheck;
    UncaughtErrorHandler onUncaught;
    // Followed for language changes; none keeps the texts of the first build.
    PreferencesController *preferences = nullptr;
};

class DevicesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit DevicesPanel(DevicesPanelServices services, QWidget *parent = nullptr);
    DevicesPanelState &state() const { return *_state; }

private:
    DevicesPanelState *_state;
};

// _DevicesPanelState: the panel's bookkeeping and its screen, behind the
// plain widget the shell holds.
class DevicesPanelState : public QWidget
{
    Q_OBJECT
public:
    // Below this width (logical pixels) the header shows its actions as icons.
    static constexpr double compactHeaderWidth = 700;
    static inline const QString ownSourceName = QStringLiteral("Tonoscope");

    explicit DevicesPanelState(DevicesPanelServices services, QWidget *parent = nullptr);
    ~DevicesPanelState() override;

    const QList<PortInfo> &inputs() const { return _inputs; }
    const QList<PortInfo> &outputs() const { return _outputs; }
    const QSet<PortId> &connectedInputs() const { return _connectedInputs; }
    const QSet<PortId> &connectedOutputs() const { return _connectedOutputs; }
    const QSet<PortId> &loopbackInputs() const { return _loopbackInputs; }
    bool loopbackSupport() const { return _loopbackSupport; }
    bool busy() const { return _busy; }
    std::optional<QString> errorText() const { return _errorText; }
    bool autoConnectInputs() const { return _autoConnectInputs; }
    bool autoConnectOutputs() const { return _autoConnectOutputs; }
    LinuxMidiAccess access() const { return _access; }

    PanelHeader *header() const { return _header; }
    PanelBody *body() const { return _body; }
    ThemedLabel *accessHint() const { return _accessHint; }
    ThemedLabel *errorLabel() const { return _errorLabel; }
    FormGroup *inputsGroup() const { return _inputsGroup; }
    FormGroup *outputsGroup() const { return _outputsGroup; }
    QList<PortTile *> portTiles(PortSide side) const;

    QCoro::Task<> load();
    QCoro::Task<> togglePort(PortSide side, PortId id);
    QCoro::Task<> createLoopback();
    QCoro::Task<> deleteLoopback(PortId id);

private:
    QCoro::Task<> _connectAll(PortSide side);
    QCoro::Task<> _disconnectAll(PortSide side);
    QCoro::Task<> _setAutoConnect(PortSide side, bool on);
    const QList<PortInfo> &_ports(PortSide side) const;
    QSet<PortId> &_connected(PortSide side);

    // devices_panel_view.cpp: the screen, made once and brought up to date by _rebuild.
    void _build();
    // Forgets the parts of the screen just dropped and makes it anew.
    void _retranslate();
    void _rebuild();
    void _restyle();
    void _rebuildHeader();
    void _rebuildPorts(PortSide side);
    void _rebuildSource();
    PortTile *_portTile(const PortInfo &port, PortSide side);
    QWidget *_autoRow(const QString &label, const QString &description, const QString &key,
                      std::function<void(bool)> onChanged, ToggleSwitch **toggle);
    void _detach(QCoro::Task<> task);
    void _onAutoConnected(const QList<PortId> &ids);

    DevicesPanelServices _services;

    QList<PortInfo> _inputs;
    QList<PortInfo> _outputs;
    QSet<PortId> _connectedInputs;
    QSet<PortId> _connectedOutputs;
    bool _loopbackSupport = false;
    bool _busy = false;
    std::optional<QString> _errorText;
    QSet<PortId> _loopbackInputs;
    bool _autoConnectInputs = true;
    bool _autoConnectOutputs = false;
    LinuxMidiAccess _access = LinuxMidiAccess::ok;

    QWidget *_screen = nullptr;
    QWidget *_top = nullptr; // header and the notices under it
    PanelHeader *_header = nullptr;
    std::optional<bool> _headerLoopback; // loopback support the header was made for
    ThemedLabel *_summary = nullptr;
    HeaderAction *_createAction = nullptr;
    QWidget *_accessRow = nullptr; // warning icon and hint
    IconView *_accessIcon = nullptr;
    ThemedLabel *_accessHint = nullptr;
    ThemedLabel *_errorLabel = nullptr;
    PanelBody *_body = nullptr;
    QWidget *_inputsSlot = nullptr;
    QWidget *_outputsSlot = nullptr;
    FormGroup *_inputsGroup = nullptr;
    FormGroup *_outputsGroup = nullptr;
    QList<PortInfo> _inputsShown;
    QList<PortInfo> _outputsShown;
    QSet<PortId> _loopbacksShown;
    ToggleSwitch *_autoInSwitch = nullptr;
    ToggleSwitch *_autoOutSwitch = nullptr;
    FormGroup *_sourceGroup = nullptr;
    ToggleSwitch *_sourceSwitch = nullptr;
    ThemedLabel *_sourceDescription = nullptr;
};
