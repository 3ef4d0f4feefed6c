#include "features/preferences/monitor_tab.h"

#include "core/prefs/preferences_controller.h"
#include "features/preferences/preference_rows.h"
#include "l10n/app_localizations.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/segmented_button.h"
#include "theme/toggle_switch.h"

namespace {
// A switch row's toggle; the row was just built around it.
ToggleSwitch *toggleOf(FormRow *row)
{
    return static_cast<ToggleSwitch *>(row->control());
}

// Segment 0 stands for true: "C3" for middleC3, "1–128" for programFromOne.
SegmentedButton *trueFalseSegments(const QString &key, const QString &whenTrue, const QString &whenFalse)
{
    auto *segments = new SegmentedButton;
    segments->setObjectName(key);
    segments->addSegment(whenTrue, key + QStringLiteral("-true"));
    segments->addSegment(whenFalse, key + QStringLiteral("-false"));
    return segments;
}

void setChecked(ToggleSwitch *toggle, bool on)
{
    if (toggle->isChecked() != on)
        toggle->setChecked(on);
}
} // namespace

MonitorTab::MonitorTab(PreferencesController &controller, UncaughtErrorHandler onError, QWidget *parent)
    : PanelBody(parent), _controller(controller), _onError(std::move(onError)), _monitor(controller.prefs().monitor)
{
    const AppLocalizations &texts = l10n(this);
    using PreferenceRows::switchRow;
    const auto field = [this](auto member) {
        return [this, member](bool on) {
            _change([member, on](const MonitorPrefs &m) {
                MonitorPrefs changed = m;
                changed.*member = on;
                return changed;
            });
        };
    };

    auto *columns = new FormGroup(texts.prefsGroupColumns());
    FormRow *showTime = switchRow(QStringLiteral("monitor-time"), texts.prefsShowTime(), texts.prefsShowTimeTooltip(),
                                  _monitor.showTime, field(&MonitorPrefs::showTime));
    FormRow *showDelta = switchRow(QStringLiteral("monitor-delta"), texts.prefsDelta(), texts.prefsDeltaTooltip(),
                                   _monitor.showDelta, field(&MonitorPrefs::showDelta));
    FormRow *showSeq = switchRow(QStringLiteral("monitor-seq"), texts.prefsSeq(), texts.prefsSeqTooltip(),
                                 _monitor.showSeq, field(&MonitorPrefs::showSeq));
    FormRow *showHex = switchRow(QStringLiteral("monitor-hex"), texts.prefsHex(), texts.prefsHexTooltip(),
                                 _monitor.showHex, field(&MonitorPrefs::showHex));
    columns->addRow(showTime);
    columns->addRow(showDelta);
    columns->addRow(showSeq);
    columns->addRow(showHex);

    auto *midi = new FormGroup(texts.prefsGroupMidi());
    _middleC = trueFalseSegments(QStringLiteral("monitor-middlec"), QStringLiteral("C3"), QStringLiteral("C4"));
    connect(_middleC, &SegmentedButton::currentIndexChanged, this,
            [middleC3 = field(&MonitorPrefs::middleC3)](int index) { middleC3(index == 0); });
    _programNumbers = trueFalseSegments(QStringLiteral("monitor-program"), QStringLiteral("1–128"), QStringLiteral("0–127"));
    connect(_programNumbers, &SegmentedButton::currentIndexChanged, this,
            [fromOne = field(&MonitorPrefs::programFromOne)](int index) { fromOne(index == 0); });
    midi->addRow(new FormRow(texts.prefsMiddleC(), _middleC, texts.prefsMiddleCHelp()));
    midi->addRow(new FormRow(texts.prefsProgramNumbers(), _programNumbers));

    auto *look = new FormGroup(texts.prefsGroupLook());
    FormRow *colorCode = switchRow(QStringLiteral("monitor-colorcode"), texts.prefsColorCode(),
                                   texts.prefsColorCodeTooltip(), _monitor.colorCode, field(&MonitorPrefs::colorCode));
    FormRow *compact = switchRow(QStringLiteral("monitor-compact"), texts.prefsCompact(), texts.prefsCompactTooltip(),
                                 _monitor.compact, field(&MonitorPrefs::compact));
    _fontSize = PreferenceRows::sliderRow(
        [this](double size) {
            _change([size](const MonitorPrefs &m) { return m.copyWith({.fontSize = size}); });
        },
        QStringLiteral("monitor-fontsize"), texts.prefsTextSizeTooltip(), QStringLiteral("monitor-fontsize-value"),
        _monitor.fontSize);
    look->addRow(colorCode);
    look->addRow(compact);
    look->addRow(new FormRow(texts.prefsTextSize(), _fontSize, QString(), labelWidth));

    _showTime = toggleOf(showTime);
    _showDelta = toggleOf(showDelta);
    _showSeq = toggleOf(showSeq);
    _showHex = toggleOf(showHex);
    _colorCode = toggleOf(colorCode);
    _compact = toggleOf(compact);

    addWidget(columns);
    addWidget(midi);
    addWidget(look);
    setPrefs(controller.prefs());
}

void MonitorTab::setPrefs(const AppPreferences &prefs)
{
    _monitor = prefs.monitor;
    setChecked(_showTime, _monitor.showTime);
    setChecked(_showDelta, _monitor.showDelta);
    setChecked(_showSeq, _monitor.showSeq);
    setChecked(_showHex, _monitor.showHex);
    setChecked(_colorCode, _monitor.colorCode);
    setChecked(_compact, _monitor.compact);
    _middleC->setCurrentIndex(_monitor.middleC3 ? 0 : 1);
    _programNumbers->setCurrentIndex(_monitor.programFromOne ? 0 : 1);
    _fontSize->setValue(_monitor.fontSize);
}

void MonitorTab::_change(const std::function<MonitorPrefs(const MonitorPrefs &)> &change)
{
    runDetached(_controller.setMonitor(change(_monitor)), _onError);
}
