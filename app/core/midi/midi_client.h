#pragma once
// Everything the UI asks of the MIDI engine. Screens hold a MIDIClient and
// never call the engine directly; the one implementation is EngineClient.
//
// Threading: call on the UI thread of the calling UI engine; each task
// completes later on that thread. Calls are not ordered or queued: a caller
// that needs an order awaits each call before the next. Failures throw
// EngineError with the engine's text (StateError before the binding exists).
#include "core/midi/midi_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>

class MIDIClient
{
public:
    virtual ~MIDIClient() = default;

    virtual QCoro::Task<QList<PortInfo>> listInputs() = 0;
    virtual QCoro::Task<QList<PortInfo>> listOutputs() = 0;
    virtual QCoro::Task<> connectInput(PortId id) = 0;
    virtual QCoro::Task<> disconnectInput(PortId id) = 0;
    virtual QCoro::Task<> connectOutput(PortId id) = 0;
    virtual QCoro::Task<> disconnectOutput(PortId id) = 0;
    // Each value is taken modulo 256.
    virtual QCoro::Task<> send(QList<int> bytes, PortId id) = 0;
    // Oldest first; at most `max` events with a sequence number above `since`.
    virtual QCoro::Task<QList<RecordedEvent>> lastEvents(std::int64_t since, int max) = 0;
    virtual QCoro::Task<> clearEvents() = 0;
    virtual QCoro::Task<EngineStats> stats() = 0;
    virtual QCoro::Task<QList<ActiveNote>> activeNotes() = 0;
    // Number of messages sent.
    virtual QCoro::Task<int> panic() = 0;
    virtual QCoro::Task<QList<RouteInfo>> listRoutes() = 0;
    // A route with the default options forwards everything as it comes.
    virtual QCoro::Task<QString> addRoute(PortId from, PortId to, int transpose = 0, RouteOptions options = {}) = 0;
    virtual QCoro::Task<> setRouteTransform(QString routeId, int transpose, RouteOptions options) = 0;
    virtual QCoro::Task<> removeRoute(QString routeId) = 0;
    virtual QCoro::Task<> setRouteEnabled(QString routeId, bool enabled) = 0;
    virtual QCoro::Task<bool> supportsLoopback() = 0;
    virtual QCoro::Task<MidiSystemState> midiSystem() = 0;
    virtual QCoro::Task<LoopbackPair> createLoopback(QString name) = 0;
    virtual QCoro::Task<> removeLoopback(PortId id) = 0;
    virtual QCoro::Task<PortId> publishSource(QString name) = 0;
    virtual QCoro::Task<> unpublishSource(PortId id) = 0;
};
