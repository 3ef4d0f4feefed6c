/*
 * Serialises QVariant trees into the channel's tagged binary format, reads them back and renders
 * them as text for logs. encode writes one tag byte per value and recurses into lists and maps.
 * Reader walks a borrowed byte array with a moving offset and checks every length before it reads.
 * A call is a bare method text followed by one value. A reply is empty for "not implemented", or
 * an envelope byte, 0 followed by a value or 1 followed by code, message and details. Decoding
 * requires the bytes to end exactly after the expected content.
 */
#include "core/channel/method_codec.h"

#include "core/files/json_text.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace {
// These byte values are the format itself; the decoder's switch reads the same numbers, so encoder
// and decoder must change together.
enum Tag : char { nullTag = 0, falseTag = 1, trueTag = 2, intTag = 3, doubleTag = 4, textTag = 5, listTag = 6, mapTag = 7 };

// Nesting deeper than any real message is refused instead of recursing on.
constexpr int maxDepth = 64;

void putInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putText(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length counts UTF-8 bytes, not QChars: "é" is one QChar but is written with length 2.
    putInt32(out, static_cast<qint32>(utf8.size()));
    out.append(utf8);
}

void encode(QByteArray &out, const QVariant &value, int depth)
{
    // depth counts enclosing containers: the top value is 0 and the items of a top-level list are
    // 1. Depths 0 to 64 pass, and a value at depth 65 throws.
    if (depth > maxDepth)
        throw MethodCodecError("value nested too deeply");
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out.append(nullTag);
        return;
    case QMetaType::Bool:
        out.append(value.toBool() ? trueTag : falseTag);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort: {
        // Every listed integer type is widened through toLongLong to 8 bytes, so a UInt of
        // 4294967295 still fits; decoding always gives back a qint64. ULongLong is not in the list
        // and reaches the default error.
        out.append(intTag);
        char bytes[8];
        qToLittleEndian(value.toLongLong(), bytes);
        out.append(bytes, 8);
        return;
    }
    case QMetaType::Double:
    // A Float is widened to double, and its bit pattern is copied through memcpy so the 8 bytes go
    // out little-endian whatever the host order.
    case QMetaType::Float: {
        out.append(doubleTag);
        const double number = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &number, 8);
        char bytes[8];
        qToLittleEndian(bits, bytes);
        out.append(bytes, 8);
        return;
    }
    case QMetaType::QString:
        out.append(textTag);
        putText(out, value.toString());
        return;
    case QMetaType::QVariantList:
    // A QStringList goes out as a list of text values and comes back as a QVariantList.
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        out.append(listTag);
        putInt32(out, static_cast<qint32>(list.size()));
        for (const QVariant &item : list)
            encode(out, item, depth + 1);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out.append(mapTag);
        putInt32(out, static_cast<qint32>(map.size()));
        // QVariantMap iterates in key order, so equal maps encode to identical bytes.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            putText(out, it.key());
            encode(out, it.value(), depth + 1);
        }
        return;
    }
    default:
        throw MethodCodecError(std::string("cannot encode a value of type ") + value.typeName());
    }
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : _bytes(bytes) {}

    bool atEnd() const { return _offset == _bytes.size(); }

    const char *take(qsizetype count)
    {
        // Comparing against the remaining size rather than computing offset + count means a huge
        // count cannot overflow; a negative count is refused as well.
        if (count < 0 || _bytes.size() - _offset < count)
            throw MethodCodecError("message ends early");
        const char *start = _bytes.constData() + _offset;
        _offset += count;
        return start;
    }

    char tag() { return *take(1); }
    qint32 int32() { return qFromLittleEndian<qint32>(take(4)); }

    qint32 count()
    {
        const qint32 n = int32();
        // A negative count is rejected here, so it can never reach take or a loop bound.
        if (n < 0)
            throw MethodCodecError("negative count");
        return n;
    }

    QString text()
    {
        const qint32 length = count();
        const char *start = take(length);
        // Stateless decoding plus the hasError check rejects invalid UTF-8 rather than letting
        // replacement characters into the text.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = decoder.decode(QByteArrayView(start, length));
        if (decoder.hasError())
            throw MethodCodecError("text is not UTF-8");
        return decoded;
    }

    QVariant value(int depth)
    {
        if (depth > maxDepth)
            throw MethodCodecError("value nested too deeply");
        switch (tag()) {
        case nullTag: return {};
        case falseTag: return false;
        case trueTag: return true;
        case intTag: return QVariant::fromValue(qFromLittleEndian<qint64>(take(8)));
        case doubleTag: {
            const quint64 bits = qFromLittleEndian<quint64>(take(8));
            double number;
            std::memcpy(&number, &bits, 8);
            return number;
        }
        case textTag: return text();
        case listTag: {
            const qint32 n = count();
            QVariantList list;
            // The loop reads exactly n items; a count larger than the bytes left fails in take at
            // the first missing item, and nothing is allocated up front.
            for (qint32 i = 0; i < n; ++i)
                list.append(value(depth + 1));
            return list;
        }
        case mapTag: {
            const qint32 n = count();
            QVariantMap map;
            for (qint32 i = 0; i < n; ++i) {
                // A repeated key replaces the earlier value through insert, so the map ends up
                // with fewer entries than the count.
                QString key = text();
                map.insert(key, value(depth + 1));
            }
            return map;
        }
        default:
            throw MethodCodecError("unknown value type");
        }
    }

    void expectEnd() const
    {
        if (!atEnd())
            throw MethodCodecError("unexpected bytes after the value");
    }

