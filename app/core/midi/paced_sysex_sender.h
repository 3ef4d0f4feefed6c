#pragma once
// Sends the messages of a .syx file one after another with a pause after each, for
// devices that need time to take in one message before the next (older synths store
// each patch as it arrives). Used by the Sender panel and by tonoscope-cli send --file.
//
// Threading: a task on the caller's UI (or CLI) event loop; `progress` and `cancelled`
// are called on that loop between messages.
#include "core/midi/midi_client.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

inline constexpr int defaultSysexGapMs = 20;
inline constexpr int maxSysexGapMs = 1000;

struct PacedSysexSend {
    std::function<void(int sent, int total)> progress; // after each message
    std::function<bool()> cancelled;                    // asked before each message
};

// The number of messages sent: all of them, or fewer when cancelled. Each pause lasts at
// least `gap` by the steady clock, counted from when the engine took the message.
QCoro::Task<int> sendSysexPaced(MIDIClient &client, PortId port, std::vector<std::vector<std::uint8_t>> messages,
                                std::chrono::milliseconds gap, PacedSysexSend hooks);
