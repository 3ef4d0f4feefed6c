#pragma once
// The virtual keyboard: a two-octave piano that plays notes to one chosen
// output, from the mouse and from the computer keyboard, and lights the notes
// that sound on the selected channel (its own and those the engine reports).
// Windows up to 200 logical pixels high get the compact layout: only the
// piano, with a floating pill that names the target and opens the target
// dialog.
//
// Threading: UI thread. Note on/off sends are not awaited by their callers, so
// quick glides may overlap; the sounding set keeps each note on or off once.
#include "core/midi/midi_records.h"
#include "features/shell/send_failure_notice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class AppLog;
class KeyboardTargetDialog;
class MIDIClient;
class PianoWidget;
class QComboBox;
class QFrame;
class QKeyEvent;
class QSlider;
class QStackedLayout;
class QTimer;
class QToolButton;
class ThemedLabel;

class KeyboardPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr double compactMaxHeight = 200;
    static constexpr double titleMinWidth = 760;
    static constexpr double velocityMinWidth = 620;
    static constexpr double refreshMinWidth = 520;
    static constexpr int pollIntervalMs = 200;
    static constexpr int refreshIntervalMs = 2000;
    static constexpr int maxOctaveShift = 36;

    KeyboardPanel(MIDIClient &client, AppLog &log, QWidget *parent = nullptr);
    ~KeyboardPanel() override;

    // State, as the panel holds it.
    bool isLoading() const { return _loading; }
    bool isCompact() const { return _compact; }
    std::optional<PortInfo> target() const { return _target; }
    const QList<PortInfo> &outputs() const { return _outputs; }
    int channel() const { return _channel; }
    int velocity() const { return _velocity; }
    int octaveShift() const { return _octaveShift; }
    bool computerKeys() const { return _computerKeys; }
    const QSet<QString> &sounding() const { return _sounding; }
    const QSet<QString> &heldKeys() const { return _heldKeys; }
    const QSet<QString> &engineActive() const { return _engineActive; }
    // How many times a load replaced the output list.
    int outputListChanges() const { return _outputListChanges; }
    PianoWidget *piano() const { return _piano; }
    // The open target dialog, if any.
    KeyboardTargetDialog *targetDialog() const;

    // A quiet load changes nothing when the list is the same.
    QCoro::Task<> loadOutputs(bool quiet = false);
    // Sets every text anew from the window's catalogue, after a language change.
    void retranslate();
    // Lit: sounding from this panel or reported by the engine, on the channel selected now.
    bool isActive(int note) const;
    QString octaveHint() const;
    void showTargetDialog();
    // All notes off at the target: Note Off for every note this panel holds (on
    // the channel it was played on), then All Notes Off (CC 123) on the channel
    // selected now. For notes a vanished peer or a lost release left sounding.
    QCoro::Task<> panic();

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // "0:60": the channel selected now and the note.
    QString _noteId(int note) const;
    QCoro::Task<> _pollActiveNotes();
    bool _onFocusKey(QKeyEvent *event);
    bool _onNoteKey(const QString &key, bool down);
    static bool _modifierPressed(const QKeyEvent *event);
    QCoro::Task<> _noteOn(int note);
    QCoro::Task<> _noteOff(int note);
    // A refusal is shown in the snack bar and logged once, not thrown.
    QCoro::Task<> _sendToTarget(QList<int> bytes);
    QCoro::Task<> _releaseAll();
    void _shiftOctave(int delta);
    void _setTarget(const std::optional<PortInfo> &target);
    void _run(QCoro::Task<> task);

    // keyboard_panel_view.cpp
    QWidget *_buildToolbar();
    QWidget *_channelSelect();
    QWidget *_velocityControl();
    QWidget *_octaveControl();
    QToolButton *_computerKeysToggle(bool small);
    QFrame *_buildPill();
    // Everything on screen from the state; the polls need only the keys.
    void _rebuild();
    void _refreshPiano();
    void _rebuildOutputs();
    void _applyLayout();
    void _placePiano();
    void _placePill();

    MIDIClient &_client;
    AppLog &_log;
    SendFailureNotice _sendFailure;
    int _channel = 0;
    int _velocity = 100;
    QList<PortInfo> _outputs;
    std::optional<PortInfo> _target;
    bool _loading = true;
    QSet<QString> _sounding;
    QSet<QString> _engineActive;
    QSet<QString> _heldKeys;
    QSet<quint32> _repeatingKeys; // scan codes of keys whose release was a repeat
    bool _computerKeys = true;
    int _octaveShift = 0;
    bool _compact = false;
    bool _polling = false;
    int _outputListChanges = 0;

    QStackedLayout *_pages;
    QWidget *_main;
    QWidget *_toolbar;
    QFrame *_divider;
    QWidget *_pianoArea;
    PianoWidget *_piano;
    QWidget *_title;
    ThemedLabel *_titleText;
    QComboBox *_outputSelect;
    QToolButton *_refresh;
    QToolButton *_pillRefresh;
    QComboBox *_channelCombo = nullptr;
    QWidget *_velocityBox = nullptr;
    QSlider *_velocitySlider = nullptr;
    ThemedLabel *_velocityText = nullptr;
    QWidget *_octaveBox = nullptr;
    QToolButton *_octaveDown = nullptr;
    QToolButton *_octaveUp = nullptr;
    ThemedLabel *_octaveRange = nullptr;
    QToolButton *_keysToggle = nullptr;
    QToolButton *_panicButton = nullptr;
    QToolButton *_pillPanic = nullptr;
    QFrame *_pill;
    ThemedLabel *_pillTarget = nullptr;
    QToolButton *_pillKeysToggle = nullptr;
    QPointer<KeyboardTargetDialog> _dialog;
    QTimer *_pollTimer;
    QTimer *_refreshTimer;
};
