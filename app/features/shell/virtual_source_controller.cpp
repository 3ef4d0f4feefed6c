#include "features/shell/virtual_source_controller.h"

#include "core/diagnostics/app_log.h"
#include "core/midi/engine_errors.h"
#include "core/midi/midi_client.h"
#include "core/prefs/preferences_controller.h"

#include <QPointer>

VirtualSourceController::VirtualSourceController(MIDIClient &client, PreferencesController &preferences,
                                                 AppLog &log, QObject *parent)
    : QObject(parent), _client(client), _preferences(preferences), _log(log)
{
}

QCoro::Task<> VirtualSourceController::setActive(bool on, bool persist)
{
    if (_busy || on == isActive())
        co_return;
    _busy = true;
    // The shell may be torn down while the engine answers.
    const QPointer<VirtualSourceController> alive(this);
    const QString tag = QStringLiteral("source");
    try {
        if (on) {
            const PortId published = co_await _client.publishSource(sourceName);
            if (!alive)
                co_return;
            _port = published;
        } else {
            // Cleared first: even if removal fails the switch shows off.
            const PortId current = *_port;
            _port.reset();
            co_await _client.unpublishSource(current);
            if (!alive)
                co_return;
        }
        _lastError.reset();
        _log.add(tag, on ? QStringLiteral("virtual source on") : QStringLiteral("virtual source off"));
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        _lastError = errorText(error);
        _port.reset();
        _log.error(tag, QStringLiteral("virtual source ") + (on ? QStringLiteral("true") : QStringLiteral("false")) +
                            QStringLiteral(" FAILED: ") + *_lastError);
    }
    _busy = false;
    if (persist) {
        const bool published = isActive();
        co_await _preferences.update(
            [published](const AppPreferences &p) { return p.copyWith({.publishSource = published}); });
        if (!alive)
            co_return;
    }
    emit changed();
}

QCoro::Task<> VirtualSourceController::restore()
{
    if (_preferences.prefs().publishSource)
        co_await setActive(true, false);
}
