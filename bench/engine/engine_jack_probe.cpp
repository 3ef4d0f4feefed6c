// Helper processes for the engine's JACK benchmarks (bench/scripts/engine_*.sh):
//   engine_jack_probe cc-source RATE COUNT      a JACK client sending COUNT Control Changes at RATE/s,
//                                               paced to the frame, once its port is connected
//   engine_jack_probe ingest-engine RATE COUNT  the engine records cc-source:out; prints figures
//   engine_jack_probe ingest-bare RATE COUNT    a bare RtMidi reader counts cc-source:out; prints figures
//   engine_jack_probe route-engine FROM TO      the engine routes JACK port FROM to TO until stdin closes
//   engine_jack_probe churn COUNT               COUNT short-lived jack_midiseq peers come and go while the
//                                               engine connects every input it sees; prints what is left
#include "sync_call.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

using namespace tonoscope;
using bench::SyncCall;
using wire::FunctionId;
using namespace std::chrono_literals;

namespace {

// The JACK name cc-source registers its output under. ingest-bare matches it verbatim, and the
// engine modes look it up with a "jack:" prefix.
constexpr const char *sourcePort = "cc-source:out";

// User plus system CPU of the whole process, in seconds. In the engine modes this includes the
// engine's own threads, since the engine runs in-process.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// State shared between ccSource's thread and the JACK process callback. started and sent are
// atomics read across the two threads, and nextFrame carries the position of the next message from
// one cycle into the next.
struct Source {
    jack_port_t *port = nullptr;
    double framesPerMessage = 0;
    double nextFrame = -1;
    long remaining = 0;
    std::atomic<bool> started{false};
    std::atomic<long> sent{0};
};

// Writes the messages due in this cycle at their exact frames. At 48000 Hz and 1000 messages/s,
// framesPerMessage is 48. In a 256-frame cycle, messages land at frames 0, 48, ..., 240. nextFrame
// ends at 288 and becomes 32 for the next cycle, so the spacing holds across cycle edges.
int processSource(jack_nframes_t frames, void *arg)
{
    auto *s = static_cast<Source *>(arg);
    void *buffer = jack_port_get_buffer(s->port, frames);
    // The buffer is cleared every cycle, including before start and after the last message, so
    // nothing written earlier is sent again.
    jack_midi_clear_buffer(buffer);
    if (!s->started.load() || s->remaining <= 0)
        return 0;
    // nextFrame is only negative on the first cycle after start (its initial -1) or after a failed
    // write. In that case pacing restarts at the cycle's first frame instead of catching up.
    if (s->nextFrame < 0)
        s->nextFrame = 0;
    while (s->remaining > 0 && s->nextFrame < frames) {
        // The CC value counts up and wraps after 127, so consecutive messages differ.
        const auto value = static_cast<jack_midi_data_t>(s->sent.load() & 0x7F);
        const jack_midi_data_t cc[3] = {0xB0, 1, value};
        // A nonzero return means the port buffer is full. The rest of this cycle's messages wait
        // for the next cycle.
        if (jack_midi_event_write(buffer, static_cast<jack_nframes_t>(s->nextFrame), cc, 3) != 0)
            break;
        s->nextFrame += s->framesPerMessage;
        --s->remaining;
        s->sent.fetch_add(1);
    }
    s->nextFrame -= frames;
    return 0;
}

int ccSource(double rate, long count)
{
    jack_client_t *client = jack_client_open("cc-source", JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "cc-source: no JACK server\n");
        return 1;
    }
    Source s;
    s.port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // Frames between messages, kept as a double so that rates which do not divide the sample rate
    // stay exact on average.
    s.framesPerMessage = jack_get_sample_rate(client) / rate;
    s.remaining = count;
    jack_set_process_callback(client, processSource, &s);
    jack_activate(client);
    // Sending starts only once a reader is connected, plus a short pause, so the first messages
    // are not lost to a half-made connection.
    while (jack_port_connected(s.port) == 0)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    s.started = true;
    // remaining is counted down by the process callback. The extra half second lets the last
    // cycles reach the reader before the client closes.
    while (s.remaining > 0)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(500ms);
    jack_client_close(client);
    return 0;
}

// Waits until `count` arrived or nothing new came for a second.
template <typename Count>
long awaitQuiet(long count, Count current)
{
    // If count is 1000 and the figure stays at 990 for over a second, this returns 990, reported
    // as 10 lost. Before anything arrives the wait is 20 seconds, to allow for a slow first
    // connection.
    long last = -1;
    auto lastChange = std::chrono::steady_clock::now();
    for (;;) {
        const long now = current();
        if (now >= count)
            return now;
        if (now != last) {
            last = now;
            lastChange = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastChange > (now > 0 ? 1s : 20s)) {
            return now;
        }
        std::this_thread::sleep_for(50ms);
    }
}

