#pragma once
// The MIDIClient over the engine binding: each request becomes one engine call,
// each engine record one of the UI's own values. Keeps no state of its own.
//
// Threading: the Qt thread of the owning UI engine; calls may be in flight
// together and complete in any order.
#include "core/midi/midi_client.h"

#include <tonoscope/wire/function_ids.h>

#include <QByteArray>

class EngineBinding;

class EngineClient : public MIDIClient
{
public:
    explicit EngineClient(EngineBinding &binding);

    QCoro::Task<QList<PortInfo>> listInputs() override;
    QCoro::Task<QList<PortInfo>> listOutputs() override;
    QCoro::Task<> connectInput(PortId id) override;
    QCoro::Task<> disconnectInput(PortId id) override;
    QCoro::Task<> connectOutput(PortId id) override;
    QCoro::Task<> disconnectOutput(PortId id) override;
    QCoro::Task<> send(QList<int> bytes, PortId id) override;
    QCoro::Task<QList<RecordedEvent>> lastEvents(std::int64_t since, int max) override;
    QCoro::Task<> clearEvents() override;
    QCoro::Task<EngineStats> stats() override;
    QCoro::Task<QList<ActiveNote>> activeNotes() override;
    QCoro::Task<int> panic() override;
    QCoro::Task<QList<RouteInfo>> listRoutes() override;
    QCoro::Task<QString> addRoute(PortId from, PortId to, int transpose = 0, RouteOptions options = {}) override;
    QCoro::Task<> setRouteTransform(QString routeId, int transpose, RouteOptions options) override;
    QCoro::Task<> removeRoute(QString routeId) override;
    QCoro::Task<> setRouteEnabled(QString routeId, bool enabled) override;
    QCoro::Task<bool> supportsLoopback() override;
    QCoro::Task<MidiSystemState> midiSystem() override;
    QCoro::Task<LoopbackPair> createLoopback(QString name) override;
    QCoro::Task<> removeLoopback(PortId id) override;
    QCoro::Task<PortId> publishSource(QString name) override;
    QCoro::Task<> unpublishSource(PortId id) override;

private:
    // The success payload of one call; engine failures become EngineError.
    QCoro::Task<QByteArray> _call(tonoscope::wire::FunctionId function, std::vector<std::uint8_t> arguments);
    QCoro::Task<> _callWithPortId(tonoscope::wire::FunctionId function, PortId id);

    EngineBinding &_binding;
};
