/*
 * Hosts a KeyboardPanel filling the window and answers calls from the host over a method channel.
 * Only "toggleAlwaysOnTop" does anything: it logs the value and saves it through setKeyboardOnTop,
 * and every call is answered with success. At start, if the saved preferences ask for it,
 * WindowService pins the window and the outcome is logged. Language changes retranslate the panel
 * and preference save failures show a snack bar. The destructor clears the handler again.
 */
#include "keyboard_window_app.h"

#include "core/channel/method_channel.h"
#include "core/channel/window_service.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "core/prefs/preferences_controller.h"
#include "features/keyboard/keyboard_panel.h"
#include "features/shell/language_follower.h"
#include "l10n/app_localizations.h"
#include "theme/snack_bar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// Tag under which every log line from this window is filed.
const QString keyboardTag = QStringLiteral("keyboard");
}

KeyboardWindowApp::KeyboardWindowApp(MIDIClient &client, PreferencesController &preferences, WindowService &windows,
                                     MethodChannel &channel, AppLog &log, QWidget *parent)
    : QWidget(parent), _client(client), _preferences(preferences), _windows(windows), _channel(channel), _log(log)
{
    setObjectName(QStringLiteral("keyboard-window"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _panel = new KeyboardPanel(_client, _log, this);
    layout->addWidget(_panel);

    // The handler holds a QPointer rather than a raw this, so a call arriving after the window is
    // gone still gets a success reply without touching it.
    _channel.setMethodCallHandler([alive = QPointer<KeyboardWindowApp>(this)](MethodCall call) -> QCoro::Task<MethodReply> {
        if (!alive)
            co_return MethodReply::success();
        co_return co_await alive->_onNativeCall(std::move(call));
    });
    onLanguageChange(this, &_preferences, [this] { _panel->retranslate(); });
    // The pin's change stays in effect; the user learns it will not be kept.
    connect(&_preferences, &PreferencesController::saveFailed, this,
            [this](const QString &error) { SnackBar::showMessage(this, l10n(this).prefsSaveFailed(error)); });
    // The restore starts without waiting; anything it throws past its own catch goes to the log
    // through uncaughtErrorLogger.
    runDetached(_applyInitialTopmost(), uncaughtErrorLogger(_log));
}

KeyboardWindowApp::~KeyboardWindowApp()
{
    // Clearing the handler stops the channel from calling into a destroyed window.
    _channel.setMethodCallHandler({});
}

QCoro::Task<MethodReply> KeyboardWindowApp::_onNativeCall(MethodCall call)
{
    // Any other method falls through to the same success reply.
    if (call.method == QLatin1String("toggleAlwaysOnTop")) {
        const bool on = boolFromCall(call);
        _log.add(keyboardTag, QStringLiteral("always-on-top(keyboard) via titlebar = ") +
                                  (on ? QStringLiteral("true") : QStringLiteral("false")));
        // The save runs detached, so the reply does not wait for it to finish.
        runDetached(_preferences.setKeyboardOnTop(on), uncaughtErrorLogger(_log));
    }
    co_return MethodReply::success();
}

bool KeyboardWindowApp::boolFromCall(const MethodCall &call)
{
    return boolArgument(call.arguments, QStringLiteral("on"));
}

// Returns at once when the preference is off. The QPointer is taken before the await because the
// window may be destroyed while the WindowService call is pending, and _log is reached through a
// member.
QCoro::Task<> KeyboardWindowApp::_applyInitialTopmost()
{
    if (!_preferences.prefs().keyboardOnTop)
        co_return;
    const QPointer<KeyboardWindowApp> alive(this);
    // Only std::exception is caught; a failure to pin is logged here instead of being left to the
    // detached task's logger.
    try {
        co_await _windows.setAlwaysOnTop(true);
        if (alive)
            _log.add(keyboardTag, QStringLiteral("always-on-top(keyboard) restored = true"));
    } catch (const std::exception &error) {
        if (alive)
            _log.add(keyboardTag, QStringLiteral("always-on-top(keyboard) restore FAILED: ") + QString::fromUtf8(error.what()));
    }
}
