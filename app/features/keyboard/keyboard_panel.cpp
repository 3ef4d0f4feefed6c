#include "keyboard_panel.h"

#include "core/diagnostics/app_log.h"
#include "features/shell/port_labels.h"
#include "core/diagnostics/detached_task.h"
#include "core/midi/message_bytes.h"
#include "core/midi/midi_client.h"
#include "features/keyboard/keyboard_target_dialog.h"
#include "features/keyboard/piano_widget.h"
#include "features/shell/caught_failure.h"
#include "l10n/app_localizations.h"
#include "platform/key_state.h"
#include "theme/app_theme.h"
#include "theme/loading_page.h"
#include "theme/theme_follower.h"

#include <QFrame>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

const QString keyboardTag = QStringLiteral("keyboard");
constexpr int allNotesOffController = 123;

// The computer keys by the letter they produce, and the semitone each adds to
// 60 plus the octave shift.
constexpr std::array<char, 16> noteKeys = {'a', 'w', 's', 'e', 'd', 'f', 't', 'g',
                                           'y', 'h', 'u', 'j', 'k', 'o', 'l', 'p'};

std::optional<int> semitoneOf(const QString &key)
{
    if (key.size() != 1)
        return std::nullopt;
    const auto *found = std::find(noteKeys.begin(), noteKeys.end(), key[0].toLatin1());
    if (key[0].unicode() > 0x7F || found == noteKeys.end())
        return std::nullopt;
    return int(found - noteKeys.begin());
}

// The character a key event produces, lower case; from the key code when the
// platform gives no text.
QString keyText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.size() == 1 && text[0].isPrint())
        return text.toLower();
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if (key == Qt::Key_Comma)
        return QStringLiteral(",");
    if (key == Qt::Key_Period)
        return QStringLiteral(".");
    return QString();
}

} // namespace

KeyboardPanel::KeyboardPanel(MIDIClient &client, AppLog &log, QWidget *parent)
    : QWidget(parent), _client(client), _log(log), _sendFailure(*this, log, keyboardTag), _pages(new QStackedLayout(this)), _main(new QWidget(this)),
      _pianoArea(new QWidget(_main)), _piano(new PianoWidget(_pianoArea)), _pollTimer(new QTimer(this)),
      _refreshTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("keyboard-panel"));
    setFocusPolicy(Qt::StrongFocus);
    // The toolbar drops controls as the window narrows; its full width must
    // not become the window's minimum.
    _pages->setSizeConstraint(QLayout::SetNoConstraint);

    auto *loading = new LoadingPage(this);
    loading->setObjectName(QStringLiteral("keyboard-loading"));
    _pages->addWidget(loading);

    auto *layout = new QVBoxLayout(_main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _toolbar = _buildToolbar();
    layout->addWidget(_toolbar);
    _divider = new QFrame(_main);
    _divider->setFrameShape(QFrame::NoFrame);
    _divider->setObjectName(QStringLiteral("keyboard-divider"));
    layout->addWidget(_divider);
    _pianoArea->setObjectName(QStringLiteral("keyboard-piano-area"));
    _pianoArea->installEventFilter(this);
    layout->addWidget(_pianoArea, 1);
    _pill = _buildPill();
    _pages->addWidget(_main);

    connect(_piano, &PianoWidget::noteOn, this, [this](int note) { _run(_noteOn(note)); });
    connect(_piano, &PianoWidget::noteOff, this, [this](int note) { _run(_noteOff(note)); });
    connect(_piano, &PianoWidget::releaseAllRequested, this, [this] { _run(_releaseAll()); });
    followTheme(this, [this] {
        _rebuild();
        _applyLayout();
    });

    _run(loadOutputs());
    connect(_pollTimer, &QTimer::timeout, this, [this] { _run(_pollActiveNotes()); });
    _pollTimer->start(pollIntervalMs);
    _run(_pollActiveNotes());
    connect(_refreshTimer, &QTimer::timeout, this, [this] { _run(loadOutputs(true)); });
    _refreshTimer->start(refreshIntervalMs);
    _rebuild();
}

KeyboardPanel::~KeyboardPanel()
{
    // The target dialog is a child: Qt would delete it only after this panel's own
    // parts are gone, and its farewell (focus back here) would reach a panel half
    // destroyed.
    if (_dialog) {
        QObject::disconnect(_dialog, nullptr, this, nullptr);
        delete _dialog.data();
    }
}

void KeyboardPanel::_run(QCoro::Task<> task)
{
    runDetached(std::move(task), uncaughtErrorLogger(_log));
}

