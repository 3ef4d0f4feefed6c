#pragma once
// The engine's one state: the backend, open ports, routes, virtual ports, history.
// Every public function runs on the control thread (one operation at a time), which
// is why the port tables here need no lock of their own.
#include "active_notes.h"
#include "event_history.h"
#include "midi_backend.h"
#include "recorder.h"
#include "route_table.h"

#include <tonoscope/wire/records.h>

#include <map>

namespace tonoscope::engine {

class Engine {
public:
    explicit Engine(std::unique_ptr<MidiBackend> backend);
    ~Engine();

    const std::string &backendName() const { return _backendName; }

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
                         std::vector<std::uint8_t> filterBytes);
    void removeRoute(const std::string &id);
    void setRouteEnabled(const std::string &id, bool enabled) { _routes.setEnabled(id, enabled); }

    wire::LoopbackDto createLoopback(const std::string &name);
    void removeLoopback(const std::string &inputId);
    std::string publishSource(const std::string &name);
    void unpublishSource(const std::string &id);

private:
    struct Loopback {
        std::shared_ptr<InputState> receiver; // listed among outputs as secondId
        std::shared_ptr<OutputState> sender;  // listed among inputs as firstId
        std::string secondId;
        std::string name;
    };
    struct Published {
        std::shared_ptr<OutputState> output;
        std::string name;
    };

    // The name a port of the engine's own was created with, or empty for other ports.
    std::string ownName(const std::string &id) const;
    bool inputExists(const std::string &id);
    bool outputExists(const std::string &id);
    std::shared_ptr<InputState> retainInput(const std::string &id);
    void releaseInput(const std::string &id);
    std::shared_ptr<OutputState> retainOutput(const std::string &id);
    void releaseOutput(const std::string &id);
    bool closesCycle(const std::string &from, const std::string &to) const;
    void publishInputs();

    std::unique_ptr<MidiBackend> _backend;
    std::string _backendName;
    EventHistory _history;
    ActiveNotes _notes;
    RouteTable _routes;
    std::map<std::string, std::shared_ptr<InputState>> _inputs;
    std::map<std::string, std::shared_ptr<OutputState>> _outputs;
    std::map<std::string, Loopback> _loopbacks;                       // by firstId
    std::map<std::string, Published> _published;                     // by id
    Recorder _recorder; // last: its thread stops before the tables it reads go away
};

} // namespace tonoscope::engine
