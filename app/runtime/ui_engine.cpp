/*
 * Runs one window's start-up. main() opens the log and binds the MIDI engine, then the launch
 * arguments pick the keyboard or the main window path. Each path loads preferences, builds a
 * ThemedRoot, puts its screen in it, announces the root and its language, and awaits the optional
 * screenshots. A process-wide list of live engines lets the static hooks find the engine whose
 * window holds a widget, and lets an engine line that reaches several engines sharing one log file
 * be written once. The destructor deletes the root before the services the screens refer to.
 */
#include "ui_engine.h"

#include "bridge/engine_binding.h"
#include "bridge/engine_client.h"
#include "core/channel/method_channel.h"
#include "core/channel/window_service.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "core/diagnostics/traced_error.h"
#include "core/files/json_text.h"
#include "core/files/platform_paths.h"
#include "core/midi/engine_errors.h"
#include "core/prefs/launch_args.h"
#include "core/prefs/preferences_controller.h"
#include "core/prefs/preferences_store.h"
#include "features/keyboard/keyboard_window_app.h"
#include "features/shell/shell.h"
#include "features/shell/tonoscope_error_widget.h"
#include "platform/file_dialog_service.h"
#include "platform/url_launcher.h"
#include "runtime/screenshot.h"
#include "runtime/themed_root.h"

#include <QTimer>

namespace {
// Live engines in construction order. Entries are QPointers and are checked for null before use.
QList<QPointer<UiEngine>> &engines()
{
    static QList<QPointer<UiEngine>> all;
    return all;
}

// Writes each enum as its type name, a dot and its value name, followed by the scale through
// formatDecimal.
QString formatPrefsLine(const AppPreferences &prefs)
{
    const auto name = [](auto value) {
        return QString::fromLatin1(EnumNames<decltype(value)>::type.data()) + QLatin1Char('.') +
               QString::fromLatin1(enumName(value).data());
    };
    return QStringLiteral("loaded: uiMode=") + name(prefs.uiMode) + QStringLiteral(" theme=") + name(prefs.themeMode) +
           QStringLiteral(" scale=") + formatDecimal(prefs.uiScale);
}
} // namespace

UiEngine::UiEngine(QStringList args, QObject *parent)
    : QObject(parent), _args(std::move(args)), _log(std::make_shared<AppLog>()),
      _channel(std::make_unique<MethodChannel>(windowChannelName, _messenger)),
      _windowService(std::make_unique<RealWindowService>(*_channel, *_log)),
      _binding(std::make_unique<EngineBinding>())
{
    // Registered at construction, so owning(), reportToolkitError() and the engine-line check can
    // see this engine from the start.
    engines().append(this);
    connect(_binding.get(), &EngineBinding::engineLine, this, &UiEngine::_logEngineLine);
}

UiEngine::~UiEngine()
{
    // Screens go first: they hold references to the services below.
    delete _root;
    engines().removeAll(this);
}

QWidget *UiEngine::rootWidget() const
{
    return _root;
}

QString UiEngine::language() const
{
    return _root ? _root->language() : QString();
}

void UiEngine::_makeRoot()
{
    // Needs _preferences, so both run paths build the controller before calling this. The root has
    // no parent; the destructor deletes it.
    _root = new ThemedRoot(*_preferences);
    connect(_root, &ThemedRoot::languageChanged, this, &UiEngine::languageChanged);
}

UiEngine *UiEngine::owning(const QObject *object)
{
    // Matching is by top-level window: a non-widget object, or a widget in a window that is not an
    // engine root's window, gives null.
    const QWidget *widget = qobject_cast<const QWidget *>(object);
    const QWidget *window = widget ? widget->window() : nullptr;
    for (const QPointer<UiEngine> &engine : engines()) {
        if (engine && engine->_root && window && (engine->_root->window() == window))
            return engine;
    }
    return nullptr;
}

void UiEngine::reportToolkitError(const QObject *receiver, const QString &description)
{
    UiEngine *engine = owning(receiver);
    // An error from a receiver that belongs to no engine's window goes to the first registered
    // engine. With no engines the error is dropped.
    if (engine == nullptr && !engines().isEmpty())
        engine = engines().first();
    if (engine)
        engine->_log->error(toolkitErrorTag, description + QLatin1Char('\n') + handledErrorTrace());
}

QCoro::Task<> UiEngine::main()
{
    _log->init();
    try {
        _initBridge();
    } catch (const std::exception &error) {
        _log->error(QStringLiteral("bridge"), QStringLiteral("engine binding failed: ") + QString::fromUtf8(error.what()) +
                                                  QLatin1Char('\n') + handledErrorTrace());
        // Rethrown after logging, so main() ends before any window is built.
        throw;
    }
    if (isKeyboardWindow(_args))
        co_await _runKeyboardWindow();
    else
        co_await _runMainWindow();
}

void UiEngine::_initBridge()
{
    _binding->bind();
    _client = std::make_unique<EngineClient>(*_binding);
    // The interface hash is written as eight zero-padded lowercase hex digits; a hash of 0xabc
    // logs as 0x00000abc.
    _log->add(QStringLiteral("bridge"), QStringLiteral("MIDI engine bound (interface %1)")
                                            .arg(QStringLiteral("0x%1").arg(quint32(EngineBinding::builtInterfaceHash()), 8, 16, QLatin1Char('0'))));
}

