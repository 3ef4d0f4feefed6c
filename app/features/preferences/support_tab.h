#pragma once
// The preferences dialog's Support tab: a help request and a support report,
// both handed to the user's mail program, and the app log's level.
//
// Threading: UI thread. Results that arrive after the tab was closed are dropped.
#include "core/diagnostics/detached_task.h"
#include "features/preferences/support_report.h"
#include "theme/panel_body.h"

#include <QCoro/QCoroTask>

class AppLog;
class FormRow;
class PreferencesController;
class SegmentedButton;
class ThemedLabel;
class UrlLauncher;
struct AppPreferences;

class SupportTab : public PanelBody
{
    Q_OBJECT
public:
    SupportTab(PreferencesController &controller, UrlLauncher &launcher, SupportConfig config, const AppLog &log,
               UncaughtErrorHandler onError, QWidget *parent = nullptr);

    void setPrefs(const AppPreferences &prefs);
    // The status under the buttons; empty while none is set.
    QString status() const;

private:
    QCoro::Task<> _setLogLevel(LogLevel level);
    QCoro::Task<> _sendReport();
    QCoro::Task<> _help();
    void _setStatus(const QString &text);
    QString _levelLabel(LogLevel level) const;

    PreferencesController &_controller;
    UrlLauncher &_launcher;
    SupportConfig _config;
    const AppLog &_log;
    UncaughtErrorHandler _onError;
    ThemedLabel *_status;
    SegmentedButton *_logLevel;
    FormRow *_logLevelRow;
};
