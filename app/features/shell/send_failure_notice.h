#pragma once
// Tells the user, in the panel's snack bar, why a message was not sent (the target went
// away, the server stopped, the message is too long), and the log, in one warning line.
// A failure that repeats (every key played while the target is gone, a note's Note Off
// after its Note On) is said once: the log again only after a send went through or the
// reason changed, the snack bar again only once it has left the screen.
//
// Threading: UI thread.
#include "features/shell/caught_failure.h"
#include "features/shell/port_labels.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

class AppLog;

class SendFailureNotice
{
public:
    SendFailureNotice(QWidget &host, AppLog &log, QString tag);

    // Inside a catch block, or with the failure given.
    void report(const PortNamer &nameOf, const std::exception_ptr &failure = std::current_exception());
    void succeeded() { _logged.succeeded(); }

private:
    QPointer<QWidget> _host;
    AppLog &_log;
    QString _tag;
    RepeatedFailure _logged;
};
