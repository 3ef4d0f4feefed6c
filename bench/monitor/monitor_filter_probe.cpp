// What the Monitor's filters and search cost per redraw, on the panel itself:
//   monitor_filter_probe live        5,000 live events through the in-process engine
//   monitor_filter_probe file PATH   a .midilog opened in the panel as the user does
// A redraw is timed as its update (filters, rows, controls) and its repaint.
// Prints one line of key=value figures (milliseconds unless named otherwise);
// bench/scripts/monitor_filter.sh sets them beside the references of the same run.
#include "monitor_bench_services.h"

#include "core/diagnostics/blocking_wait.h"
#include "core/midi/midi_display.h"
#include "features/monitor/monitor_event_model.h"
#include "features/monitor/monitor_filter_bar.h"
#include "features/monitor/monitor_panel.h"
#include "platform/file_dialog_service.h"

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using namespace std::chrono_literals;

long peakRssKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Samples {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median()
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// Notes, controllers, clock, bends and now and then a SysEx, on all channels.
QList<int> message(int i)
{
    const int channel = i % 16, a = (i * 7) % 128, b = (i * 13) % 128;
    switch (i % 10) {
    case 0: case 1: case 2: return {0x90 | channel, a, b};
    case 3: case 4: return {0x80 | channel, a, 0};
    case 5: return {0xB0 | channel, a, b};
    case 6: case 7: return {0xF8};
    case 8: return {0xE0 | channel, a, b};
    default: return i % 50 == 9 ? QList<int>{0xF0, 0x41, 0x10, a, b, 0xF7} : QList<int>{0xC0 | channel, a};
    }
}
} // namespace

int main(int argc, char **argv)
{
    const bool fileMode = argc == 3 && std::string_view(argv[1]) == "file";
    if (!fileMode && !(argc == 2 && std::string_view(argv[1]) == "live")) {
        std::fprintf(stderr, "usage: monitor_filter_probe live | file PATH\n");
        return 2;
    }
    setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
    QApplication app(argc, argv);
    const long startRss = peakRssKib();

    MonitorBenchServices services;
    const QString path = fileMode ? QString::fromLocal8Bit(argv[2]) : QString();
    RealFileDialogService dialogs(services.log, nullptr, [&](const QString &, const QString &) { return path; });
    const PanelContext context = services.context(&dialogs);
    EngineClient &client = services.client;

    MonitorPanel panel(context, nullptr, false);
    panel.resize(1200, 800);
    panel.show();
    MonitorPanelState &state = panel.state();
    waitForTask(state.feed().loadPortNames(), 10s);
    auto repaint = [&] {
        panel.repaint();
        app.processEvents();
    };

    double openMs = 0;
    if (fileMode) {
        // From the command to the first frame that shows the file.
        QElapsedTimer clock;
        clock.start();
        waitForTask(state.buffer().open(), 600s);
        repaint();
        openMs = msSince(clock);
        if (!state.buffer().viewedFileName()) {
            std::fprintf(stderr, "monitor_filter_probe: %s did not open: %s\n", argv[2],
                         qPrintable(state.statusMessage().value_or(QString())));
            return 1;
        }
    } else {
        const LoopbackPair pair = waitForTask(client.createLoopback(QStringLiteral("Filter Bench")), 10s);
        PortId output;
        for (const PortInfo &port : waitForTask(client.listOutputs(), 10s)) {
            if (port.isVirtual && port.name == QLatin1String("Filter Bench") && port.id != pair.id)
                output = port.id;
        }
        waitForTask(client.connectInput(pair.id), 10s);
        waitForTask(client.connectOutput(output), 10s);
        waitForTask(state.feed().poll(), 10s);
        for (int i = 0; i < MonitorBuffer::cap; ++i)
            waitForTask(client.send(message(i), output), 10s);
        for (int attempt = 0; attempt < 200 && state.buffer().size() < std::size_t(MonitorBuffer::cap);
             ++attempt) {
            waitForTask(state.feed().poll(), 10s);
            QThread::msleep(10);
        }
        repaint();
    }
    const std::size_t events = state.buffer().size();
    const long openRss = peakRssKib();

    // A cycle that brought nothing: its UI update and the repaint after it;
    // the shown list must be the very one from before.
    Samples idleApply, idleRepaint;
    int recomputed = 0;
    for (int i = 0; i < 20; ++i) {
        const void *before = state.filterModel().filteredEvents().constData();
        waitForTask(state.feed().poll(), 10s);
        idleApply.add(double(state.feed().lastCycleTiming().applyNs) / 1e6);
        QElapsedTimer clock;
        clock.start();
        repaint();
        idleRepaint.add(msSince(clock));
        if (state.filterModel().filteredEvents().constData() != before)
            ++recomputed;
    }

    // A filter change: channel 1 off, then on again; each is one redraw.
    Samples filterMs, filterRepaintMs;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer clock;
        clock.start();
        state.filterModel().setChannelEnabled(1, i % 2 != 0);
        filterMs.add(msSince(clock));
        clock.start();
        repaint();
        filterRepaintMs.add(msSince(clock));
    }
    state.filterModel().clearAllFilters();
    repaint();

    // Typing into the search field, one keystroke at a time; the first one
    // builds each event's search text.
    QLineEdit &field = panel.filterBar().searchField();
    Samples firstKey, keys, keyRepaint;
    const QStringList words = {QStringLiteral("note on"), QStringLiteral("90 3c"), QStringLiteral("volume"),
                               QStringLiteral("sysex")};
    std::size_t lastShown = 0;
    for (const QString &word : words) {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            QElapsedTimer clock;
            clock.start();
            field.setText(word.left(n));
            (firstKey.values.empty() ? firstKey : keys).add(msSince(clock));
            clock.start();
            repaint();
            keyRepaint.add(msSince(clock));
        }
        lastShown = std::size_t(panel.model().rowCount());
        field.clear();
        repaint();
    }
    const long searchRss = peakRssKib();

    // The floor: the same words looked up in texts made beforehand, with no
    // panel at all.
    std::vector<QString> texts;
    texts.reserve(events);
    for (const RecordedEvent &event : state.buffer())
        texts.push_back(hexText(event.raw) + u' ' +
                        (eventLabel(event.kind, event.raw) + u' ' + describeEvent(event.kind, event.raw, false)).toLower());
    Samples bareKeys;
    std::size_t bareHits = 0;
    for (const QString &word : words) {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            const QString query = word.left(n);
            QElapsedTimer clock;
            clock.start();
            std::size_t hits = 0;
            for (const QString &text : texts)
                hits += text.contains(query) ? 1 : 0;
            bareKeys.add(msSince(clock));
            bareHits += hits;
        }
    }

    std::printf("%s events=%zu open_ms=%.1f start_rss_kib=%ld open_rss_kib=%ld search_rss_kib=%ld "
                "idle_apply_ms=%.3f idle_repaint_ms=%.2f idle_recomputed=%d filter_ms=%.2f filter_max_ms=%.2f "
                "filter_repaint_ms=%.2f first_key_ms=%.2f key_ms=%.2f key_max_ms=%.2f key_repaint_ms=%.2f "
                "bare_key_ms=%.3f shown_sysex=%zu bare_hits=%zu\n",
                fileMode ? "file" : "live", events, openMs, startRss, openRss, searchRss, idleApply.median(),
                idleRepaint.median(), recomputed, filterMs.median(), filterMs.max(), filterRepaintMs.median(),
                firstKey.median(), keys.median(), keys.max(), keyRepaint.median(), bareKeys.median(), lastShown,
                bareHits);
    std::fflush(stdout);
    return 0;
}
