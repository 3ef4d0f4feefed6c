#pragma once
// A System Exclusive message typed as hex bytes: "F0 7E 7F 06 01 F7",
// "f0,7e,7f,06,01,f7" or "0xF0 0x7E …". Pieces are separated by white space or
// commas; each is one hexadecimal integer 0–255, optionally after one "0x"
// (any case) and with an optional sign ("+7F" is 127, "-0" is 0). A message
// starts with F0, ends with F7 and carries only data bytes (below 80) between.
#include <QList>
#include <QString>
#include <QStringView>

struct SysexText {
    enum class Error {
        none,
        invalidPiece, // `piece` (as typed) is not a byte
        frame,        // every piece is a byte, but the bytes are not one SysEx message
    };
    Error error = Error::none;
    QString piece;
    QList<int> bytes; // the message when there is no error

    bool ok() const { return error == Error::none; }
};

SysexText parseSysexText(QStringView text);

// Whether the bytes form one framed message: F0, data bytes, F7.
bool isFramedSysex(const QList<int> &bytes);
