#pragma once
// A new loopback pair as the routing tests use it: the input side (the id the
// engine gave it) and the output side that appeared with it.
#include "await_task.h"
#include "core/midi/midi_client.h"

#include <QList>
#include <QString>

#include <utility>

// `made` collects the pair's id, for removal when the test ends.
inline std::pair<PortInfo, PortInfo> makeLoopbackSides(MIDIClient &client, const QString &name, QList<PortId> &made)
{
    const QList<PortInfo> before = awaitTask(client.listOutputs());
    const PortId input = awaitTask(client.createLoopback(name)).id;
    made << input;
    PortInfo output;
    for (const PortInfo &port : awaitTask(client.listOutputs())) {
        if (!before.contains(port))
            output = port;
    }
    return {PortInfo{input, name, true}, output};
}
