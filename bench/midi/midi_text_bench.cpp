// Cost of the monitor's per-row texts (type label, description, hex) over a
// realistic mix of 5000 events, and of writing and reading a 5000-event log.
// References run beside them: the hex bytes through plain snprintf, and
// nlohmann's own DOM writer and parser on the same log.
#include "core/logfile/midi_log.h"
#include "core/midi/midi_display.h"
#include "core/midi/midi_kind.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

constexpr int eventCount = 5000;

std::vector<RecordedEvent> eventMix()
{
    // A fixed seed gives every run and every benchmark the same 5000 events, so their figures
    // compare like for like.
    std::mt19937 random(5000);
    std::vector<RecordedEvent> events;
    for (int i = 0; i < eventCount; ++i) {
        const std::uint8_t channel = std::uint8_t(random() % 16);
        const std::uint8_t a = std::uint8_t(random() % 128), b = std::uint8_t(random() % 128);
        std::vector<std::uint8_t> raw;
        // Ten equal draws set the mix: 30% Note On, 20% Note Off with velocity 0, and 10% each of
        // controller, pitch bend, clock, program change and one fixed eleven-byte message.
        switch (random() % 10) {
        case 0:
        case 1:
        case 2: raw = {std::uint8_t(0x90 | channel), a, b}; break;
        case 3:
        case 4: raw = {std::uint8_t(0x80 | channel), a, 0}; break;
        case 5: raw = {std::uint8_t(0xB0 | channel), a, b}; break;
        case 6: raw = {std::uint8_t(0xE0 | channel), a, b}; break;
        case 7: raw = {0xF8}; break;
        case 8: raw = {std::uint8_t(0xC0 | channel), a}; break;
        default: raw = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}; break;
        }
        // Kind, channel, note and velocity come from the parser over the raw bytes, so they always
        // agree with them.
        const MessageKind kind = kindOfMessage(raw);
        RecordedEvent event;
        event.seq = i + 1;
        event.kind = QString::fromLatin1(kind.kind.data(), qsizetype(kind.kind.size()));
        event.channel = kind.channel;
        event.note = kind.note;
        event.velocity = kind.velocity;
        // A gap of 0 to 99.999 ms, in steps of one thousandth.
        event.deltaMs = double(random() % 100000) / 1000.0;
        event.raw = std::move(raw);
        event.source = QStringLiteral("Launchkey MK3 MIDI 1");
        events.push_back(std::move(event));
    }
    return events;
}

MidiLog logOf(const std::vector<RecordedEvent> &events)
{
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    log.savedAt = LogDateTime::now();
    LogDateTime::Fields time = log.savedAt.sinceEpoch();
    // Walks from the last event back, so the list is filled newest first. Each step is 1234 Fields
    // units older than the one before it: the third event from the end sits 3702 units before
    // savedAt.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        time -= LogDateTime::Fields(1234);
        log.events.append({*it, LogDateTime(time, false)});
    }
    return log;
}

void BM_RowTexts(benchmark::State &state)
{
    // The events are built outside the timed loop, so only making the three texts is measured.
    const auto events = eventMix();
    for (auto _ : state)
        for (const RecordedEvent &e : events) {
            benchmark::DoNotOptimize(eventLabel(e.kind, e.raw));
            benchmark::DoNotOptimize(describeEvent(e.kind, e.raw, false, e.note, true, e.velocity));
            benchmark::DoNotOptimize(hexText(e.raw));
        }
    // Counts events, not loop passes, so the rate reads per event.
    state.SetItemsProcessed(state.iterations() * eventCount);
}
BENCHMARK(BM_RowTexts);

// Reference: only the hex column, formatted with snprintf into a stack buffer.
void BM_HexSnprintfReference(benchmark::State &state)
{
    const auto events = eventMix();
    // One buffer is reused for every event; DoNotOptimize keeps the writes from being dropped.
    char text[64];
    for (auto _ : state)
        for (const RecordedEvent &e : events) {
            int length = 0;
            // Each byte adds at most three characters. Stopping at 56 leaves room for one more
            // byte and the terminator in 64, so snprintf never truncates. The eleven-byte message
            // needs 2 + 10 × 3 = 32.
            for (std::size_t i = 0; i < e.raw.size() && length < 56; ++i)
                length += std::snprintf(text + length, sizeof text - std::size_t(length), i ? " %02x" : "%02x", e.raw[i]);
            benchmark::DoNotOptimize(text);
        }
    state.SetItemsProcessed(state.iterations() * eventCount);
}
BENCHMARK(BM_HexSnprintfReference);

void BM_LogWrite(benchmark::State &state)
{
    // The log is built once, so only writing the JSON is timed.
    const MidiLog log = logOf(eventMix());
    for (auto _ : state)
        benchmark::DoNotOptimize(log.toJsonString());
    state.SetItemsProcessed(state.iterations() * eventCount);
}
// A pass covers the whole log, so milliseconds suit it better than the default unit.
BENCHMARK(BM_LogWrite)->Unit(benchmark::kMillisecond);

void BM_NlohmannDumpReference(benchmark::State &state)
{
    const MidiLog log = logOf(eventMix());
    // Builds nlohmann's DOM and then dumps it, so the DOM's cost is part of this reference.
    for (auto _ : state)
        benchmark::DoNotOptimize(log.toJson().dump(1));
    state.SetItemsProcessed(state.iterations() * eventCount);
}
BENCHMARK(BM_NlohmannDumpReference)->Unit(benchmark::kMillisecond);

void BM_LogRead(benchmark::State &state)
{
    // Both read benchmarks parse text from the program's own writer, built before timing starts.
    const std::string text = logOf(eventMix()).toJsonString();
    for (auto _ : state)
        benchmark::DoNotOptimize(MidiLog::fromJsonString(text));
    state.SetItemsProcessed(state.iterations() * eventCount);
    // Byte counts let the report show read throughput over the text's real size.
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_LogRead)->Unit(benchmark::kMillisecond);

void BM_NlohmannParseReference(benchmark::State &state)
{
    const std::string text = logOf(eventMix()).toJsonString();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetItemsProcessed(state.iterations() * eventCount);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_NlohmannParseReference)->Unit(benchmark::kMillisecond);

void BM_Csv(benchmark::State &state)
{
    const MidiLog log = logOf(eventMix());
    for (auto _ : state)
        benchmark::DoNotOptimize(log.toCsv());
    state.SetItemsProcessed(state.iterations() * eventCount);
}
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