private:
    // A reference to the caller's array: a Reader must not outlive the bytes it was built on,
    // which holds here because each reader is local to one function.
    const QByteArray &_bytes;
    qsizetype _offset = 0;
};
} // namespace

QByteArray encodeMethodValue(const QVariant &value)
{
    QByteArray out;
    encode(out, value, 0);
    return out;
}

QVariant decodeMethodValue(const QByteArray &bytes)
{
    Reader reader(bytes);
    QVariant value = reader.value(0);
    reader.expectEnd();
    return value;
}

QByteArray encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    putText(out, call.method);
    encode(out, call.arguments, 0);
    return out;
}

MethodCall decodeMethodCall(const QByteArray &bytes)
{
    Reader reader(bytes);
    MethodCall call;
    call.method = reader.text();
    call.arguments = reader.value(0);
    reader.expectEnd();
    return call;
}

QByteArray encodeMethodReply(const MethodReply &reply)
{
    QByteArray out;
    switch (reply.kind) {
    case MethodReply::Kind::notImplemented:
        // "Not implemented" is zero bytes, the same as the empty reply BinaryMessenger gives for
        // an unhandled channel.
        return out;
    case MethodReply::Kind::success:
        out.append(char(0));
        encode(out, reply.value, 0);
        return out;
    case MethodReply::Kind::error:
        out.append(char(1));
        putText(out, reply.code);
        putText(out, reply.message);
        encode(out, reply.details, 0);
        return out;
    }
    return out;
}

MethodReply decodeMethodReply(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return MethodReply::notImplemented();
    Reader reader(bytes);
    MethodReply reply;
    switch (reader.tag()) {
    // 0 and 1 are the envelope bytes that encodeMethodReply writes.
    case 0:
        reply = MethodReply::success(reader.value(0));
        break;
    case 1: {
        QString code = reader.text();
        QString message = reader.text();
        reply = MethodReply::failure(std::move(code), std::move(message), reader.value(0));
        break;
    }
    default:
        throw MethodCodecError("unknown reply envelope");
    }
    reader.expectEnd();
    return reply;
}

QString formatMethodValue(const QVariant &value)
{
    // Integers and texts fall to toString, so a text prints without quotes: a map holding the
    // string "a" under name prints as {name: a}.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QStringLiteral("null");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return formatDecimal(value.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList items;
        for (const QVariant &item : value.toList())
            items.append(formatMethodValue(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList pairs;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            pairs.append(it.key() + QStringLiteral(": ") + formatMethodValue(it.value()));
        return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default:
        return value.toString();
    }
}
