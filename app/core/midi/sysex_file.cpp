/*
 * Splits the bytes of a .syx file into whole F0 … F7 messages in one pass and gives the reason a
 * file was refused as text, while sysexFileBytes goes the other way and joins messages back into
 * file bytes. Parsing stops at the first fault and records its kind and offsets.
 */
#include "core/midi/sysex_file.h"

SysexFile parseSysexFile(const QByteArray &bytes)
{
    SysexFile file;
    // Every refusal goes through here and drops the messages already read, so a failed result
    // never holds a partial list.
    const auto fail = [&](SysexFile::Error error, qsizetype offset) {
        file.error = error;
        file.offset = offset;
        file.messages.clear();
        return file;
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (std::uint8_t(bytes[i]) != 0xF0)
            return fail(SysexFile::Error::outsideMessage, i);
        const qsizetype start = i++;
        // Data bytes are below 0x80, so the scan stops at the first status byte, which must be the
        // closing F7.
        while (i < bytes.size() && std::uint8_t(bytes[i]) < 0x80)
            ++i;
        if (i == bytes.size())
            return fail(SysexFile::Error::truncated, start);
        // Any other status byte cuts the message off: offset points at that byte and messageStart
        // at its F0. For example, F0 43 90 F7 fails with messageStart 0 and offset 2.
        if (std::uint8_t(bytes[i]) != 0xF7) {
            file.messageStart = start;
            return fail(SysexFile::Error::interrupted, i);
        }
        ++i;
        file.messages.emplace_back(bytes.begin() + start, bytes.begin() + i);
    }
    // A file of zero bytes also ends up here and counts as empty, with offset 0.
    if (file.messages.empty())
        return fail(SysexFile::Error::empty, 0);
    return file;
}

QString SysexFile::problem() const
{
    switch (error) {
    case Error::none:
        return {};
    case Error::empty:
        return QStringLiteral("the file holds no SysEx message");
    case Error::outsideMessage:
        return QStringLiteral("the byte at offset %1 is outside a SysEx message (F0 … F7)").arg(offset);
    case Error::interrupted:
        return QStringLiteral("the SysEx message at offset %1 is cut off by a status byte at offset %2")
            .arg(messageStart)
            .arg(offset);
    case Error::truncated:
        return QStringLiteral("the file ends inside the SysEx message that starts at offset %1").arg(offset);
    }
    return {};
}

QByteArray sysexFileBytes(const QList<std::vector<std::uint8_t>> &messages)
{
    QByteArray bytes;
    for (const auto &message : messages)
        bytes.append(reinterpret_cast<const char *>(message.data()), qsizetype(message.size()));
    return bytes;
}
