#pragma once
// The bytes of a .syx file as the SysEx messages they hold, each F0 … F7 whole, in file
// order. A file holds nothing else: a byte outside a message, a status byte inside one or
// a message the file ends in is refused, with the offset where reading stopped.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

struct SysexFile {
    enum class Error {
        none,
        empty,         // no message at all
        outsideMessage, // a byte that does not start a message, at `offset`
        interrupted,   // a status byte inside the message that started at `messageStart`, at `offset`
        truncated,     // the file ends inside the message that started at `offset`
    };
    Error error = Error::none;
    qsizetype offset = 0;
    qsizetype messageStart = 0;
    std::vector<std::vector<std::uint8_t>> messages;

    bool ok() const { return error == Error::none; }
    // The reason in English, for the command line and the log.
    QString problem() const;
};

SysexFile parseSysexFile(const QByteArray &bytes);

// The messages one after another, as a .syx file holds them.
QByteArray sysexFileBytes(const QList<std::vector<std::uint8_t>> &messages);
