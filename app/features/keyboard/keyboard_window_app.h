#pragma once
// The keyboard window's root: the themed page that holds the virtual keyboard,
// the restore of the window's always-on-top state and the answer to the host's
// pin button.
#include "core/channel/method_codec.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppLog;
class KeyboardPanel;
class MethodChannel;
class MIDIClient;
class PreferencesController;
class WindowService;

class KeyboardWindowApp : public QWidget
{
    Q_OBJECT
public:
    KeyboardWindowApp(MIDIClient &client, PreferencesController &preferences, WindowService &windows,
                      MethodChannel &channel, AppLog &log, QWidget *parent = nullptr);
    ~KeyboardWindowApp() override;

    KeyboardPanel *panel() const { return _panel; }
    // The call's "on" argument when it is a boolean in a map; false otherwise.
    static bool boolFromCall(const MethodCall &call);

private:
    QCoro::Task<MethodReply> _onNativeCall(MethodCall call);
    QCoro::Task<> _applyInitialTopmost();

    MIDIClient &_client;
    PreferencesController &_preferences;
    WindowService &_windows;
    MethodChannel &_channel;
    AppLog &_log;
    KeyboardPanel *_panel;
};
