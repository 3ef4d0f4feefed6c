#pragma once
// What the UI asks of the host about windows, over the window channel
// "tonoscope/windows". Screens hold a WindowService; RealWindowService speaks
// the channel and logs every request under "window".
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

class AppLog;
class MethodChannel;

inline const QString windowChannelName = QStringLiteral("tonoscope/windows");

class WindowService
{
public:
    virtual ~WindowService() = default;
    virtual QCoro::Task<> openKeyboard() = 0;
    virtual QCoro::Task<> setAlwaysOnTop(bool on) = 0;
    virtual QCoro::Task<> activateApp() = 0;
};

class RealWindowService : public WindowService
{
public:
    RealWindowService(MethodChannel &channel, AppLog &log);

    QCoro::Task<> openKeyboard() override;
    QCoro::Task<> setAlwaysOnTop(bool on) override;
    QCoro::Task<> activateApp() override;

private:
    QCoro::Task<> _invoke(QString method, QVariant arguments = {});

    MethodChannel &_channel;
    AppLog &_log;
};
