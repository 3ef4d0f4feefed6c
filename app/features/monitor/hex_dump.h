#pragma once
// A message's bytes as a hex dump: lines of 16 bytes with the offset, the
// bytes in hex and the printable ASCII characters.
#include <QString>

#include <cstdint>
#include <span>

// "0000  f0 41 10 42 12 f7" + padding + "  .A.B..": offsets in lower-case hex
// with at least four digits, the hex part padded to 47 characters, bytes
// outside 32–126 shown as "."; lines joined by "\n"; no bytes give "".
QString hexDump(std::span<const std::uint8_t> bytes);
