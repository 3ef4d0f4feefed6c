#include "features/monitor/monitor_live_section.h"

#include "features/monitor/cc_meters.h"
#include "features/monitor/kind_histogram.h"
#include "features/monitor/live_keys.h"
#include "features/monitor/monitor_looks.h"
#include "theme/app_theme.h"
#include "theme/theme_follower.h"

#include <cmath>

MonitorLiveSection::MonitorLiveSection(MonitorPanelState &state, QWidget *parent)
    : QWidget(parent), _state(state), _keys(new LiveKeys(this)), _meters(new CcMeters(this)),
      _histogram(new KindHistogram(this))
{
    setObjectName(QStringLiteral("monitor-live-section"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(&_state, &MonitorPanelState::changed, this, &MonitorLiveSection::refresh);
    connect(&_state, &MonitorPanelState::prefsChanged, this, &MonitorLiveSection::refresh);
    connect(&_state, &MonitorPanelState::sectionsChanged, this, &MonitorLiveSection::refresh);
    // Sizes follow the UI scale.
    followTheme(this, [this] {
        updateGeometry();
        _place();
        update();
    });
    connect(_histogram, &KindHistogram::heightChanged, this, [this] {
        updateGeometry();
        _place();
    });
    refresh();
}

void MonitorLiveSection::refresh()
{
    setVisible(_state.liveViewShown() && !_collapsed);
    // Hidden, the views keep their last picture and catch up when shown again.
    if (isHidden())
        return;
    _keys->setNotes(_state.feed().activeNotes(), _state.prefs().middleC3);
    _meters->setValues(_state.feed().controllerValues());
    const std::optional<EngineStats> &stats = _state.feed().statistics();
    const bool counted = stats && !stats->kinds.isEmpty();
    if (counted)
        _histogram->setCounts(stats->kinds);
    if (_histogram->isHidden() == counted) {
        _histogram->setVisible(counted);
        updateGeometry();
        _place();
    }
}

bool MonitorLiveSection::wanted() const
{
    return _state.liveViewShown();
}

void MonitorLiveSection::setCollapsed(bool collapsed)
{
    if (_collapsed == collapsed)
        return;
    _collapsed = collapsed;
    refresh();
}

void MonitorLiveSection::retranslate()
{
    _keys->retranslate();
    _histogram->retranslate();
}

int MonitorLiveSection::heightForWidth(int width) const
{
    const AppTheme &theme = AppTheme::current();
    const bool wide = theme.logical(width) >= wideFrom;
    int height = 2 * theme.px(marginV) + theme.px(LiveKeys::rowHeight);
    if (!wide)
        height += theme.px(stackGap) + theme.px(CcMeters::rowHeight);
    if (!_histogram->isHidden())
        height += theme.px(histogramGap) + _histogram->heightForWidth(width - 2 * theme.px(marginH));
    return height;
}

QSize MonitorLiveSection::sizeHint() const
{
    return {width(), heightForWidth(width())};
}

QSize MonitorLiveSection::minimumSizeHint() const
{
    return {0, heightForWidth(width())};
}

void MonitorLiveSection::_place()
{
    const AppTheme &theme = AppTheme::current();
    const int margin = theme.px(marginH);
    const int inner = std::max(0, width() - 2 * margin);
    const int keysHeight = theme.px(LiveKeys::rowHeight);
    const int metersHeight = theme.px(CcMeters::rowHeight);
    int y = theme.px(marginV);
    _wide = theme.logical(width()) >= wideFrom;
    if (_wide) {
        // Keys and meters share the width 5 : 6 after the gap between them.
        const int gap = theme.px(columnGap);
        const int keysWidth = int(std::lround((inner - gap) * 5.0 / 11.0));
        _keys->setGeometry(margin, y, keysWidth, keysHeight);
        _meters->setGeometry(margin + keysWidth + gap, y, inner - keysWidth - gap, metersHeight);
        y += std::max(keysHeight, metersHeight);
    } else {
        _keys->setGeometry(margin, y, inner, keysHeight);
        y += keysHeight + theme.px(stackGap);
        _meters->setGeometry(margin, y, inner, metersHeight);
        y += metersHeight;
    }
    if (!_histogram->isHidden()) {
        y += theme.px(histogramGap);
        _histogram->setGeometry(margin, y, inner, _histogram->heightForWidth(inner));
    }
}

void MonitorLiveSection::paintEvent(QPaintEvent *)
{
    paintMonitorBand(*this);
}

void MonitorLiveSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wasWide = _wide;
    _place();
    // The height the section asks for depends on its width; layouts keep the
    // last answer, so they hear when the rows stack or go side by side.
    if (_wide != wasWide)
        updateGeometry();
}
