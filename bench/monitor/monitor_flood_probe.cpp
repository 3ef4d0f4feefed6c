// Floods a monitored JACK input while the Monitor panel is shown and reports
// what reached its table:
//   monitor_flood_probe RATE SECONDS BATCH PER_CYCLE [soak]
// A JACK client of this process sends Pitch Bends paced to the frame; each
// carries its index (18 bits in channel and value) so a row's lag is measured
// from the JACK cycle that sent it. The panel polls with the given limits
// (50 50 is the one-request cycle of old). Prints one line of figures.
//
// With "soak" the panel repaints on its own as in the program, and the probe
// prints instead the resident memory every few seconds, the engine's received
// and dropped counts against what was sent, and how quickly the event loop
// answers a posted key press and a 50 ms timer, idle first (the reference)
// and then under the flood.
#include "monitor_bench_services.h"

#include "core/diagnostics/blocking_wait.h"
#include "features/monitor/monitor_panel.h"

#include "../../tests/support/jack_server_log.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr long indexSpace = 1 << 18;

struct Flood {
    jack_client_t *client = nullptr;
    jack_port_t *port = nullptr;
    double framesPerMessage = 0;
    double nextFrame = 0;
    long count = 0;
    std::vector<jack_time_t> sentAt; // µs on JACK's clock, per message index
    std::atomic<bool> started{false};
    std::atomic<long> sent{0};
};

int process(jack_nframes_t frames, void *arg)
{
    auto *f = static_cast<Flood *>(arg);
    void *buffer = jack_port_get_buffer(f->port, frames);
    jack_midi_clear_buffer(buffer);
    long index = f->sent.load(std::memory_order_relaxed);
    if (!f->started.load() || index >= f->count)
        return 0;
    const jack_time_t now = jack_get_time();
    while (index < f->count && f->nextFrame < frames) {
        const long code = index % indexSpace;
        const jack_midi_data_t bend[3] = {jack_midi_data_t(0xE0 | (code >> 14)), jack_midi_data_t(code & 0x7F),
                                          jack_midi_data_t((code >> 7) & 0x7F)};
        if (jack_midi_event_write(buffer, jack_nframes_t(f->nextFrame), bend, 3) != 0)
            break;
        if (!f->sentAt.empty())
            f->sentAt[std::size_t(index)] = now;
        f->nextFrame += f->framesPerMessage;
        ++index;
    }
    f->nextFrame = std::max(0.0, f->nextFrame - frames);
    f->sent.store(index, std::memory_order_release);
    return 0;
}

// The index of a received bend: the latest sent message with that code.
long indexOf(const RecordedEvent &event, long sent)
{
    if (event.raw.size() < 3)
        return -1;
    const long code = ((event.raw[0] & 0x0F) << 14) | (event.raw[2] << 7) | event.raw[1];
    if (sent <= code)
        return -1;
    return code + (sent - 1 - code) / indexSpace * indexSpace;
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double quantile(double q)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))];
    }
    double max()
    {
        return quantile(1.0);
    }
    double mean() const
    {
        double sum = 0;
        for (double v : values)
            sum += v;
        return values.empty() ? 0 : sum / double(values.size());
    }
};
// Resident and peak resident memory of this process in MiB.
std::pair<double, double> residentMiB()
{
    std::ifstream status("/proc/self/status");
    double rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) / 1024.0;
    }
    return {rss, peak};
}

// How quickly the event loop answers: a key press posted to `target` every
// 100 ms (time until it is delivered) and a 50 ms timer (time it fires late).
class Responsiveness : public QObject
{
public:
    explicit Responsiveness(QWidget &target) : _target(target)
    {
        _target.installEventFilter(this);
        _keys.setInterval(100);
        QObject::connect(&_keys, &QTimer::timeout, this, [this] {
            _posted.restart();
            QCoreApplication::postEvent(&_target, new QKeyEvent(QEvent::KeyPress, Qt::Key_F20, Qt::NoModifier));
        });
        _tick.setInterval(50);
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, this, [this] {
            if (_sinceTick.isValid())
                timerLateMs.add(std::max(0.0, double(_sinceTick.nsecsElapsed()) / 1e6 - 50.0));
            _sinceTick.restart();
        });
        _keys.start();
        _tick.start();
    }
    void reset()
    {
        keyMs = {};
        timerLateMs = {};
        _sinceTick.invalidate();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &_target && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_F20) {
            keyMs.add(double(_posted.nsecsElapsed()) / 1e6);
            return true;
        }
        return false;
    }

    Figures keyMs, timerLateMs;

