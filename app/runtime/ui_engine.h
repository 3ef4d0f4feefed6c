#pragma once
// One running instance of the UI library: the main window's or the keyboard
// window's. Each owns its log, preferences controller, engine binding and
// client, its end of the window channel and its root widget; two UI engines
// share no objects, only the files and the MIDI engine behind the binding.
//
// Threading: the Qt main thread, like everything of the UI.
#include "core/binary_messenger.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class AppLog;
class EngineBinding;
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
    // The two tags under which the global error hooks write.
    static inline const QString toolkitErrorTag = QStringLiteral("toolkit");
    static inline const QString uncaughtErrorTag = QStringLiteral("uncaught");

    explicit UiEngine(QStringList args, QObject *parent = nullptr);
    ~UiEngine() override;

    // The UI's end of the byte link; the host links its own end to it before main().
    BinaryMessenger &messenger() { return _messenger; }
    // The window's content once start-up has built it.
    QWidget *rootWidget() const;
    AppLog &log() { return *_log; }
    const QStringList &args() const { return _args; }
    bool openSettingsAtStart() const { return _openSettingsAtStart; }

    // Start-up: log, error hooks, engine binding, then the main or keyboard window.
    QCoro::Task<> main();

    // The UI engine whose window holds `object`, if any.
    static UiEngine *owning(const QObject *object);
    // Logs an error the toolkit caught while handling an event for `receiver`.
    static void reportToolkitError(const QObject *receiver, const QString &description);

signals:
    // The root widget exists; the host puts it into its window.
    void rootWidgetReady(QWidget *root);

private:
    QCoro::Task<> _runMainWindow();
    QCoro::Task<> _runKeyboardWindow();
    QCoro::Task<> _reopenKeyboard();
    void _initBridge();
    void _reportUncaught(const QString &error);
    QWidget *_buildScreen(const std::function<QWidget *(QWidget *parent)> &build);

    QStringList _args;
    bool _openSettingsAtStart = false;
    BinaryMessenger _messenger;
    std::unique_ptr<AppLog> _log;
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