QString KeyboardPanel::_noteId(int note) const
{
    return QString::number(_channel) + QLatin1Char(':') + QString::number(note);
}

// ---- outputs and active notes ----

QCoro::Task<> KeyboardPanel::loadOutputs(bool quiet)
{
    const QPointer<KeyboardPanel> alive(this);
    AppLog &log = _log; // outlives the panel
    QList<PortInfo> outputs;
    try {
        outputs = co_await _client.listOutputs();
    } catch (...) {
        // The last good list stays; the next refresh tries again.
        logCaughtFailure(log, keyboardTag, QStringLiteral("list outputs"));
        co_return;
    }
    if (!alive)
        co_return;
    if (quiet && outputs == _outputs)
        co_return;
    _outputs = std::move(outputs);
    ++_outputListChanges;
    // A target that went away stays chosen (its keys say why they do not sound) until it
    // is back or another is chosen: a key must not play on another port unasked.
    if (!_target)
        _target = _outputs.isEmpty() ? std::nullopt : std::optional<PortInfo>(_outputs.first());
    _loading = false;
    _pages->setCurrentWidget(_main);
    _rebuildOutputs();
    _rebuild();
    _applyLayout();
}

QCoro::Task<> KeyboardPanel::_pollActiveNotes()
{
    // A slow engine must not pile polls up behind each other.
    if (_polling)
        co_return;
    _polling = true;
    const QPointer<KeyboardPanel> alive(this);
    AppLog &log = _log; // outlives the panel
    QList<ActiveNote> notes;
    try {
        notes = co_await _client.activeNotes();
    } catch (...) {
        // The keys keep their lights until the next poll answers.
        logCaughtFailure(log, keyboardTag, QStringLiteral("poll active notes"));
        if (alive)
            _polling = false;
        co_return;
    }
    if (!alive)
        co_return;
    _polling = false;
    _engineActive.clear();
    for (const ActiveNote &note : std::as_const(notes))
        _engineActive.insert(QString::number(note.channel) + QLatin1Char(':') + QString::number(note.note));
    _refreshPiano();
}

// ---- notes ----

QCoro::Task<> KeyboardPanel::_noteOn(int note)
{
    if (!_target)
        co_return;
    const QString id = _noteId(note);
    if (_sounding.contains(id))
        co_return;
    _sounding.insert(id);
    _refreshPiano(); // the key lights at once
    co_await _sendToTarget(noteOnBytes(_channel, note, _velocity));
}

QCoro::Task<> KeyboardPanel::_noteOff(int note)
{
    if (!_target)
        co_return;
    const QString id = _noteId(note);
    if (!_sounding.contains(id))
        co_return;
    _sounding.remove(id);
    _refreshPiano();
    co_await _sendToTarget(noteOffBytes(_channel, note));
}

QCoro::Task<> KeyboardPanel::_sendToTarget(QList<int> bytes)
{
    const QPointer<KeyboardPanel> alive(this);
    const PortInfo target = *_target;
    try {
        co_await _client.send(std::move(bytes), target.id);
    } catch (...) {
        // A target that went away refuses every key played: said once, as a warning.
        if (alive) {
            QList<PortInfo> known = _outputs;
            known.append(target);
            _sendFailure.report(portNamer(known, l10n(this)));
        }
        co_return;
    }
    if (alive)
        _sendFailure.succeeded();
}

QCoro::Task<> KeyboardPanel::_releaseAll()
{
    const QPointer<KeyboardPanel> alive(this);
    const QSet<QString> sounding = _sounding;
    _heldKeys.clear();
    for (const QString &id : sounding) {
        // Only ids of the channel selected now match in _noteOff; others stay.
        co_await _noteOff(id.section(QLatin1Char(':'), 1).toInt());
        if (!alive)
            co_return;
    }
}

QCoro::Task<> KeyboardPanel::panic()
{
    if (!_target)
        co_return;
    const PortId port = _target->id;
    const int channel = _channel;
    const QSet<QString> held = _sounding;
    _sounding.clear();
    _heldKeys.clear();
    _refreshPiano();
    const QPointer<KeyboardPanel> alive(this);
    for (const QString &id : held) {
        const int noteChannel = id.section(QLatin1Char(':'), 0, 0).toInt();
        co_await _client.send(noteOffBytes(noteChannel, id.section(QLatin1Char(':'), 1).toInt()), port);
        if (!alive)
            co_return;
    }
    co_await _client.send(controlChangeBytes(channel, allNotesOffController, 0), port);
}

