// Cost of a theme change, a UI-scale change and a drag of the UI-scale slider
// on the full main window: the shell in the advanced mode with every panel
// built and the preferences dialog open over it, as when the user drags the
// slider. As the reference, the same window has only the Qt palette swapped
// (nothing else restyles), measured right after each figure so that both see
// the same load on the machine; "x ref" is the ratio of wall times and "x ref
// cpu" that of the main thread's CPU times. A drag is eight slider
// steps arriving between two turns of the event loop, as mouse moves do while a
// restyle runs: every step is stored, the window restyles for the newest.
#include "app_services.h"
#include "features/preferences/preferences_dialog.h"
#include "features/shell/shell.h"
#include "platform/url_launcher.h"
#include "runtime/themed_root.h"
#include "theme/app_theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <memory>

namespace {
using Clock = std::chrono::steady_clock;

QtMessageHandler defaultMessageHandler = nullptr;
// The offscreen platform warns on every font change that it cannot pass size
// hints on; the warning says nothing about the figures and buries them.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    defaultMessageHandler(type, context, message);
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The main window's UI engine, without the host: real engine (in-process
// backend), real preferences file in a temporary home.
struct MainWindow {
    AppServices services;
    AppLog &log = services.log();
    RealUrlLauncher launcher{log};
    PreferencesController *preferences = nullptr;
    std::unique_ptr<ThemedRoot> root;
    PreferencesDialog *dialog = nullptr;
    int widgets = 0;

    MainWindow()
    {
        services.hostChannel(); // a host that answers every call on the window channel
        const AppPreferences prefs = AppPreferences().copyWith({.themeMode = ThemeModePref::light, .uiMode = UiMode::advanced});
        preferences = &services.startPreferences(prefs);
        root = std::make_unique<ThemedRoot>(*preferences);
        auto *shell = new Shell(Shell::Services{services.client(), services.windows(), services.uiChannel(),
                                                *preferences, &launcher, log, false},
                                root.get());
        root->setChild(shell);
        root->resize(1100, 760);
        root->show();
        settle();
        // Every panel is built once, as after the user visited each.
        for (int i = 0; i < shell->destinationCount(); ++i) {
            shell->rail().setCurrentIndex(i);
            emit shell->rail().destinationChosen(i);
            settle();
        }
        dialog = showPreferencesDialog(shell, *preferences, launcher, log, {});
        settle();
        widgets = static_cast<int>(root->findChildren<QWidget *>().size() + dialog->findChildren<QWidget *>().size()) + 2;
    }
};

MainWindow *window = nullptr;

void applyTheme(bool dark, double scale)
{
    (dark ? AppTheme::dark() : AppTheme::light()).withScale(scale).apply();
    settle();
}

// Wall time and the main thread's CPU time of the work between two marks. On
// a machine that other work keeps busy the wall time mostly shows the wait for
// a core; the CPU time shows the work itself.
struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class CostMeter {
public:
    void start()
    {
        _wall = Clock::now();
        _cpu = threadCpuMs();
    }
    void stop()
    {
        _total.wallMs += msSince(_wall);
        _total.cpuMs += threadCpuMs() - _cpu;
    }
    Cost per(benchmark::IterationCount changes) const
    {
        const auto n = static_cast<double>(changes);
        return {_total.wallMs / n, _total.cpuMs / n};
    }

private:
    Clock::time_point _wall;
    double _cpu = 0;
    Cost _total;
};

Cost paletteOnlyCostPerChange(benchmark::IterationCount changes)
{
    const QPalette palettes[2] = {AppTheme::light().qtPalette(), AppTheme::dark().qtPalette()};
    applyTheme(false, 1.0);
    CostMeter meter;
    for (benchmark::IterationCount i = 0; i < changes; ++i) {
        meter.start();
        QApplication::setPalette(palettes[i % 2 == 0 ? 1 : 0]);
        settle();
        meter.stop();
    }
    applyTheme(false, 1.0);
    return meter.per(changes);
}

template <typename Change>
void measure(benchmark::State &state, Change change)
{
    bool flip = false;
    CostMeter meter;
    for (auto _ : state) {
        flip = !flip;
        meter.start();
        change(flip);
        meter.stop();
    }
    const Cost cost = meter.per(state.iterations());
    const Cost reference = paletteOnlyCostPerChange(state.iterations());
    state.counters["ms/change"] = cost.wallMs;
    state.counters["ref ms/change"] = reference.wallMs;
    state.counters["x ref"] = cost.wallMs / reference.wallMs;
    state.counters["cpu ms/change"] = cost.cpuMs;
    state.counters["ref cpu ms"] = reference.cpuMs;
    state.counters["x ref cpu"] = cost.cpuMs / reference.cpuMs;
    state.counters["widgets"] = window->widgets;
}

constexpr double minSeconds = 2.0;

void BM_MainWindowLightDark(benchmark::State &state)
{
    applyTheme(false, 1.0);
    measure(state, [](bool dark) { applyTheme(dark, 1.0); });
}
BENCHMARK(BM_MainWindowLightDark)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minSeconds);

void BM_MainWindowScale100To105(benchmark::State &state)
{
    applyTheme(false, 1.0);
    measure(state, [](bool larger) { applyTheme(false, larger ? 1.05 : 1.0); });
}
BENCHMARK(BM_MainWindowScale100To105)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minSeconds);

// Eight steps up, or back down, between two turns of the event loop; the
// figure is the whole drag until the window has settled.
void BM_ScaleSliderDragOfEightSteps(benchmark::State &state)
{
    auto *slider = window->dialog->findChild<QSlider *>(QStringLiteral("ui-scale"));
    slider->setValue(4);
    settle();
    measure(state, [slider](bool up) {
        for (int i = 0; i < 8; ++i)
            slider->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        settle();
    });
}
BENCHMARK(BM_ScaleSliderDragOfEightSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minSeconds);

// The same eight steps with the event loop turning after each, as a slow drag
// gives them: every step restyles. What a drag cost before the restyles were
// folded together, when each step restyled before the next was handled.
void BM_ScaleSliderEightSlowSteps(benchmark::State &state)
{
    auto *slider = window->dialog->findChild<QSlider *>(QStringLiteral("ui-scale"));
    slider->setValue(4);
    settle();
    measure(state, [slider](bool up) {
        for (int i = 0; i < 8; ++i) {
            slider->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
            settle();
        }
    });
}
BENCHMARK(BM_ScaleSliderEightSlowSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minSeconds);
} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1);
    defaultMessageHandler = qInstallMessageHandler(messageHandler);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MainWindow built;
    window = &built;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
