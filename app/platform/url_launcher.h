#pragma once
// Hands web and mail addresses to the desktop's handler, logging under "url".
#include <QCoro/QCoroTask>
#include <QString>

class AppLog;

class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    // Fails when the text is not a URL or nothing on the desktop opens it.
    virtual QCoro::Task<> openUrl(QString url) = 0;
};

class RealUrlLauncher : public UrlLauncher
{
public:
    explicit RealUrlLauncher(AppLog &log);
    QCoro::Task<> openUrl(QString url) override;

private:
    AppLog &_log;
};
