// Cost of the monitor's polling calls against a full history, through the C ABI, beside
// the round trip of a call that does no work (the reference).
#include "sync_call.h"

#include <tonoscope/wire/reply.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace tonoscope;
using tonoscope::bench::SyncCall;
using wire::FunctionId;

namespace {

std::uint64_t oldestSeq = 0;

// Fills the history past its retained size once per process.
void fillHistory()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
    const auto pair = SyncCall::okRecord<wire::LoopbackDto>(FunctionId::CreateLoopback, SyncCall::text("bench"));
    SyncCall::ok(FunctionId::ConnectInput, SyncCall::text(pair.firstId));
    SyncCall::ok(FunctionId::ConnectOutput, SyncCall::text(pair.secondId));
    for (int i = 0; i < 70000; ++i) {
        wire::Writer w;
        w.writeText(pair.secondId);
        const std::vector<std::uint8_t> cc{0xB0, 1, static_cast<std::uint8_t>(i & 0x7F)};
        w.writeBytes(cc);
        SyncCall::ok(FunctionId::Send, w.take());
    }
    for (;;) {
        if (SyncCall::okRecord<wire::StatsDto>(FunctionId::Stats).received >= 70000)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    wire::Writer w;
    w.writeU64(0);
    w.writeU32(1);
    oldestSeq = SyncCall::okList<wire::EventDto>(FunctionId::LastEvents, w.take()).at(0).seq;
}

void BM_RoundTripReference(benchmark::State &state)
{
    fillHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(SyncCall::call(FunctionId::SupportsLoopback));
}
BENCHMARK(BM_RoundTripReference)->UseRealTime();

void BM_LastEvents50(benchmark::State &state)
{
    fillHistory();
    // From the oldest retained event and from the middle: a lagging and a current reader.
    const std::uint64_t since = state.range(0) == 0 ? oldestSeq - 1 : oldestSeq + 32768;
    wire::Writer w;
    w.writeU64(since);
    w.writeU32(50);
    const auto args = w.take();
    for (auto _ : state)
        benchmark::DoNotOptimize(SyncCall::okList<wire::EventDto>(FunctionId::LastEvents, args));
}
BENCHMARK(BM_LastEvents50)->Arg(0)->Arg(1)->UseRealTime();

void BM_Stats(benchmark::State &state)
{
    fillHistory();
    for (auto _ : state)
        benchmark::DoNotOptimize(SyncCall::okRecord<wire::StatsDto>(FunctionId::Stats));
}
BENCHMARK(BM_Stats)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
