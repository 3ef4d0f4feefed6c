#pragma once
// The main window's modal settings dialog: General, Monitor, Support and About
// tabs over an OK button. Every control stores its value at once through the
// preferences controller; there is nothing to apply or cancel. The pages show
// every change of the preferences, whoever made it, and are built anew in the
// new language when the language changes.
//
// Threading: UI thread.
#include "core/diagnostics/detached_task.h"

#include <QDialog>

class AboutTab;
class AppLog;
class GeneralTab;
class MonitorTab;
class PreferencesController;
class QTabWidget;
class SupportTab;
class UrlLauncher;
struct AppPreferences;

class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr double maxWidth = 640;
    static constexpr double maxHeight = 620;

    PreferencesDialog(PreferencesController &controller, UrlLauncher &launcher, const AppLog &log,
                      UncaughtErrorHandler onError, QWidget *parent);

    QTabWidget *tabs() const { return _tabs; }
    GeneralTab *generalTab() const { return _general; }
    MonitorTab *monitorTab() const { return _monitor; }
    SupportTab *supportTab() const { return _support; }
    AboutTab *aboutTab() const { return _about; }

private:
    void _buildPages();
    void _onPrefsChanged(const AppPreferences &prefs);
    void _restyle();

    PreferencesController &_controller;
    UrlLauncher &_launcher;
    const AppLog &_log;
    UncaughtErrorHandler _onError;
    QTabWidget *_tabs;
    GeneralTab *_general = nullptr;
    MonitorTab *_monitor = nullptr;
    SupportTab *_support = nullptr;
    AboutTab *_about = nullptr;
    QString _language;
    bool _rebuildPending = false;
};

// Opens the dialog over `context`'s window, modal to it, on the General tab
// and returns at once; the dialog deletes itself when closed. While one is
// open, it is brought to the front instead.
PreferencesDialog *showPreferencesDialog(QWidget *context, PreferencesController &controller, UrlLauncher &launcher,
                                         const AppLog &log, UncaughtErrorHandler onError);
