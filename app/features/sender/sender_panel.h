#pragma once
// The Sender panel: builds single messages by hand (a note, Program Change,
// Control Change, Pitch Bend, SysEx typed as hex) and sends them to one chosen
// output; it also carries the switch of the app's own virtual source.
//
// Threading: UI thread. Sends are awaited one by one per press; a note's Note
// Off follows 300 ms later and reads channel, note and target again then, so
// several notes may overlap.
#include "core/midi/midi_records.h"
#include "features/shell/send_failure_notice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class AppLog;
class FileDialogService;
class FormGroup;
class MIDIClient;
class PanelHeader;
class PortChangeNotifier;
class PreferencesController;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedLayout;
class SysexFileRow;
class ThemedLabel;
class ToggleSwitch;
class VirtualSourceController;
class WindowService;

class SenderPanel : public QWidget
{
    Q_OBJECT
public:
    struct Services {
        MIDIClient &client;
        PortChangeNotifier &portChanges;
        WindowService &windows;
        VirtualSourceController &virtualSource;
        AppLog &log;
        // For "Send file…" in the SysEx group; without them it is disabled and its gap not kept.
        FileDialogService *fileDialogs = nullptr;
        PreferencesController *preferences = nullptr;
    };

    static constexpr int noteOffDelayMs = 300;
    static constexpr double compactWidth = 640;
    static constexpr double labelWidth = 150;
    static constexpr double dropdownMaxHeight = 360;
    static inline const QString defaultSysex = QStringLiteral("F0 7E 7F 06 01 F7");

    explicit SenderPanel(Services services, QWidget *parent = nullptr);
    ~SenderPanel() override;

    // State, as the panel holds it.
    bool isLoading() const { return _loading; }
    std::optional<PortInfo> target() const { return _target; }
    const QList<PortInfo> &outputs() const { return _outputs; }
    bool loopbackSupported() const { return _loopbackSupported; }
    int channel() const { return _channel; }
    int note() const { return _note; }
    std::optional<QString> sysexError() const { return _sysexError; }
    // Notes whose Note On went out and whose Note Off has not.
    int heldNotes() const { return int(_held.size()); }
    QString sysexText() const { return _sysexText; }
    SysexFileRow *sysexFileRow() const { return _sysexFileRow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> _load();
    QCoro::Task<> _onSourceChanged();
    // Whether the engine took the message; a refusal is shown, not thrown.
    QCoro::Task<bool> _send(QList<int> bytes);
    void _reportSendFailure(const PortInfo &target);
    QCoro::Task<> _sendNote();
    QCoro::Task<> _sendProgram();
    QCoro::Task<> _sendCc();
    QCoro::Task<> _sendPitch();
    QCoro::Task<> _sendSysex();
    // Note Off for the notes still held, at once (their timed Note Offs are dropped),
    // then All Notes Off (CC 123) on the channel.
    QCoro::Task<> _panic();
    void _run(QCoro::Task<> task);

    // sender_panel_view.cpp: the form, made anew only when loopback support
    // or the language changes, and brought up to date by _refresh.
    void _buildContent();
    QWidget *_buildUntitledGroup();
    QWidget *_buildNoteGroup();
    QWidget *_buildProgramGroup();
    QWidget *_buildControlGroup();
    QWidget *_buildPitchGroup();
    QWidget *_buildSysexGroup();
    QComboBox *_dropdown(const QStringList &items, int current, const QString &tooltip, const QString &key);
    // Without `send` the button only stands in for one (see _placeholder).
    QPushButton *_sendButton(const QString &tooltip, const QString &key, QCoro::Task<> (SenderPanel::*send)());
    QPushButton *_centerButton();
    // Hides `widget` but keeps its room in the line: the room its visible twin
    // takes (a Send button, the pitch bend's centre button).
    QWidget *_placeholder(QWidget *widget);
    // A hidden widget misses the style's changes of scale, so each stand-in
    // takes its twin's width anew once a restyle has settled.
    void _sizeStandIns();
    ThemedLabel *_valueText(const QString &key);
    QSlider *_slider(int minimum, int maximum, int value, const QString &key);
    void _refresh();
    void _refreshOutputs();
    void _restyle();

    Services _services;
    std::optional<PortInfo> _target;
    QList<PortInfo> _outputs;
    bool _loading = true;
    bool _loopbackSupported = false;
    int _channel = 0;
    int _note = 60;
    double _velocity = 100;
    int _program = 0;
    int _controller = 7;
    double _controllerValue = 0;
    double _pitch = 0;
    QString _sysexText = defaultSysex;
    std::optional<QString> _sysexError;
    struct HeldNote {
        int channel;
        int note;
        PortId port;
        quint64 serial; // tells two presses of the same note apart
    };
    QList<HeldNote> _held;
    quint64 _noteSerial = 0;
    SendFailureNotice _sendFailure;

    QStackedLayout *_pages;
    QWidget *_content = nullptr;
    QWidget *_headerBar = nullptr;
    PanelHeader *_header = nullptr;
    QComboBox *_outputSelect = nullptr;
    ThemedLabel *_noOutputs = nullptr;
    ToggleSwitch *_sourceSwitch = nullptr;
    ThemedLabel *_sourceDescription = nullptr;
    QList<QPushButton *> _sendButtons;
    QList<QWidget *> _standIns;
    ThemedLabel *_velocityText = nullptr;
    ThemedLabel *_ccValueText = nullptr;
    ThemedLabel *_pitchText = nullptr;
    QSlider *_pitchSlider = nullptr;
    QLineEdit *_sysexField = nullptr;
    ThemedLabel *_sysexErrorText = nullptr;
    SysexFileRow *_sysexFileRow = nullptr;
    QList<ThemedLabel *> _valueTexts;
    QList<QWidget *> _paddedRows;
    bool _builtWithSource = false;
};
