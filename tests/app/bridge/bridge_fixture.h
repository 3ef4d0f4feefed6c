#pragma once
// The real engine on its in-process backend behind a bound EngineClient.
#include "app_services.h"
#include "await_task.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstdlib>

class BridgeTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Must be decided before the engine's first call starts it.
        setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
    }

    void TearDown() override
    {
        for (const PortId &id : loopbacks)
            awaitTask(client.removeLoopback(id));
    }

    // A loopback pair whose input side records what is sent to its output side.
    struct Loop {
        PortId input, output;
    };
    Loop openLoopback()
    {
        // Own ports are named apart ("Tonoscope", "Tonoscope 2"…): the pair's sending
        // side is the output that is new since it was made.
        const QList<PortInfo> before = awaitTask(client.listOutputs());
        const LoopbackPair pair = awaitTask(client.createLoopback(QStringLiteral("Tonoscope")));
        loopbacks.push_back(pair.id);
        Loop loop{pair.id, {}};
        for (const PortInfo &port : awaitTask(client.listOutputs())) {
            if (port.isVirtual && !before.contains(port))
                loop.output = port.id;
        }
        awaitTask(client.connectInput(loop.input));
        awaitTask(client.connectOutput(loop.output));
        return loop;
    }

    // Waits until `count` events after `since` are recorded (the recorder runs on its own thread).
    QList<RecordedEvent> eventsAfter(std::int64_t since, int count)
    {
        QList<RecordedEvent> events;
        for (int attempt = 0; attempt < 200 && events.size() < count; ++attempt) {
            if (attempt > 0)
                QThread::msleep(5);
            events = awaitTask(client.lastEvents(since, 1000));
        }
        return events;
    }

    // Derived fixtures take the rest of a window's services from here too.
    AppServices appServices;
    EngineBinding &binding = appServices.binding();
    EngineClient &client = appServices.client();
    std::vector<PortId> loopbacks;
};
