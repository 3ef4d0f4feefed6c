#pragma once
// The engine's one state: the backend, open ports, routes, virtual ports, history.
// Every public function runs on the control thread (one operation at a time), which
// is why the port tables here need no lock of their own.
//
// Connections are intents. Every input and output the caller connected (or sent to, or
// routed through) keeps its entry while its port is gone; upkeep() closes the handle when
// the port leaves and opens it again when a port of that id returns, so routes through it
// forward again. When the MIDI system itself goes away (a JACK server that stops) every
// handle and the backend are closed, calls answer with a text, and upkeep() attaches to a
// new server and restores the engine's own ports and every remembered connection.
#include "active_notes.h"
#include "event_history.h"
#include "midi_backend.h"
#include "recorder.h"
#include "route_table.h"

#include <tonoscope/wire/records.h>

#include <chrono>
#include <map>

namespace tonoscope::engine {

class Engine {
public:
    // reattach makes a new backend after the system was lost (empty: never reattach).
    explicit Engine(std::unique_ptr<MidiBackend> backend, BackendFactory reattach = {});
    // Starts without its MIDI system (no JACK server yet) and attaches once reattach gives one.
    Engine(std::string backendName, BackendFactory reattach);
    ~Engine();

    const std::string &backendName() const { return _backendName; }
    // Whether the MIDI system is there now (false while a JACK server is away).
    bool systemRunning() { return attached(); }

    std::vector<wire::PortInfoDto> listInputs();
    std::vector<wire::PortInfoDto> listOutputs();
    void connectInput(const std::string &id);
    void disconnectInput(const std::string &id);
    void connectOutput(const std::string &id);
    void disconnectOutput(const std::string &id);
    void send(const std::string &id, std::span<const std::uint8_t> bytes);

    std::vector<wire::EventDto> lastEvents(std::uint64_t since, std::uint32_t max) const;
    std::uint64_t clearEvents() { return _history.clear(); }
    wire::StatsDto stats() const { return _history.stats(_notes.count()); }
    std::vector<wire::NoteDto> activeNotes() const { return _notes.list(); }
    std::uint32_t panic();

    std::vector<wire::RouteDto> listRoutes() const { return _routes.list(); }
    std::string addRoute(const std::string &from, const std::string &to, std::int32_t transpose,
                         std::vector<std::uint8_t> filterBytes, const wire::RouteOptionsDto &options = {});
    void setRouteTransform(const std::string &id, std::int32_t transpose, const wire::RouteOptionsDto &options);
    void removeRoute(const std::string &id);
    // Switching on refuses a route that would feed back (the connections outside may have
    // changed since it was made).
    void setRouteEnabled(const std::string &id, bool enabled);

    wire::LoopbackDto createLoopback(const std::string &name);
    void removeLoopback(const std::string &inputId);
    std::string publishSource(const std::string &name);
    void unpublishSource(const std::string &id);

    // Looks after ports between calls: closes what went away, reopens what came back,
    // notices a lost MIDI system and attaches to a new one. Cheap when nothing changed.
    void upkeep();

private:
    using Clock = std::chrono::steady_clock;

    struct Loopback {
        std::shared_ptr<InputState> receiver; // listed among outputs as secondId
        std::shared_ptr<OutputState> sender;  // listed among inputs as firstId
        std::string secondId;
        std::string name;
        std::uint64_t serial = 0; // creation order, kept when the ports are made anew
    };
    struct Published {
        std::shared_ptr<OutputState> output;
        std::string name;
        std::uint64_t serial = 0;
    };

    // The backend, or the failure text while the MIDI system is away.
    MidiBackend &backend();
    // Whether a backend is attached; one whose system is known to be gone is let go first,
    // so every call sees the system away from the moment that is known, not from the next
    // upkeep on.
    bool attached();
    void sweep();
    void detachLostBackend();
    void tryReattach();
    void recreateOwnPorts();
    struct OwnPort {
        std::string name; // as created
        std::string role; // wire::portRoleSource or wire::portRoleLoopback; empty for other ports
    };
    OwnPort ownPort(const std::string &id) const;
    std::string freeLoopbackName(const std::string &base) const;
    static std::string loopbackSideName(const std::string &name, bool receiving);
    bool inputExists(const std::string &id);
    bool outputExists(const std::string &id);
    std::shared_ptr<InputState> retainInput(const std::string &id);
    void releaseInput(const std::string &id);
    std::shared_ptr<OutputState> retainOutput(const std::string &id);
    void releaseOutput(const std::string &id);
    std::multimap<std::string, std::string> portGraph(const std::vector<std::pair<std::string, std::string>> &routes);
    static bool leadsBack(const std::multimap<std::string, std::string> &graph, const std::string &from,
                          const std::string &to);
    bool closesCycle(const std::string &from, const std::string &to);
    void haltFeedback();
    void publishInputs();
    // Tells a backend that forwards inside its cycle every route and loopback by the ids
    // of their ends; cheap when nothing changed.
    void syncForwarding();
    // The backend was attached: the recorder forwards only where the system does not.
    void attachedBackend();

    std::unique_ptr<MidiBackend> _backend; // null while the MIDI system is away
    BackendFactory _reattach;
    std::string _backendName;
    std::uint64_t _seenChanges = 0;
    std::uint64_t _feedbackCheckedAt = ~std::uint64_t(0);
    Clock::time_point _nextSweep{};
    Clock::time_point _nextAttach{};
    std::uint64_t _nextSerial = 1;
    EventHistory _history{WallClockAnchor::now(steadyNowNs())};
    ActiveNotes _notes;
    RouteTable _routes;
    std::map<std::string, std::shared_ptr<InputState>> _inputs;
    std::map<std::string, std::shared_ptr<OutputState>> _outputs;
    std::map<std::string, Loopback> _loopbacks;                       // by firstId
    std::map<std::string, Published> _published;                     // by id
    Recorder _recorder; // last: its thread stops before the tables it reads go away
};

} // namespace tonoscope::engine
