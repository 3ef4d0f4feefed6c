/*
 * Builds a named method channel on top of BinaryMessenger. invokeMethod encodes a call, sends it
 * and turns the decoded reply into a value or an exception. setMethodCallHandler wraps a typed
 * handler in a byte handler that decodes calls and encodes replies. The messenger is held by
 * QPointer, so once it is gone an invoke throws and a handler change does nothing.
 */
#include "core/channel/method_channel.h"

PlatformException::PlatformException(QString code, QString message, QVariant details)
    : std::runtime_error(("PlatformException(" + code + ", " + message + ", " + formatMethodValue(details) + ")")
                             .toStdString()),
      _code(std::move(code)), _message(std::move(message)), _details(std::move(details))
{
}

MethodChannel::MethodChannel(QString name, BinaryMessenger &messenger) : _name(std::move(name)), _messenger(&messenger)
{
}

MethodChannel::~MethodChannel()
{
    // Removes this channel's byte handler from the messenger, since that handler would otherwise
    // outlive the channel.
    setMethodCallHandler({});
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments)
{
    if (!_messenger)
        throw MissingPluginException(("No messenger for channel " + _name).toStdString());
    // Built before the co_await: GCC 12 destroys aggregate temporaries of a
    // co_await expression twice.
    const MethodCall call{method, std::move(arguments)};
    const QByteArray request = encodeMethodCall(call);
    const QByteArray replyBytes = co_await _messenger->send(_name, request);
    const MethodReply reply = decodeMethodReply(replyBytes);
    switch (reply.kind) {
    case MethodReply::Kind::success:
        co_return reply.value;
    case MethodReply::Kind::error:
        throw PlatformException(reply.code, reply.message, reply.details);
    // An empty reply, from no handler or a vanished peer, decodes as notImplemented and falls
    // through to MissingPluginException.
    case MethodReply::Kind::notImplemented:
        break;
    }
    throw MissingPluginException(
        ("No implementation found for method " + method + " on channel " + _name).toStdString());
}

void MethodChannel::notify(QString method, QVariant arguments)
{
    // The task's frame lives on until the reply arrives; nothing awaits it.
    [](MethodChannel *channel, QString name, QVariant args) -> QCoro::Task<> {
        // Catching std::exception covers both PlatformException and MissingPluginException, since
        // both derive from std::runtime_error.
        try {
            co_await channel->invokeMethod(std::move(name), std::move(args));
        } catch (const std::exception &) {
            // A notice is fire-and-forget by contract: an unhandled one is no fault.
        }
    }(this, std::move(method), std::move(arguments));
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!_messenger)
        return;
    if (!handler) {
        _messenger->setMessageHandler(_name, {});
        return;
    }
    _messenger->setMessageHandler(_name, [handler = std::move(handler)](QByteArray message) -> QCoro::Task<QByteArray> {
        MethodReply reply;
        try {
            reply = co_await handler(decodeMethodCall(message));
        } catch (const std::exception &error) {
            // A call that fails to decode lands here too. Any such exception becomes an error
            // reply with the code "error" and the exception text, which the caller receives as a
            // PlatformException.
            reply = MethodReply::failure(QStringLiteral("error"), QString::fromUtf8(error.what()));
        }
        co_return encodeMethodReply(reply);
    });
}

bool boolArgument(const QVariant &arguments, const QString &key)
{
    // A non-map argument, a missing key or a non-bool value such as the int 1 all give false.
    if (arguments.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant value = arguments.toMap().value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}