bool KeyboardPanel::isActive(int note) const
{
    const QString id = _noteId(note);
    return _sounding.contains(id) || _engineActive.contains(id);
}

// ---- computer keys ----

bool KeyboardPanel::_modifierPressed(const QKeyEvent *event)
{
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool KeyboardPanel::_onFocusKey(QKeyEvent *event)
{
    // Escape is the panic key whether or not the computer keys play.
    if (event->key() == Qt::Key_Escape && !_modifierPressed(event)) {
        if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
            _run(panic());
        return true;
    }
    if (!_computerKeys || _modifierPressed(event))
        return false;
    const QString key = keyText(event);
    const bool playing = semitoneOf(key).has_value() || key == QLatin1String(",") || key == QLatin1String(".");
    if (event->isAutoRepeat())
        return playing;
    // A release that X made up for a key still held (its repeat) is a repeat too,
    // and so is the press that follows it, however late they reach us.
    const quint32 scanCode = event->nativeScanCode();
    if (playing && event->type() == QEvent::KeyRelease && keyHeldNow(scanCode).value_or(false)) {
        _repeatingKeys.insert(scanCode);
        return true;
    }
    if (event->type() == QEvent::KeyPress && _repeatingKeys.remove(scanCode))
        return playing;
    return _onNoteKey(key, event->type() == QEvent::KeyPress);
}

bool KeyboardPanel::_onNoteKey(const QString &key, bool down)
{
    if (down && (key == QLatin1String(",") || key == QLatin1String("."))) {
        const int shifted = _octaveShift + (key == QLatin1String(",") ? -12 : 12);
        if (std::abs(shifted) > maxOctaveShift)
            return false;
        _octaveShift = shifted;
        _rebuild();
        return true;
    }
    const std::optional<int> semitone = semitoneOf(key);
    if (!semitone)
        return false;
    const int note = std::clamp(60 + _octaveShift + *semitone, 0, 127);
    const QString id = _noteId(note);
    if (down) {
        if (!_heldKeys.contains(id)) {
            _heldKeys.insert(id);
            _run(_noteOn(note));
        }
        return true;
    }
    // The note of a release follows the channel and octave of the moment, so a
    // key held across an octave change releases nothing.
    if (!_heldKeys.remove(id))
        return false;
    _run(_noteOff(note));
    return true;
}

void KeyboardPanel::_shiftOctave(int delta)
{
    const int shifted = _octaveShift + 12 * delta;
    if (std::abs(shifted) >= maxOctaveShift + 1)
        return;
    _octaveShift = shifted;
    _rebuild();
}

QString KeyboardPanel::octaveHint() const
{
    const AppLocalizations &texts = l10n(this);
    QString hint = texts.keyboardOctaveHint();
    if (_octaveShift != 0) {
        const int octaves = _octaveShift / 12;
        hint += QStringLiteral("  ") +
                texts.keyboardOctaveShift((octaves > 0 ? QStringLiteral("+") : QString()) + QString::number(octaves));
    }
    return hint;
}

bool KeyboardPanel::event(QEvent *event)
{
    // Keys this panel plays must not trigger a window shortcut first.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !_modifierPressed(key)) {
            event->accept();
            return true;
        }
        if (_computerKeys && !_modifierPressed(key)) {
            const QString text = keyText(key);
            if (semitoneOf(text) || text == QLatin1String(",") || text == QLatin1String(".")) {
                event->accept();
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void KeyboardPanel::keyPressEvent(QKeyEvent *event)
{
    if (_onFocusKey(event))
        event->accept();
    else
        event->ignore();
}

void KeyboardPanel::keyReleaseEvent(QKeyEvent *event)
{
    if (_onFocusKey(event))
        event->accept();
    else
        event->ignore();
}

// ---- target ----

void KeyboardPanel::_setTarget(const std::optional<PortInfo> &target)
{
    _target = target;
    _rebuildOutputs();
    _rebuild();
}

KeyboardTargetDialog *KeyboardPanel::targetDialog() const
{
    return _dialog.data();
}

void KeyboardPanel::showTargetDialog()
{
    if (_dialog)
        return;
    _dialog = new KeyboardTargetDialog(_outputs, _target, this);
    connect(_dialog, &KeyboardTargetDialog::chosen, this, [this](const PortInfo &port) { _setTarget(port); });
    connect(_dialog, &QObject::destroyed, this, [alive = QPointer<KeyboardPanel>(this)] {
        if (alive)
            alive->setFocus();
    });
}
