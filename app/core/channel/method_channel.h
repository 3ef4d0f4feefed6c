#pragma once
// core/channel — the window channel: method calls as bytes between UI and host.
//
// A named channel of method calls over a BinaryMessenger: the caller's side
// encodes a call and decodes the reply, the handler's side the other way round.
#include "core/channel/binary_messenger.h"
#include "core/channel/method_codec.h"
#include "core/diagnostics/traced_error.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>

// The other side answered with an error reply.
class PlatformException : public std::runtime_error, public TracedError
{
public:
    PlatformException(QString code, QString message, QVariant details);
    QString code() const { return _code; }
    QString message() const { return _message; }
    QVariant details() const { return _details; }

private:
    QString _code, _message;
    QVariant _details;
};

// Nobody on the other side handles the method (or the channel).
class MissingPluginException : public std::runtime_error, public TracedError
{
public:
    using std::runtime_error::runtime_error;
};

class MethodChannel
{
public:
    using Handler = std::function<QCoro::Task<MethodReply>(MethodCall)>;

    MethodChannel(QString name, BinaryMessenger &messenger);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    QString name() const { return _name; }

    // The reply's value; throws PlatformException or MissingPluginException.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

    // A call whose answer nobody waits for: a notice the other side may or may
    // not handle. Its reply, and the error of a side that does not handle it,
    // are dropped.
    void notify(QString method, QVariant arguments = {});

    // An empty handler removes it. A handler that throws answers with an error reply.
    void setMethodCallHandler(Handler handler);

private:
    QString _name;
    QPointer<BinaryMessenger> _messenger;
};

// Lenient boolean argument: true only when `arguments` is a map whose `key` holds true.
bool boolArgument(const QVariant &arguments, const QString &key);
