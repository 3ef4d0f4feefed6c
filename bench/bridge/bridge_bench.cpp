// Cost of one engine call through the binding: encode, dispatch, the engine's
// control thread, the reply hook, the hop back to the Qt thread, decode and the
// coroutine's resumption. The reference is the same call through the bare C
// entry points, waited for with a condition variable (no Qt, no coroutines).
// Runs on the in-process backend so only the call path is measured.
#include "app_services.h"
#include "core/diagnostics/blocking_wait.h"
#include "tonoscope_engine.h"

#include <tonoscope/wire/function_ids.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {
struct Session {
    AppServices services;
    EngineClient &client = services.client();
    PortId loopInput, loopOutput;

    Session()
    {
        loopInput = waitForTask(client.createLoopback(QStringLiteral("Tonoscope"))).id;
        for (const PortInfo &port : waitForTask(client.listOutputs()))
            if (port.isVirtual && port.name == "Tonoscope")
                loopOutput = port.id;
        waitForTask(client.connectInput(loopInput));
        waitForTask(client.connectOutput(loopOutput));
    }
};

Session &session()
{
    static Session instance;
    return instance;
}

void BM_ClientCallRoundTrip(benchmark::State &state)
{
    EngineClient &client = session().client;
    for (auto _ : state)
        benchmark::DoNotOptimize(waitForTask(client.supportsLoopback()));
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClientCallRoundTrip)->UseRealTime();

// A full 50-event page, as the monitor's polling cycle asks for it.
void BM_LastEvents50(benchmark::State &state)
{
    Session &s = session();
    for (int i = 0; i < 200; ++i)
        waitForTask(s.client.send({0x90, 60, 100}, s.loopOutput));
    QThread::msleep(100);
    const QList<RecordedEvent> all = waitForTask(s.client.lastEvents(0, 100000));
    const std::int64_t since = all.size() > 60 ? all[all.size() - 60].seq : 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(waitForTask(s.client.lastEvents(since, 50)));
    state.counters["batches/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LastEvents50)->UseRealTime();

// Reference: the same call straight through the C ABI.
std::mutex referenceMutex;
std::condition_variable referenceReady;
bool referenceReplied = false;

void referenceHook(std::int64_t, const std::uint8_t *, std::int32_t)
{
    std::lock_guard lock(referenceMutex);
    referenceReplied = true;
    referenceReady.notify_one();
}

void BM_BareCAbiRoundTrip(benchmark::State &state)
{
    session(); // the engine runs with the same backend
    // The binding's own hook is replaced for this benchmark; it runs last.
    tonoscope_engine_set_reply_hook(&referenceHook);
    for (auto _ : state) {
        std::uint8_t *buffer = tonoscope_engine_buffer_alloc(0);
        {
            std::lock_guard lock(referenceMutex);
            referenceReplied = false;
        }
        tonoscope_engine_dispatch(static_cast<std::int32_t>(tonoscope::wire::FunctionId::SupportsLoopback), 1, buffer, 0, 0);
        std::unique_lock lock(referenceMutex);
        referenceReady.wait(lock, [] { return referenceReplied; });
    }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareCAbiRoundTrip)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
    setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
