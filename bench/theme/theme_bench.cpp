// Cost of one theme change and one UI-scale change on a shown window of a few
// hundred themed widgets, including the polish, layout and repaint they cause.
// The preferences dialog applies one on every slider step, so this is what a
// step costs. As the reference, the same window has only the Qt palette swapped:
// the gap is what the application's fonts and the components' restyling add on
// top of what Qt does for any palette change.
#include "theme/app_theme.h"
#include "theme/count_badge.h"
#include "theme/empty_hint.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/header_action.h"
#include "theme/hover_row.h"
#include "theme/panel_body.h"
#include "theme/panel_header.h"
#include "theme/segmented_button.h"
#include "theme/status_pill.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {
using Clock = std::chrono::steady_clock;

// Counts repaints so the figures show the window really was redrawn, not only
// restyled, in the measured and the reference case alike.
class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

PaintCounter *paintCounter = nullptr;
QtMessageHandler defaultMessageHandler = nullptr;

// The offscreen platform warns on every font change that it cannot pass size
// hints on; the warning says nothing about the figures and buries them.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    defaultMessageHandler(type, context, message);
}
QWidget *window = nullptr;

// Polish, layout requests and update requests are posted events; a change is
// only finished once they ran. A second pass picks up what the first posted.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QWidget *portRow(int index)
{
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(new ThemedLabel(QStringLiteral("Port %1").arg(index), TextStyle::bodyMedium));
    layout->addStretch(1);
    layout->addWidget(new StatusPill(index % 2 ? QStringLiteral("Connected") : QStringLiteral("Idle"), index % 2));
    layout->addWidget(new ToggleSwitch);
    return new HoverRow(content, [] {});
}

// One settings group as the preferences dialog builds them: every kind of
// control the forms use, each in its own row.
FormGroup *settingsGroup(int index)
{
    auto *group = new FormGroup(QStringLiteral("Group %1").arg(index + 1), new CountBadge(8));

    auto *toggle = new ToggleSwitch;
    toggle->setChecked(index % 2 == 0);
    group->addRow(new FormRow(QStringLiteral("Follow the system"), toggle,
                              QStringLiteral("Switches along with the desktop's setting")));

    auto *segments = new SegmentedButton;
    segments->addSegment(QStringLiteral("Light"));
    segments->addSegment(QStringLiteral("Dark"));
    segments->addSegment(QStringLiteral("System"));
    segments->setCurrentIndex(index % 3);
    group->addRow(new FormRow(QStringLiteral("Appearance"), segments));

    auto *edit = new QLineEdit(QStringLiteral("Tonoscope in %1").arg(index));
    group->addRow(new FormRow(QStringLiteral("Client name"), edit, QStringLiteral("Shown to other programs")));

    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(80, 200);
    slider->setValue(100 + index * 5);
    group->addRow(new FormRow(QStringLiteral("Scale"), slider));

    group->addRow(new FormRow(QStringLiteral("Backend"), new StatusPill(QStringLiteral("Running"), true)));
    group->addRow(new FormRow(QStringLiteral("Log folder"),
                              new ThemedLabel(QStringLiteral("~/.local/state/tonoscope"), TextStyle::bodySmall)));
    group->addRow(new FormRow(QStringLiteral("Reset"),
                              new HeaderAction({.icon = Icon::refresh,
                                                .label = QStringLiteral("Reset"),
                                                .onPressed = [] {},
                                                .key = QStringLiteral("reset%1").arg(index)})));
    group->addRow(portRow(index));
    return group;
}

std::unique_ptr<QWidget> buildWindow()
{
    auto root = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new PanelHeader(QStringLiteral("Preferences"), QStringLiteral("Applied as you change them"));
    header->setSummaryText(QStringLiteral("3 inputs · 2 outputs"));
    header->addExtra(new StatusPill(QStringLiteral("Saved"), true));
    header->addAction(new HeaderAction({.icon = Icon::open, .label = QStringLiteral("Import"), .onPressed = [] {}}));
    header->addAction(new HeaderAction({.icon = Icon::save,
                                        .label = QStringLiteral("Export"),
                                        .onPressed = [] {},
                                        .style = HeaderActionStyle::filled}));
    header->addAction(new HeaderAction({.icon = Icon::clear,
                                        .label = QStringLiteral("Defaults"),
                                        .onPressed = [] {},
                                        .style = HeaderActionStyle::danger}));
    layout->addWidget(header);

    auto *body = new PanelBody;
    for (int i = 0; i < 6; ++i)
        body->addWidget(settingsGroup(i));
    body->addWidget(new EmptyHint(QStringLiteral("No devices yet"), Icon::devices));
    layout->addWidget(body, 1);

    root->resize(960, 720);
    root->show();
    return root;
}

