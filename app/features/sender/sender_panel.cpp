#include "features/sender/sender_panel.h"

#include "core/channel/window_service.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "core/midi/engine_errors.h"
#include "core/midi/message_bytes.h"
#include "core/midi/midi_client.h"
#include "core/midi/sysex_text.h"
#include "features/shell/caught_failure.h"
#include "features/shell/language_follower.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/port_labels.h"
#include "features/shell/virtual_source_controller.h"
#include "l10n/app_localizations.h"
#include "theme/loading_page.h"
#include "theme/snack_bar.h"
#include "theme/theme_follower.h"

#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

const QString senderTag = QStringLiteral("sender");
constexpr int allNotesOffController = 123;

QCoro::Task<> activateQuietly(WindowService &windows, AppLog &log)
{
    try {
        co_await windows.activateApp();
    } catch (...) {
        // Bringing the app forward is a courtesy; the field works without it.
        logCaughtFailure(log, senderTag, QStringLiteral("activateApp for the SysEx field"));
    }
}

QCoro::Task<> waitUntil(QDeadlineTimer deadline)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    co_await qCoro(timer).waitForTimeout();
}

// The limit named by the engine's refusal of a message too long for an output
// ("message of 40000 bytes is longer than the 32512 bytes the jack backend
// carries in one message"); none for any other failure.
std::optional<qint64> messageLimitOf(const QString &engineText)
{
    static const QRegularExpression tooLong(QStringLiteral("longer than the (\\d+) bytes|exceeds the (\\d+)-byte limit"));
    const QRegularExpressionMatch match = tooLong.match(engineText);
    if (!match.hasMatch())
        return std::nullopt;
    const QString limit = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    return limit.toLongLong();
}

} // namespace

SenderPanel::SenderPanel(Services services, QWidget *parent)
    : QWidget(parent), _services(services), _sendFailure(*this, services.log, senderTag),
      _pages(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("panel-sender"));
    auto *loading = new LoadingPage(this);
    loading->setObjectName(QStringLiteral("sender-loading"));
    _pages->addWidget(loading);

    connect(&_services.portChanges, &PortChangeNotifier::changed, this, [this] { _run(_load()); });
    connect(&_services.virtualSource, &VirtualSourceController::changed, this, [this] { _run(_onSourceChanged()); });
    followTheme(this, &SenderPanel::_restyle);
    // The form's texts live in its widgets; its values live here and carry over.
    followLanguage(this, _services.preferences, [this] { return _content; },
                   [this] {
                       _buildContent();
                       _refresh();
                   });
    _run(_load());
}

SenderPanel::~SenderPanel() = default;

void SenderPanel::_run(QCoro::Task<> task)
{
    runDetached(std::move(task), uncaughtErrorLogger(_services.log));
}

QCoro::Task<> SenderPanel::_load()
{
    const QPointer<SenderPanel> alive(this);
    QList<PortInfo> outputs = co_await _services.client.listOutputs();
    if (!alive)
        co_return;
    const bool loopback = co_await _services.client.supportsLoopback();
    if (!alive)
        co_return;
    // The chosen target stays chosen while its port is away (a peer restarting): the lists
    // follow the ports as they change, and a press of Send must not go to another port
    // unasked. Its sends are refused with the reason until it is back under its id.
    if (!_target)
        _target = outputs.isEmpty() ? std::nullopt : std::optional<PortInfo>(outputs.first());
    else if (const auto listed = std::find_if(outputs.cbegin(), outputs.cend(),
                                              [this](const PortInfo &port) { return port.id == _target->id; });
             listed != outputs.cend())
        _target = *listed;
    _outputs = std::move(outputs);
    _loopbackSupported = loopback;
    _loading = false;
    if (!_content || _builtWithSource != _loopbackSupported)
        _buildContent();
    _refresh();
}

QCoro::Task<> SenderPanel::_onSourceChanged()
{
    const QPointer<SenderPanel> alive(this);
    co_await _load();
    if (!alive)
        co_return;
    const VirtualSourceController &source = _services.virtualSource;
    if (source.isActive()) {
        for (const PortInfo &port : std::as_const(_outputs)) {
            if (port.id == *source.port()) {
                _target = port;
                break;
            }
        }
        _refresh();
    }
    if (const std::optional<QString> error = source.lastError())
        SnackBar::showMessage(this, l10n(this).senderMidiSourceError(*error));
}