private:
    QWidget &_target;
    QTimer _keys, _tick;
    QElapsedTimer _posted, _sinceTick;
};

void runFor(QApplication &app, qint64 ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        app.processEvents(QEventLoop::AllEvents, 20);
}

// The soak run: the flood has been set up, the panel is shown and polls.
int soak(QApplication &app, Flood &flood, MonitorPanel &panel, EngineClient &client, double seconds)
{
    Responsiveness answers(panel);
    runFor(app, 5000);
    const Figures idleKeys = answers.keyMs, idleTimer = answers.timerLateMs;
    const double idlePeak = residentMiB().second;
    answers.reset();

    std::printf("soak rate=%.0f/s for %.0f s; resident memory every 5 s:\n", double(flood.count) / seconds, seconds);
    std::printf("  t=%3ds rss=%7.1f MiB (idle, before the flood)\n", 0, residentMiB().first);
    flood.started = true;
    QElapsedTimer wall;
    wall.start();
    qint64 nextReport = 5000;
    double peakRss = 0;
    while (flood.sent.load() < flood.count || wall.elapsed() < qint64(seconds * 1000)) {
        app.processEvents(QEventLoop::AllEvents, 20);
        if (wall.elapsed() >= nextReport) {
            const double rss = residentMiB().first;
            peakRss = std::max(peakRss, rss);
            const std::optional<EngineStats> &stats = panel.state().feed().statistics();
            std::printf("  t=%3llds rss=%7.1f MiB sent=%-8ld received=%-8lld dropped=%-8lld rows=%zu\n",
                        static_cast<long long>(nextReport / 1000), rss, flood.sent.load(),
                        static_cast<long long>(stats ? stats->received : -1),
                        static_cast<long long>(stats ? stats->dropped : -1), panel.state().buffer().size());
            std::fflush(stdout);
            nextReport += 5000;
        }
    }
    runFor(app, 1000);
    const Figures floodKeys = answers.keyMs, floodTimer = answers.timerLateMs;
    const EngineStats stats = waitForTask(client.stats(), std::chrono::seconds(10));
    runFor(app, 500);
    const long sent = flood.sent.load();
    const long long accounted = static_cast<long long>(stats.received + stats.dropped);
    Figures k1 = idleKeys, k2 = floodKeys, t1 = idleTimer, t2 = floodTimer;
    std::printf("soak result: sent=%ld received=%lld dropped=%lld (received+dropped %s sent) | peak rss %.1f MiB "
                "(idle peak %.1f, process peak %.1f)\n",
                sent, static_cast<long long>(stats.received), static_cast<long long>(stats.dropped),
                accounted == sent ? "==" : "!=", peakRss, idlePeak, residentMiB().second);
    std::printf("  key press answered ms: idle p50=%.2f p95=%.2f max=%.2f | flood p50=%.2f p95=%.2f max=%.2f "
                "(%zu presses)\n",
                k1.quantile(0.5), k1.quantile(0.95), k1.max(), k2.quantile(0.5), k2.quantile(0.95), k2.max(),
                k2.values.size());
    std::printf("  50 ms timer late ms:   idle p50=%.2f p95=%.2f max=%.2f | flood p50=%.2f p95=%.2f max=%.2f\n",
                t1.quantile(0.5), t1.quantile(0.95), t1.max(), t2.quantile(0.5), t2.quantile(0.95), t2.max());
    std::printf("  status line: %s\n", panel.statusText().toStdString().c_str());
    // JACK drops what a reader late for its cycle did not take, before the engine could
    // see or count it. Such a loss is allowed only where the server reports late cycles,
    // at most one cycle's messages for each, and is printed; anything else fails.
    const long late = jackLateCyclesSoFar();
    const double perCycle = double(flood.count) / seconds * jack_get_buffer_size(flood.client) / jack_get_sample_rate(flood.client);
    const long lost = sent - long(accounted);
    const bool explained = lost > 0 && late > 0 && lost <= long(late * perCycle + 1);
    if (explained)
        std::printf("  lost in JACK: %ld messages in %ld late cycles (at most %.0f per cycle)\n", lost, late, perCycle);
    std::fflush(stdout);
    jack_client_close(flood.client);
    return accounted == sent || explained ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    const bool soakRun = argc == 6 && std::strcmp(argv[5], "soak") == 0;
    if (argc != 5 && !soakRun) {
        std::fprintf(stderr, "usage: monitor_flood_probe RATE SECONDS BATCH PER_CYCLE [soak]\n");
        return 2;
    }
    setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1);
    QApplication app(argc, argv);
    const double rate = std::atof(argv[1]);
    const double seconds = std::atof(argv[2]);
    const MonitorFeed::PollLimits limits{std::atoi(argv[3]), std::atoi(argv[4])};

    Flood flood;
    flood.count = long(rate * seconds);
    if (!soakRun)
        flood.sentAt.assign(std::size_t(flood.count), 0);
    flood.client = jack_client_open("flood", JackNoStartServer, nullptr);
    if (!flood.client) {
        std::fprintf(stderr, "monitor_flood_probe: no JACK server\n");
        return 1;
    }
    flood.port = jack_port_register(flood.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    flood.framesPerMessage = jack_get_sample_rate(flood.client) / rate;
    jack_set_process_callback(flood.client, process, &flood);
    jack_activate(flood.client);

    MonitorBenchServices services;
    const PanelContext context = services.context();
    EngineClient &client = services.client;

    const PortId input{QStringLiteral("jack:flood:out")};
    bool listed = false;
    for (int i = 0; i < 500 && !listed; ++i) {
        for (const PortInfo &port : waitForTask(client.listInputs(), std::chrono::seconds(10)))
            listed = listed || port.id == input;
        if (!listed)
            QThread::msleep(20);
    }
    if (!listed) {
        std::fprintf(stderr, "monitor_flood_probe: flood:out never appeared\n");
        return 1;
    }
    waitForTask(client.connectInput(input), std::chrono::seconds(10));
    QThread::msleep(300);

    // The panel polls on its own timer, as in the program.
    MonitorPanel panel(context, nullptr);
    panel.state().feed().setPollLimits(limits);
    panel.resize(1200, 800);
    panel.show();
    if (soakRun)
        return soak(app, flood, panel, client, seconds);

    long entered = 0;
    Figures lagMs, cycleMs, applyMs, repaintMs, repaintFullMs;
    QObject::connect(&panel.state(), &MonitorPanelState::cycleApplied, &panel, [&](int received) {
        const long sent = flood.sent.load(std::memory_order_acquire);
        const jack_time_t now = jack_get_time();
        const MonitorBuffer &buffer = panel.state().buffer();
        for (std::size_t i = 0; i < std::size_t(received) && i < buffer.size(); ++i) {
            const long index = indexOf(buffer[i], sent);
            if (index >= 0 && buffer[i].source == input.value) {
                ++entered;
                lagMs.add(double(now - flood.sentAt[std::size_t(index)]) / 1000.0);
            }
        }
        cycleMs.add(double(panel.state().feed().lastCycleTiming().cycleNs) / 1e6);
        applyMs.add(double(panel.state().feed().lastCycleTiming().applyNs) / 1e6);
        QElapsedTimer paint;
        paint.start();
        panel.repaint();
        const double ms = double(paint.nsecsElapsed()) / 1e6;
        repaintMs.add(ms);
        if (buffer.size() >= std::size_t(MonitorBuffer::cap))
            repaintFullMs.add(ms);
    });

    flood.started = true;
    QElapsedTimer wall;
    wall.start();
    // Run while sending, then one second more for the tail to drain.
    while (flood.sent.load() < flood.count || wall.elapsed() < qint64(seconds * 1000))
        app.processEvents(QEventLoop::AllEvents, 20);
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 20);

    const EngineStats stats = waitForTask(client.stats(), std::chrono::seconds(10));
    std::printf("limits=%d/%-4d rate=%-6.0f sent=%-7ld entered=%-7ld share=%6.2f%% dropped=%lld "
                "lag ms p50=%.0f p95=%.0f max=%.0f | cycle ms mean=%.1f max=%.1f | UI update ms mean=%.2f "
                "max=%.2f | repaint ms mean=%.2f, at 5000 rows mean=%.2f max=%.2f\n",
                limits.batch, limits.perCycle, rate, flood.count, entered,
                100.0 * double(entered) / double(flood.count), static_cast<long long>(stats.dropped),
                lagMs.quantile(0.5), lagMs.quantile(0.95), lagMs.quantile(1.0), cycleMs.mean(), cycleMs.quantile(1.0),
                applyMs.mean(),
                applyMs.quantile(1.0), repaintMs.mean(), repaintFullMs.mean(), repaintFullMs.quantile(1.0));
    std::fflush(stdout);
    jack_client_close(flood.client);
    return 0;
}
