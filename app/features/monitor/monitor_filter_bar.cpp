#include "features/monitor/monitor_filter_bar.h"

#include "core/channel/window_service.h"
#include "core/diagnostics/detached_task.h"
#include "features/shell/caught_failure.h"
#include "features/monitor/monitor_looks.h"
#include "l10n/app_localizations.h"
#include "platform/platform_info.h"
#include "theme/contrast.h"
#include "theme/app_theme.h"
#include "theme/icon_button.h"
#include "theme/icon_view.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

MonitorBarToggle::MonitorBarToggle(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
}

void MonitorBarToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

namespace {
void addTo(QWidget *row, QWidget *child)
{
    child->setParent(row);
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->layout()->addWidget(child);
}

QCoro::Task<> activate(WindowService &windows, AppLog &log)
{
    try {
        co_await windows.activateApp();
    } catch (...) {
        // Bringing the window forward is a courtesy; typing works without it.
        logCaughtFailure(log, QStringLiteral("monitor"), QStringLiteral("activateApp for the search field"));
    }
}
} // namespace

MonitorFilterBar::MonitorFilterBar(MonitorPanelState &state, WindowService &windows, AppLog &log, QWidget *parent)
    : QWidget(parent), _state(state), _windows(windows), _log(log), _filterToggle(new MonitorBarToggle(this)),
      _filterIcon(new IconView(Icon::filter, 16)), _arrow(new IconView(Icon::expand, 16)),
      _filterLabel(new ThemedLabel(QString(), TextLook{.size = 12, .weight = fontWeightSemibold})),
      _activeCount(new ThemedLabel(QString(), TextLook{.size = 12, .weight = fontWeightSemibold})),
      _reset(new IconButton(Icon::filterOff, QString(), this)), _search(new QLineEdit(this)),
      _activeNotes(new ThemedLabel(QString(), TextLook{.size = 11, .tone = TextTone::muted}, this)),
      _liveToggle(new MonitorBarToggle(this)), _liveIcon(new IconView(Icon::bolt, 16)),
      _liveLabel(new ThemedLabel(QString(), TextLook{.size = 12, .weight = fontWeightSemibold}))
{
    setObjectName(QStringLiteral("monitor-filter-bar"));
    _filterToggle->setObjectName(QStringLiteral("monitor-filter-toggle"));
    _activeCount->setObjectName(QStringLiteral("monitor-filter-count"));
    _reset->setObjectName(QStringLiteral("monitor-reset-filters"));
    _search->setObjectName(QStringLiteral("monitor-search"));
    _activeNotes->setObjectName(QStringLiteral("monitor-active-notes"));
    _liveToggle->setObjectName(QStringLiteral("monitor-live-toggle"));
    _liveLabel->setObjectName(QStringLiteral("monitor-live-label"));
    for (QWidget *child : std::initializer_list<QWidget *>{_filterIcon, _filterLabel, _activeCount, _arrow})
        addTo(_filterToggle, child);
    addTo(_liveToggle, _liveIcon);
    addTo(_liveToggle, _liveLabel);

    _search->setClearButtonEnabled(true);
    _search->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(_filterToggle);
    layout->addWidget(_reset);
    layout->addSpacing(8);
    layout->addWidget(_search, 1);
    layout->addStretch(0);
    layout->addWidget(_activeNotes);
    layout->addWidget(_liveToggle);

    connect(_filterToggle, &MonitorBarToggle::clicked, this,
            [this] { _state.setFiltersExpanded(!_state.filtersExpanded()); });
    connect(_reset, &QToolButton::clicked, this, [this] { _state.filterModel().clearAllFilters(); });
    connect(_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { _state.filterModel().setSearchQuery(text); });
    connect(_liveToggle, &MonitorBarToggle::clicked, this,
            [this] { _state.setLiveViewShown(!_state.liveViewShown()); });
    connect(&_state, &MonitorPanelState::filtersChanged, this, &MonitorFilterBar::refresh);
    connect(&_state, &MonitorPanelState::sectionsChanged, this, &MonitorFilterBar::refresh);
    connect(&_state, &MonitorPanelState::cycleApplied, this, &MonitorFilterBar::refresh);
    followTheme(this, &MonitorFilterBar::_restyle);
    _restyle();
    retranslate();
}