bool enginePortListed(FunctionId list, const std::string &id)
{
    // Polls for about ten seconds (500 tries, 20 ms apart), since a port made by another process
    // can take a moment to appear in the engine's list.
    for (int i = 0; i < 500; ++i) {
        for (const auto &p : SyncCall::okList<wire::PortInfoDto>(list))
            if (p.id == id)
                return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

wire::StatsDto engineStats()
{
    return SyncCall::okRecord<wire::StatsDto>(FunctionId::Stats);
}

int ingestEngine(double rate, long count)
{
    // Must be set before the first SyncCall, which starts the engine with this backend.
    setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1);
    const std::string id = std::string("jack:") + sourcePort;
    if (!enginePortListed(FunctionId::ListInputPorts, id)) {
        std::fprintf(stderr, "ingest-engine: %s never appeared\n", sourcePort);
        return 1;
    }
    // Stats are cumulative, so received and dropped are taken as differences from this snapshot.
    const wire::StatsDto before = engineStats();
    const double cpu0 = cpuSeconds();
    SyncCall::ok(FunctionId::ConnectInput, SyncCall::text(id));
    const long received = awaitQuiet(count, [&] { return long(engineStats().received - before.received); });
    const double cpu = cpuSeconds() - cpu0;
    const wire::StatsDto after = engineStats();
    // lost is what the source sent but the engine never recorded. dropped is the engine's own
    // count over the same span.
    std::printf("engine  rate=%-7.0f sent=%-7ld recorded=%-7ld dropped=%-6llu lost=%-6ld cpu/msg=%.2f us\n", rate,
                count, received, static_cast<unsigned long long>(after.dropped - before.dropped), count - received,
                received ? cpu * 1e6 / double(received) : 0.0);
    return 0;
}

int ingestBare(double rate, long count)
{
    // A bare RtMidi reader on JACK for the same source, as the floor against which the engine's
    // figures are read.
    RtMidiIn in(RtMidi::UNIX_JACK, "bare-reader");
    std::optional<unsigned> index;
    for (int i = 0; i < 500 && !index; ++i) {
        for (unsigned p = 0; p < in.getPortCount(); ++p)
            if (in.getPortName(p) == sourcePort)
                index = p;
        if (!index)
            std::this_thread::sleep_for(20ms);
    }
    if (!index) {
        std::fprintf(stderr, "ingest-bare: %s never appeared\n", sourcePort);
        return 1;
    }
    // Static because the callback is a captureless lambda passed as a plain function pointer, so
    // it cannot refer to a local.
    static std::atomic<long> received{0};
    // Nothing is filtered out, so every message the source sends reaches the count.
    in.ignoreTypes(false, false, false);
    in.setCallback([](double, std::vector<unsigned char> *, void *) { received.fetch_add(1); });
    const double cpu0 = cpuSeconds();
    // Opening the port connects it to the source, which is what lets cc-source start sending. This
    // is why it comes after the CPU baseline.
    in.openPort(*index, "in");
    const long got = awaitQuiet(count, [] { return received.load(); });
    const double cpu = cpuSeconds() - cpu0;
    std::printf("bare    rate=%-7.0f sent=%-7ld recorded=%-7ld dropped=%-6s lost=%-6ld cpu/msg=%.2f us\n", rate, count,
                got, "-", count - got, got ? cpu * 1e6 / double(got) : 0.0);
    in.cancelCallback();
    in.closePort();
    return 0;
}

int routeEngine(const std::string &from, const std::string &to)
{
    setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1);
    if (!enginePortListed(FunctionId::ListInputPorts, "jack:" + from)
        || !enginePortListed(FunctionId::ListOutputPorts, "jack:" + to)) {
        std::fprintf(stderr, "route-engine: ports never appeared\n");
        return 1;
    }
    // AddRoute's arguments are written in the order the engine reads them: input id, output id, a
    // 32-bit integer and a byte list, here 0 and empty.
    wire::Writer w;
    w.writeText("jack:" + from);
    w.writeText("jack:" + to);
    w.writeI32(0);
    w.writeBytes({});
    SyncCall::ok(FunctionId::AddRoute, w.take());
    // Tells the calling script the route is in place. The flush matters because stdout to a pipe
    // is buffered.
    std::puts("routed");
    std::fflush(stdout);
    std::string line;
    // Keeps the process, and with it the in-process engine and its route, alive until the script
    // closes stdin.
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

int threadCount()
{
    int count = 0;
    // Each entry of /proc/self/task is one thread, and the dot test skips "." and "..". If the
    // directory cannot be opened, the count is 0.
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Memory of this process's own (JACK's shared port buffers, which RSS counts once touched,
// left out).
long privateKiB()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    long total = 0;
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            total += std::stol(line.substr(line.find(':') + 1));
    return total;
}

pid_t spawnPeer(const std::string &name)
{
    const std::vector<std::string> args{"jack_midiseq", name, "4800", "0", "60", "1200"};
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp looks jack_midiseq up on PATH. The peer's output goes to /dev/null so it does
    // not mix with the figures printed here.
    posix_spawnp(&pid, "jack_midiseq", &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Peers of a few hundred milliseconds each, three at a time, while the engine connects
// every input it has not connected yet (as the window does with automatic connection).
int churn(int count)
{
    setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1);
    // Starts the engine before the thread and memory baselines are taken, so its own start-up is
    // not counted as growth.
    SyncCall::okList<wire::PortInfoDto>(FunctionId::ListInputPorts);
    const int threadsBefore = threadCount();
    const long privateBefore = privateKiB();
    std::set<std::string> connected;
    std::vector<std::pair<pid_t, std::chrono::steady_clock::time_point>> running;
    int started = 0;
    const auto connectNew = [&] {
        for (const auto &p : SyncCall::okList<wire::PortInfoDto>(FunctionId::ListInputPorts))
            if (p.id.rfind("jack:churn-", 0) == 0 && connected.insert(p.id).second) {
                try {
                    SyncCall::ok(FunctionId::ConnectInput, SyncCall::text(p.id));
                } catch (const std::exception &) {
                    // Gone again before the engine got to it.
                }
            }
    };
    while (started < count || !running.empty()) {
        const auto now = std::chrono::steady_clock::now();
        // Peers older than 300 ms are stopped and reaped. waitpid keeps each exited peer from
        // lingering as a zombie.
        std::erase_if(running, [&](const auto &peer) {
            if (now - peer.second < 300ms)
                return false;
            kill(peer.first, SIGTERM);
            waitpid(peer.first, nullptr, 0);
            return true;
        });
        // At most three peers run at once. A new one starts in the same turn an old one is reaped.
        while (started < count && running.size() < 3)
            running.emplace_back(spawnPeer("churn-" + std::to_string(started++)), now);
        connectNew();
        std::this_thread::sleep_for(50ms);
    }
    // The last peers' departure is noticed by the engine's next look.
    std::this_thread::sleep_for(2s);
    // Churn ports still listed after the wait are reported as listed-after.
    int stale = 0;
    for (const auto &p : SyncCall::okList<wire::PortInfoDto>(FunctionId::ListInputPorts))
        stale += p.id.rfind("jack:churn-", 0) == 0;
    // A port of its own, so the engine's client shows in JACK's port list beside any
    // client a peer left behind.
    SyncCall::ok(FunctionId::PublishSource, SyncCall::text("Tonoscope"));
    std::printf("churn   peers=%d connected=%zu listed-after=%d threads=%d->%d private=%ld->%ld KiB\n", count,
                connected.size(), stale, threadsBefore, threadCount(), privateBefore, privateKiB());
    std::fflush(stdout);
    // Marks the end for the calling script. The process then waits for one line on stdin, so the
    // script can inspect JACK's state while the engine is still up.
    std::puts("done");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // std::stod, stol and stoi throw on text that is not a number. The catch turns that, like any
    // engine error, into exit code 1; an unknown mode or a wrong argument count gives 2.
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "cc-source" && argc == 4)
            return ccSource(std::stod(argv[2]), std::stol(argv[3]));
        if (mode == "ingest-engine" && argc == 4)
            return ingestEngine(std::stod(argv[2]), std::stol(argv[3]));
        if (mode == "ingest-bare" && argc == 4)
            return ingestBare(std::stod(argv[2]), std::stol(argv[3]));
        if (mode == "route-engine" && argc == 4)
            return routeEngine(argv[2], argv[3]);
        if (mode == "churn" && argc == 3)
            return churn(std::stoi(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "engine_jack_probe %s: %s\n", mode.c_str(), e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: see the top of engine_jack_probe.cpp\n");
    return 2;
}
