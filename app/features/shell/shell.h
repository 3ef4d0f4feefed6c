#pragma once
// The main window's screen: the panel rail and the selected panel beside it,
// the window's keyboard shortcuts, the host's menu commands and the start-up
// chores (always-on-top, preferences at start, automatic input connection,
// the virtual source).
//
// Threading: UI thread.
#include "core/channel/method_codec.h"
#include "features/shell/monitor_actions.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/panel_context.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class AppLog;
class FileDialogService;
class InputAutoConnector;
class RouteKeeper;
class PortWatcher;
class MethodChannel;
class MIDIClient;
class PortChangeNotifier;
class PreferencesController;
class QKeyEvent;
class QStackedWidget;
class UrlLauncher;
class VirtualSourceController;
class WindowService;
struct AppPreferences;

class Shell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int compactRailBelowHeight = 620;
    // The least content size at a UI scale of 1 (logical pixels).
    static constexpr int minimumContentWidth = 600;
    static constexpr int minimumContentHeight = 440;

    struct Services {
        MIDIClient &client;
        WindowService &windows;
        MethodChannel &channel;
        PreferencesController &preferences;
        UrlLauncher *urlLauncher;
        AppLog &log;
        bool openSettingsAtStart = false;
        FileDialogService *fileDialogs = nullptr;
    };

    explicit Shell(Services services, QWidget *parent = nullptr);
    ~Shell() override;

    int selectedPanel() const { return _selectedPanel; }
    int shownIndex() const;
    int destinationCount() const;
    MonitorActions &monitorActions() { return _monitorActions; }
    PortChangeNotifier &portChanges() { return *_portChanges; }
    VirtualSourceController &virtualSource() { return *_virtualSource; }
    InputAutoConnector &autoConnector() { return *_autoConnector; }
    RouteKeeper &routeKeeper() { return *_routeKeeper; }
    NavigationRail &rail() { return *_rail; }
    // The panel widget shown for a rail index of the current mode.
    QWidget *panelAt(int index) const;
    // What the panels are built with.
    PanelContext panelContext();

    // Answers a call the host sends on the window channel (menu actions, open preferences, ...).
    QCoro::Task<MethodReply> handleNativeCall(MethodCall call);

signals:
    void preferencesRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The window's least content size grows with the UI scale, bounded by the screen.
    void _applyMinimumSize();
    // The window's shortcut handling; true when the event was taken.
    bool _onKey(QKeyEvent *event, int count);
    void _runMonitorAction(const QString &name);
    void _build(const AppPreferences &prefs);
    void _select(int index);
    void _openPreferences();
    QCoro::Task<> _applyInitialTopmost();
    void _showSaveFailure(const QString &error);
    void _reportUncaught(const QString &error);

    Services _services;
    int _selectedPanel = 0;
    bool _advanced = false;
    bool _started = false;
    MonitorActions _monitorActions;
    PortChangeNotifier *_portChanges;
    VirtualSourceController *_virtualSource;
    InputAutoConnector *_autoConnector;
    RouteKeeper *_routeKeeper;
    PortWatcher *_portWatcher;
    QList<NavigationRail::Destination> _destinations;
    NavigationRail *_rail;
    QStackedWidget *_stack;
};