void MonitorFilterBar::refresh()
{
    const AppLocalizations &texts = l10n(this);
    const int active = _state.filterModel().activeFilterCount();
    const QColor accent = AppTheme::current().palette().accent;
    const QColor muted = AppTheme::current().palette().textMuted;
    _filterIcon->setIcon(active >= 1 ? Icon::filterFilled : Icon::filter);
    _filterIcon->setColorOverride(active >= 1 ? accent : muted);
    _activeCount->setText(QStringLiteral(" \u00b7 ") + texts.monitorFiltersActive(active));
    _activeCount->setColorOverride(readable::accentText(AppTheme::current().palette()));
    _activeCount->setVisible(active >= 1);
    _arrow->setIcon(_state.filtersExpanded() ? Icon::collapse : Icon::expand);
    _reset->setVisible(active >= 1);
    // The field follows the stored query (the reset empties it) unless it
    // already reads the same once normalised, so typing is never overwritten.
    if (normalizedSearchQuery(_search->text()) != _state.filterModel().filters().searchQuery)
        _search->setText(_state.filterModel().filters().searchQuery);
    const qint64 sounding = qint64(_state.feed().activeNotes().size());
    _activeNotes->setText(texts.monitorActiveNotes(sounding));
    // With none sounding the live keys already say so in words; a "0" beside
    // them would say it twice.
    _activeNotes->setVisible(_wide && (sounding > 0 || !_state.liveViewShown()));
    _liveIcon->setColorOverride(_state.liveViewShown() ? accent : muted);
    _liveLabel->setVisible(_wide);
}

void MonitorFilterBar::retranslate()
{
    const AppLocalizations &texts = l10n(this);
    _filterToggle->setToolTip(texts.monitorToggleFilters());
    _filterLabel->setText(texts.monitorFilter());
    _reset->setToolTip(texts.monitorResetFilters());
    _search->setPlaceholderText(texts.monitorSearchHint());
    // The hint leads the tooltip: a narrow field cuts it short.
    _search->setToolTip(texts.monitorSearchHint() + u'\n' + withShortcut(texts.monitorHexTooltip(), QStringLiteral("F")));
    _liveToggle->setToolTip(texts.monitorLiveToggle());
    _liveLabel->setText(texts.monitorLive());
    refresh();
}

void MonitorFilterBar::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    layout()->setContentsMargins(theme.px(8), theme.px(4), theme.px(12), theme.px(4));
    _search->setMaximumWidth(theme.px(340));
    _search->setFixedHeight(theme.px(28));
    _search->setFont(monitorMonoFont(theme, 12));
    const QList<QAction *> actions = _search->actions();
    for (QAction *action : actions) {
        if (action->objectName() == QLatin1String("monitor-search-icon"))
            delete action;
    }
    QAction *icon = _search->addAction(Icons::icon(Icon::search, theme.palette().textMuted),
                                       QLineEdit::LeadingPosition);
    icon->setObjectName(QStringLiteral("monitor-search-icon"));
    update();
    refresh();
}

void MonitorFilterBar::paintEvent(QPaintEvent *)
{
    paintMonitorBand(*this);
}

void MonitorFilterBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = AppTheme::current().logical(width()) >= wideFrom;
    if (wide != _wide) {
        _wide = wide;
        refresh();
    }
}

bool MonitorFilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _search && event->type() == QEvent::FocusIn)
        runDetached(activate(_windows, _log), uncaughtErrorLogger(_log));
    return QWidget::eventFilter(watched, event);
}