// Inside a catch block: the failure being handled is the one reported.
void SenderPanel::_reportSendFailure(const PortInfo &target)
{
    QList<PortInfo> known = _outputs;
    known.append(target);
    _sendFailure.report(portNamer(known, l10n(this)));
}

QCoro::Task<bool> SenderPanel::_send(QList<int> bytes)
{
    if (!_target)
        co_return false;
    const QPointer<SenderPanel> alive(this);
    const PortInfo target = *_target;
    try {
        co_await _services.client.send(std::move(bytes), target.id);
    } catch (...) {
        // A refused send is expected (the target went away, the server stopped): said
        // on screen and in one warning line, not as a fault.
        if (alive)
            _reportSendFailure(target);
        co_return false;
    }
    if (alive)
        _sendFailure.succeeded();
    co_return true;
}

QCoro::Task<> SenderPanel::_sendNote()
{
    if (!_target)
        co_return;
    const QPointer<SenderPanel> alive(this);
    const quint64 serial = ++_noteSerial;
    const auto releaseHeld = [this, serial] {
        const auto held = std::find_if(_held.begin(), _held.end(), [serial](const HeldNote &n) { return n.serial == serial; });
        if (held == _held.end())
            return false;
        _held.erase(held);
        return true;
    };
    _held.append({_channel, _note, _target->id, serial});
    // Counted from the Note On's send, not from its answer, on a timer that keeps
    // to the millisecond (a coarse one may be off by 5 %).
    const QDeadlineTimer noteOffDue(noteOffDelayMs, Qt::PreciseTimer);
    // A Note On that did not go out needs no Note Off, and nothing is held.
    if (!co_await _send(noteOnBytes(_channel, _note, _velocity))) {
        if (alive)
            releaseHeld();
        co_return;
    }
    co_await waitUntil(noteOffDue);
    // A panic meanwhile has ended this note already.
    if (!alive || !releaseHeld())
        co_return;
    // Channel and note as selected now, not as they were at the Note On.
    co_await _send(noteOffBytes(_channel, _note));
}

QCoro::Task<> SenderPanel::_panic()
{
    const QPointer<SenderPanel> alive(this);
    const QList<HeldNote> held = std::exchange(_held, {});
    const std::optional<PortInfo> target = _target;
    const int channel = _channel;
    for (const HeldNote &note : held) {
        co_await _services.client.send(noteOffBytes(note.channel, note.note), note.port);
        if (!alive)
            co_return;
    }
    if (target)
        co_await _services.client.send(controlChangeBytes(channel, allNotesOffController, 0), target->id);
}

QCoro::Task<> SenderPanel::_sendProgram()
{
    co_await _send(programChangeBytes(_channel, _program));
}

QCoro::Task<> SenderPanel::_sendCc()
{
    co_await _send(controlChangeBytes(_channel, _controller, _controllerValue));
}

QCoro::Task<> SenderPanel::_sendPitch()
{
    co_await _send(pitchBendBytes(_channel, _pitch));
}

QCoro::Task<> SenderPanel::_sendSysex()
{
    const SysexText parsed = parseSysexText(_sysexText);
    const AppLocalizations &texts = l10n(this);
    switch (parsed.error) {
    case SysexText::Error::invalidPiece:
        _sysexError = texts.senderSysexInvalid(parsed.piece);
        break;
    case SysexText::Error::frame:
        _sysexError = texts.senderSysexFrame();
        break;
    case SysexText::Error::none:
        _sysexError.reset();
        break;
    }
    _refresh();
    if (!parsed.ok())
        co_return;
    if (!_target)
        co_return;
    const QPointer<SenderPanel> alive(this);
    const PortInfo target = *_target;
    try {
        co_await _services.client.send(parsed.bytes, target.id);
    } catch (const EngineError &error) {
        const std::optional<qint64> limit = messageLimitOf(error.text());
        if (!limit) {
            if (alive)
                _reportSendFailure(target);
            co_return;
        }
        // Too long for this output: the field says so with the limit, as it does
        // for the other faults of the text.
        _services.log.add(senderTag, QStringLiteral("SysEx not sent: ") + error.text());
        if (!alive)
            co_return;
        _sysexError = l10n(this).senderSysexTooLong(parsed.bytes.size(), *limit);
        _refresh();
        co_return;
    } catch (...) {
        if (alive)
            _reportSendFailure(target);
        co_return;
    }
    if (alive)
        _sendFailure.succeeded();
}

bool SenderPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _sysexField && event->type() == QEvent::FocusIn)
        _run(activateQuietly(_services.windows, _services.log));
    return QWidget::eventFilter(watched, event);
}
