#pragma once
// One running instance of the UI library: the main window's or the keyboard
// window's. Each owns its log, preferences controller, engine binding and
// client, its end of the window channel and its root widget; two UI engines
// share no objects, only the files and the MIDI engine behind the binding.
//
// Threading: the Qt main thread, like everything of the UI.
#include "core/channel/binary_messenger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppLog;
class EngineBinding;
enum class EngineLogLevel;
class EngineClient;
class JsonFilePreferencesStore;
class MethodChannel;
class PreferencesController;
class RealFileDialogService;
class RealUrlLauncher;
class RealWindowService;
class ThemedRoot;
class QWidget;

class UiEngine : public QObject
{
    Q_OBJECT
public:
    // The tag under which the toolkit's error hook writes; uncaught errors of
    // asynchronous work go under uncaughtErrorTag (core/detached_task.h).
    static inline const QString toolkitErrorTag = QStringLiteral("toolkit");
    // The tag of the MIDI engine's own diagnostics lines.
    static inline const QString engineLogTag = QStringLiteral("engine");

    explicit UiEngine(QStringList args, QObject *parent = nullptr);
    ~UiEngine() override;

    // The UI's end of the byte link; the host links its own end to it before main().
    BinaryMessenger &messenger() { return _messenger; }
    // The window's content once start-up has built it.
    QWidget *rootWidget() const;
    AppLog &log() { return *_log; }
    // The window's preferences once start-up has loaded them; null before.
    PreferencesController *preferences() const { return _preferences.get(); }
    // For work that may outlive this engine (a pending screenshot): the log stays
    // valid as long as the work holds it.
    std::shared_ptr<AppLog> sharedLog() const { return _log; }
    const QStringList &args() const { return _args; }
    bool openSettingsAtStart() const { return _openSettingsAtStart; }
    // The language the window shows; empty until the root widget exists.
    QString language() const;

    // Start-up: log, error hooks, engine binding, then the main or keyboard window.
    QCoro::Task<> main();

    // The UI engine whose window holds `object`, if any.
    static UiEngine *owning(const QObject *object);
    // Logs an error the toolkit caught while handling an event for `receiver`; called
    // while the error is being handled, the trace is its throw site when it knows it.
    static void reportToolkitError(const QObject *receiver, const QString &description);

signals:
    // The root widget exists; the host puts it into its window.
    void rootWidgetReady(QWidget *root);
    // The window shows another language: sent once the root widget exists and
    // on every change of the language preference, so the host's own texts follow.
    void languageChanged(const QString &language);

private:
    QCoro::Task<> _runMainWindow();
    QCoro::Task<> _runKeyboardWindow();
    QCoro::Task<> _reopenKeyboard();
    void _initBridge();
    void _logEngineLine(EngineLogLevel level, const QString &line);
    void _makeRoot();
    QWidget *_buildScreen(const std::function<QWidget *(QWidget *parent)> &build);

    QStringList _args;
    bool _openSettingsAtStart = false;
    BinaryMessenger _messenger;
    std::shared_ptr<AppLog> _log;
    std::unique_ptr<MethodChannel> _channel;
    std::unique_ptr<RealWindowService> _windowService;
    std::unique_ptr<EngineBinding> _binding;
    std::unique_ptr<EngineClient> _client;
    std::unique_ptr<JsonFilePreferencesStore> _store;
    std::unique_ptr<PreferencesController> _preferences;
    std::unique_ptr<RealUrlLauncher> _urlLauncher;
    std::unique_ptr<RealFileDialogService> _fileDialogs;
    QPointer<ThemedRoot> _root;
};
