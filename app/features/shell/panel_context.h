#pragma once
// What the shell hands to each of its panels: the UI engine's services and the
// shell-owned objects panels share (monitor commands, port-change notifier,
// virtual source, automatic input connection). Everything outlives the panels.
class AppLog;
class FileDialogService;
class InputAutoConnector;
class MIDIClient;
class PortChangeNotifier;
class PreferencesController;
class RouteKeeper;
class UrlLauncher;
class VirtualSourceController;
class WindowService;
struct MonitorActions;

struct PanelContext {
    MIDIClient &client;
    PreferencesController &preferences;
    WindowService &windows;
    FileDialogService *fileDialogs; // none in tests that need no dialogs
    UrlLauncher *urlLauncher;       // none in tests that open no links
    AppLog &log;
    MonitorActions &monitorActions;
    PortChangeNotifier &portChanges;
    VirtualSourceController &virtualSource;
    InputAutoConnector &autoConnector;
    RouteKeeper *routeKeeper = nullptr; // none in tests that keep no routes
};
