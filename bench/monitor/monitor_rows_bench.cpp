// What the Monitor's table costs in two heavy cases users meet, on the panel
// itself (real engine through the bridge, real preferences, offscreen):
//   BM_RepaintRowsWithLargeSysex  the visible rows repainted with the Hex
//                                 column on, one of them a 1 MB SysEx
//   BM_RepaintRowsSmall           the same rows without the SysEx: the reference
//   BM_CycleWithSourceFilter      one polling cycle's 50 events entering a full
//                                 buffer of 5,000 while a source filter is set
//   BM_CycleWithoutFilter         the same cycle with no column filter: the reference
//   BM_CycleWithLargeSysexSelected  a cycle's redraw while a 1 MB SysEx is
//                                 selected and its hex dump shown
// Events enter as a polling cycle hands them over; the engine is not asked, so
// the figures are the panel's own work.
#include "monitor_bench_services.h"

#include "features/monitor/monitor_panel.h"
#include "features/monitor/monitor_table_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {
MonitorBenchServices *services = nullptr;

RecordedEvent noteEvent(std::int64_t seq, int source)
{
    RecordedEvent event;
    event.seq = seq;
    event.kind = QStringLiteral("note_on");
    event.channel = int(seq % 16);
    event.raw = {std::uint8_t(0x90 | (seq % 16)), std::uint8_t(seq % 128), 100};
    event.source = QStringLiteral("builtin:bench-%1").arg(source);
    return event;
}

std::unique_ptr<MonitorPanel> shownPanel(bool hex)
{
    auto panel = std::make_unique<MonitorPanel>(services->context(), nullptr, false);
    MonitorPrefs prefs = panel->state().prefs();
    prefs.showHex = hex;
    panel->state().setPrefs(prefs);
    panel->resize(1400, 900);
    panel->show();
    QCoreApplication::processEvents();
    return panel;
}

void repaintRows(benchmark::State &state, bool largeSysex)
{
    const auto panel = shownPanel(true);
    MidiLog log;
    for (int i = 0; i < 200; ++i) {
        LoggedEvent logged;
        logged.event = noteEvent(1000 - i, i % 4);
        logged.time = LogDateTime::now();
        if (largeSysex && i == 3) {
            logged.event.kind = QStringLiteral("sysex");
            logged.event.channel.reset();
            logged.event.raw.assign(1 << 20, 0x11);
            logged.event.raw.front() = 0xF0;
            logged.event.raw.back() = 0xF7;
        }
        log.events.append(logged);
    }
    panel->state().buffer().viewFile(QStringLiteral("bench.midilog"), std::move(log));
    QCoreApplication::processEvents();
    QWidget *viewport = panel->table().viewport();
    for (auto _ : state)
        viewport->repaint();
}

void BM_RepaintRowsWithLargeSysex(benchmark::State &state)
{
    repaintRows(state, true);
}
BENCHMARK(BM_RepaintRowsWithLargeSysex)->Unit(benchmark::kMillisecond);

void BM_RepaintRowsSmall(benchmark::State &state)
{
    repaintRows(state, false);
}
BENCHMARK(BM_RepaintRowsSmall)->Unit(benchmark::kMillisecond);

void cycle(benchmark::State &state, bool filtered)
{
    const auto panel = shownPanel(false);
    MonitorPanelState &monitor = panel->state();
    std::int64_t seq = 1;
    const auto batch = [&seq] {
        QList<RecordedEvent> events;
        for (int i = 0; i < 50; ++i, ++seq)
            events.append(noteEvent(seq, int(seq % 7)));
        return events;
    };
    while (monitor.buffer().size() < std::size_t(MonitorBuffer::cap))
        monitor.buffer().prependLive(batch());
    if (filtered)
        monitor.filterModel().setColumnFilter(FilterColumn::source, QStringLiteral("builtin:bench-3"));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        monitor.buffer().prependLive(batch());
        emit monitor.feed().changed();
        emit monitor.feed().cycleApplied(50);
        QCoreApplication::processEvents();
    }
}

void BM_CycleWithSourceFilter(benchmark::State &state)
{
    cycle(state, true);
}
BENCHMARK(BM_CycleWithSourceFilter)->Unit(benchmark::kMicrosecond);

void BM_CycleWithoutFilter(benchmark::State &state)
{
    cycle(state, false);
}
BENCHMARK(BM_CycleWithoutFilter)->Unit(benchmark::kMicrosecond);
void BM_CycleWithLargeSysexSelected(benchmark::State &state)
{
    const auto panel = shownPanel(false);
    MonitorPanelState &monitor = panel->state();
    MidiLog log;
    LoggedEvent large;
    large.event = noteEvent(1, 0);
    large.event.kind = QStringLiteral("sysex");
    large.event.channel.reset();
    large.event.raw.assign(1 << 20, 0x11);
    large.event.raw.front() = 0xF0;
    large.event.raw.back() = 0xF7;
    log.events.append(large);
    monitor.buffer().viewFile(QStringLiteral("bench.midilog"), std::move(log));
    monitor.selection().select(&monitor.buffer().front());
    QCoreApplication::processEvents();
    // What a polling cycle makes the panel redraw while the file is viewed.
    for (auto _ : state) {
        emit monitor.feed().changed();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CycleWithLargeSysexSelected)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MonitorBenchServices built;
    services = &built;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
