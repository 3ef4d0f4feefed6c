#pragma once
// In-process MIDI: the only ports are the engine's own virtual ports, connected inside
// the process. It needs no MIDI system and gives fast deterministic tests.
#include "midi_backend.h"

#include <map>
#include <mutex>

namespace tonoscope::engine {

class BuiltinBackend final : public MidiBackend {
public:
    std::string name() const override { return "builtin"; }
    std::vector<BackendPort> inputs() override;
    std::vector<BackendPort> outputs() override;
    std::unique_ptr<BackendInput> openInput(const std::string &id, SpscRing &ring, IngestSignal &signal) override;
    std::unique_ptr<BackendOutput> openOutput(const std::string &id) override;
    VirtualPort<BackendInput> createVirtualInput(const std::string &name, SpscRing &ring,
                                                 IngestSignal &signal) override;
    VirtualPort<BackendOutput> createVirtualOutput(const std::string &name) override;

    // Longer than any SysEx a person sends, short enough to fit a recorder ring whole.
    static constexpr std::size_t maxMessage = 256 * 1024;

private:
    struct Sink {
        SpscRing *ring = nullptr;
        IngestSignal *signal = nullptr;
    };
    struct Port {
        std::string name;
        std::vector<Sink> sinks; // whoever receives what is sent to this port
    };

    friend class BuiltinInput;
    friend class BuiltinOutput;
    void deliver(const std::string &id, std::span<const std::uint8_t> bytes);
    void detach(const std::string &id, SpscRing *ring);
    void removePort(const std::string &id);

    // Guards the port tables; senders hold it while delivering so detach waits for them.
    std::mutex _mutex;
    std::map<std::string, Port> _sources; // listed as inputs
    std::map<std::string, Port> _sinks;   // listed as outputs
    unsigned _nextPort = 1;
};

} // namespace tonoscope::engine
