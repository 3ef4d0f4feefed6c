#pragma once
// The byte encoding of window-channel calls and replies. Host and UI exchange
// only these bytes, never objects, so either side can be rebuilt apart.
//
// Values: null, bool, 64-bit int, double, text, list and map with text keys,
// carried in a QVariant (QVariantList, QVariantMap). Layout: one type byte,
// then the payload, little-endian; texts as int32 length + UTF-8.
#include "core/diagnostics/traced_error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

class MethodCodecError : public std::runtime_error, public TracedError
{
public:
    using std::runtime_error::runtime_error;
};

struct MethodCall {
    QString method;
    QVariant arguments; // null when the call has none
};

struct MethodReply {
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::success;
    QVariant value;   // success
    QString code;     // error
    QString message;  // error
    QVariant details; // error

    static MethodReply success(QVariant value = {}) { return {Kind::success, std::move(value), {}, {}, {}}; }
    static MethodReply failure(QString code, QString message, QVariant details = {})
    {
        return {Kind::error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodReply notImplemented() { return {Kind::notImplemented, {}, {}, {}, {}}; }
};

// Throws MethodCodecError for a value of a type the channel cannot carry.
QByteArray encodeMethodValue(const QVariant &value);
// Throws MethodCodecError for bytes that do not hold exactly one value.
QVariant decodeMethodValue(const QByteArray &bytes);

QByteArray encodeMethodCall(const MethodCall &call);
MethodCall decodeMethodCall(const QByteArray &bytes);
// The not-implemented reply is the empty message.
QByteArray encodeMethodReply(const MethodReply &reply);
MethodReply decodeMethodReply(const QByteArray &bytes);

// "{on: true}", "[1, 2]", "null": values as the window log lines print them.
QString formatMethodValue(const QVariant &value);