void applyTheme(bool dark, double scale)
{
    (dark ? AppTheme::dark() : AppTheme::light()).withScale(scale).apply();
    settle();
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The reference: Qt's own palette propagation over the same widgets. The
// palettes are built beforehand because only their application is compared.
class PaletteOnly {
public:
    PaletteOnly() { applyTheme(false, 1.0); }
    ~PaletteOnly() { applyTheme(false, 1.0); }
    PaletteOnly(const PaletteOnly &) = delete;
    PaletteOnly &operator=(const PaletteOnly &) = delete;

    void change(bool dark)
    {
        QApplication::setPalette(_palettes[dark ? 1 : 0]);
        settle();
    }

private:
    const QPalette _palettes[2] = {AppTheme::light().qtPalette(), AppTheme::dark().qtPalette()};
};

double paletteOnlyMsPerChange(benchmark::IterationCount changes)
{
    PaletteOnly reference;
    double totalMs = 0;
    for (benchmark::IterationCount i = 0; i < changes; ++i) {
        const Clock::time_point start = Clock::now();
        reference.change(i % 2 == 0);
        totalMs += msSince(start);
    }
    return totalMs / static_cast<double>(changes);
}

void report(benchmark::State &state, double totalMs, long paints, bool withReference)
{
    const auto changes = static_cast<double>(state.iterations());
    const double msPerChange = totalMs / changes;
    state.counters["ms/change"] = msPerChange;
    state.counters["paints/change"] = static_cast<double>(paints) / changes;
    state.counters["widgets"] = static_cast<double>(window->findChildren<QWidget *>().size() + 1);
    if (withReference) {
        const double reference = paletteOnlyMsPerChange(state.iterations());
        state.counters["ref ms/change"] = reference;
        state.counters["x ref"] = msPerChange / reference;
    }
}

// Only the change and the events it posted are timed: the benchmark loop's own
// bookkeeping and the reference run after it stay out of the figure.
template <typename Change>
void measure(benchmark::State &state, Change change, bool withReference)
{
    bool flip = false;
    double totalMs = 0;
    const long paintsBefore = paintCounter->paints;
    for (auto _ : state) {
        flip = !flip;
        const Clock::time_point start = Clock::now();
        change(flip);
        totalMs += msSince(start);
    }
    report(state, totalMs, paintCounter->paints - paintsBefore, withReference);
}

// A change takes a good part of a frame; the default half second would time
// only a handful of them.
constexpr double minSeconds = 2.0;

// Each case starts from the light theme at scale 1, so the first change is a
// real one and every later one undoes the one before.
void BM_ThemeLightDark(benchmark::State &state)
{
    applyTheme(false, 1.0);
    measure(state, [](bool dark) { applyTheme(dark, 1.0); }, true);
}
BENCHMARK(BM_ThemeLightDark)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minSeconds);

void BM_Scale100To125(benchmark::State &state)
{
    applyTheme(false, 1.0);
    measure(state, [](bool larger) { applyTheme(false, larger ? 1.25 : 1.0); }, true);
}
BENCHMARK(BM_Scale100To125)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minSeconds);

void BM_PaletteOnlyReference(benchmark::State &state)
{
    PaletteOnly reference;
    measure(state, [&reference](bool dark) { reference.change(dark); }, false);
}
BENCHMARK(BM_PaletteOnlyReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minSeconds);
} // namespace

int main(int argc, char **argv)
{
    // A benchmark must run without a display, on CI and over ssh alike.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    defaultMessageHandler = qInstallMessageHandler(messageHandler);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    PaintCounter counter;
    paintCounter = &counter;
    app.installEventFilter(&counter);

    // The first apply installs the application style; widgets are built under
    // it, as in the program, so the first measured change is not a style swap.
    AppTheme::light().apply();
    const std::unique_ptr<QWidget> built = buildWindow();
    window = built.get();
    settle();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
