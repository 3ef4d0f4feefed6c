#pragma once
// The keyboard window's root: restores its always-on-top state and answers the
// host's pin button. The piano itself sits in its content area.
#include "core/method_codec.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppLog;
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

    QCoro::Task<MethodReply> _onNativeCall(MethodCall call);

private:
    QCoro::Task<> _applyInitialTopmost();

    MIDIClient &_client;
    PreferencesController &_preferences;
    WindowService &_windows;
    MethodChannel &_channel;
    AppLog &_log;
};