void UiEngine::_logEngineLine(EngineLogLevel level, const QString &line)
{
    // Every bound UI engine hears the line; of those writing to the same file (the
    // windows of one process) the first writes it, so it shows once.
    for (const QPointer<UiEngine> &engine : engines()) {
        // The first listed engine that is bound and writes the same file decides. If it is another
        // engine, this one stays silent; if none matches, this one writes. With the main and
        // keyboard engines of one process, only the main engine, registered first, writes the
        // line.
        if (engine && engine->_binding->isBound() && engine->_log->path() == _log->path()) {
            if (engine != this)
                return;
            break;
        }
    }
    if (level == EngineLogLevel::error)
        _log->error(engineLogTag, line);
    else
        _log->add(engineLogTag, line);
}

QCoro::Task<> UiEngine::_runKeyboardWindow()
{
    _log->add(QStringLiteral("keyboard"), QStringLiteral("keyboard window isolate started (args: ") + formatArgList(_args) + QLatin1Char(')'));
    // The keyboard window uses the stored preferences as they are; launch arguments do not change
    // them.
    _store = std::make_unique<JsonFilePreferencesStore>(platformPrefsPath(), *_log);
    _preferences = std::make_unique<PreferencesController>(_store->load(), *_store, *_log);
    _makeRoot();
    _root->setChild(_buildScreen([this](QWidget *parent) {
        return new KeyboardWindowApp(*_client, *_preferences, *_windowService, *_channel, *_log, parent);
    }));
    emit rootWidgetReady(_root);
    emit languageChanged(_root->language());
    // Passed as a QPointer, so a window closed during the settle wait is noticed; the shared log
    // outlives this engine.
    co_await maybeScreenshot(_root.data(), _log, QStringLiteral("keyboard"));
}

QCoro::Task<> UiEngine::_runMainWindow()
{
    _log->add(QStringLiteral("main"), QStringLiteral("main isolate started (args: ") + formatArgList(_args) + QLatin1Char(')'));
    _openSettingsAtStart = _args.contains(launch::openSettingsArg);
    _store = std::make_unique<JsonFilePreferencesStore>(platformPrefsPath(), *_log);
    // The stored record is kept apart from the argument-adjusted one: the controller receives
    // both, and the keyboard reopen check reads the stored flag.
    const AppPreferences loaded = _store->load();
    const AppPreferences prefs = applyLaunchArgs(loaded, _args);
    _preferences = std::make_unique<PreferencesController>(prefs, *_store, *_log, loaded);
    _log->add(QStringLiteral("prefs"), formatPrefsLine(prefs));

    _urlLauncher = std::make_unique<RealUrlLauncher>(*_log);
    _makeRoot();
    // Built after _makeRoot because it takes the root.
    _fileDialogs = std::make_unique<RealFileDialogService>(*_log, _root);
    _root->setChild(_buildScreen([this](QWidget *parent) {
        return new Shell(Shell::Services{*_client, *_windowService, *_channel, *_preferences, _urlLauncher.get(), *_log,
                                         _openSettingsAtStart, _fileDialogs.get()},
                         parent);
    }));
    emit rootWidgetReady(_root);
    emit languageChanged(_root->language());

    // Each co_await can resume after this engine was deleted, so every resume checks this guard
    // before touching a member.
    const QPointer<UiEngine> alive(this);
    maybeViewScreenshotLog(_root.data(), *_log);
    co_await maybeScreenshot(_root.data(), _log, QStringLiteral("main"));
    if (!alive)
        co_return;
    if (_openSettingsAtStart) {
        co_await maybeScreenshotPreferenceTabs(_log);
        if (!alive)
            co_return;
    }

    // Reopens the keyboard window when the argument asks for it or when the stored preferences say
    // it was open.
    if (_args.contains(launch::openKeyboardArg) || loaded.keyboardOpen) {
        // After the next frame, so the main window is on screen first.
        QTimer::singleShot(0, this, [this] {
            // The timer has this engine as context, so it is dropped if the engine is gone by
            // then. Errors go to the uncaught-error logger.
            runDetached(_reopenKeyboard(), uncaughtErrorLogger(*_log));
        });
    }
}

QCoro::Task<> UiEngine::_reopenKeyboard()
{
    const QPointer<UiEngine> alive(this);
    try {
        co_await _windowService->openKeyboard();
        if (!alive)
            co_return;
        // The open flag is stored only after the window opened. A failure is logged, and the
        // stored preference stays unchanged.
        co_await _preferences->setKeyboardOpen(true);
        if (alive)
            _log->add(QStringLiteral("main"), QStringLiteral("keyboard window opened (reopen=true)"));
    } catch (const std::exception &error) {
        if (alive)
            _log->error(QStringLiteral("main"), QStringLiteral("openKeyboard failed: ") + QString::fromUtf8(error.what()) +
                                                    QLatin1Char('\n') + handledErrorTrace());
    }
}

QWidget *UiEngine::_buildScreen(const std::function<QWidget *(QWidget *parent)> &build)
{
    try {
        // A std::exception from building is logged under the toolkit tag, and an error widget
        // replaces the screen, so the window still has content. Other exceptions propagate.
        return build(_root);
    } catch (const std::exception &error) {
        _log->error(toolkitErrorTag, QString::fromUtf8(error.what()) + QLatin1Char('\n') + handledErrorTrace());
        return new TonoscopeErrorWidget(_root);
    }
}
