#include "features/monitor/monitor_toolbar.h"

#include "core/midi/message_meaning.h"
#include "features/monitor/monitor_panel_state.h"
#include "l10n/app_localizations.h"
#include "platform/platform_info.h"
#include "theme/contrast.h"
#include "theme/app_theme.h"
#include "theme/header_action.h"
#include "theme/icon_button.h"
#include "theme/icon_view.h"
#include "theme/panel_header.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

#include <QHBoxLayout>
#include <QMenu>

namespace {
constexpr double statusSize = 12;
constexpr double statusIconSize = 14;
constexpr double statusIconGap = 4;
constexpr double saveMenuItemHeight = 48;

enum FreezeSide { freezeSide, unfreezeSide, backToLiveSide };
} // namespace

MonitorToolbar::MonitorToolbar(PanelHeader &header, MonitorPanelState &state, UncaughtErrorHandler onError,
                               QObject *parent)
    : QObject(parent), _header(header), _state(state), _onError(std::move(onError)),
      _statusIcon(new IconView(Icon::document, statusIconSize)),
      _statusLabel(new ThemedLabel(QString(), TextLook{.size = statusSize})),
      _save(new IconButton(Icon::save, QString())), _open(new IconButton(Icon::open, QString())),
      _saveMenu(new QMenu(_save)),
      _freeze(new HeaderAction(HeaderActionOptions())), _panic(new HeaderAction(HeaderActionOptions())),
      _clear(new HeaderAction(HeaderActionOptions()))
{
    auto *status = new QWidget;
    status->setObjectName(QStringLiteral("monitor-status-line"));
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(_statusIcon);
    statusLayout->addWidget(_statusLabel, 1);
    _statusIcon->setObjectName(QStringLiteral("monitor-status-icon"));
    _statusLabel->setObjectName(QStringLiteral("monitor-status"));
    _statusLabel->setElided(true);
    _header.setSummary(status);

    _save->setObjectName(QStringLiteral("monitor-save"));
    _open->setObjectName(QStringLiteral("monitor-open"));
    _saveMenu->setObjectName(QStringLiteral("monitor-save-menu"));
    _saveMenu->addAction(QString(), this, [this] { _run(_state.buffer().save(false)); })
        ->setObjectName(QStringLiteral("menu-save-log"));
    _saveMenu->addAction(QString(), this, [this] { _run(_state.buffer().save(true)); })
        ->setObjectName(QStringLiteral("menu-save-csv"));
    // A plain button that opens its menu below itself: no menu arrow beside the icon.
    connect(_save, &QToolButton::clicked, this,
            [this] { _saveMenu->popup(_save->mapToGlobal(QPoint(0, _save->height()))); });
    connect(_open, &QToolButton::clicked, this, [this] { _run(_state.buffer().open()); });
    _header.addExtra(_save);
    _header.addExtra(_open);

    _header.addAction(_freeze);
    _header.addAction(_panic);
    _header.addAction(_clear);
    _header.setCompactWidth(compactWidth);

    connect(&_state, &MonitorPanelState::changed, this, &MonitorToolbar::refresh);
    connect(&_state, &MonitorPanelState::filtersChanged, this, &MonitorToolbar::refresh);
    connect(&_state, &MonitorPanelState::bufferReset, this, &MonitorToolbar::refresh);
    followTheme(&_header, [this] { retranslate(); });
    retranslate();
}

QString MonitorToolbar::statusText() const
{
    return _statusText(_state.statusMessage());
}

QString MonitorToolbar::_statusText(const std::optional<QString> &message) const
{
    const AppLocalizations &texts = l10n(&_header);
    if (_state.buffer().viewedFileName()) {
        const QString viewing =
            texts.monitorViewingFile(*_state.buffer().viewedFileName(), qint64(_state.buffer().size()));
        // A save or a failed open while a file is viewed must still say so; a
        // failure first, so a narrow line cuts the file's figures, not the reason.
        if (message && _state.statusIsFailure())
            return *message + QStringLiteral(" \u00b7 ") + viewing;
        if (message)
            return viewing + QStringLiteral(" \u00b7 ") + *message;
        return viewing;
    }
    if (message)
        return *message;
    if (!_state.feed().statistics())
        return texts.monitorWaiting();
    const EngineStats &stats = *_state.feed().statistics();
    QString text = texts.monitorStats(stats.received, stats.dropped, stats.notes);
    if (const std::optional<ClockSteadiness> clock = _state.feed().clock())
        text += QStringLiteral(" \u00b7 \u2669 ") + QString::number(clock->bpm, 'f', 1) + QStringLiteral(" BPM \u00b1 ")
                + QString::number(clock->jitterMs, 'f', 1) + QStringLiteral(" ms");
    if (const std::optional<Timecode> timecode = _state.feed().timecode())
        text += QStringLiteral(" \u00b7 MTC ") + timecodeText(*timecode);
    if (_state.filterModel().hasActiveFilters())
        text += texts.monitorStatsFiltered(qint64(_state.filterModel().filteredEvents().size()),
                                           qint64(_state.buffer().size()));
    return text;
}

void MonitorToolbar::refresh()
{
    const bool viewing = _state.buffer().viewedFileName().has_value();
    const bool message = viewing || _state.statusMessage().has_value();
    _statusIcon->setVisible(viewing);
    _statusLabel->setText(statusText());
    // The whole text, with a failed file's whole path, where the line is cut; with a clock
    // running and no message, the clock's shortest and longest interval (the range its
    // jitter comes from).
    const std::optional<ClockSteadiness> clock = _state.feed().clock();
    if (!_state.statusMessage() && clock) {
        _statusLabel->setToolTip(QStringLiteral("\u2669 %1 \u2013 %2 ms")
                                     .arg(QString::number(clock->shortestMs, 'f', 3),
                                          QString::number(clock->longestMs, 'f', 3)));
    } else {
        _statusLabel->setToolTip(_statusText(_state.statusMessage() ? std::optional<QString>(_state.statusWhole())
                                                                   : std::nullopt));
    }
    // Messages stand out in the accent colour; the running figures stay quiet.
    _statusLabel->setLook(TextLook{.size = statusSize,
                                   .weight = message ? fontWeightSemibold : fontWeightRegular,
                                   .tone = TextTone::secondary});
    const QColor accent = AppTheme::current().palette().accent;
    _statusLabel->setColorOverride(message ? std::optional<QColor>(readable::accentText(AppTheme::current().palette())) : std::nullopt);
    _statusIcon->setColorOverride(accent);
    _applyFreezeSide();
}

void MonitorToolbar::_applyFreezeSide()
{
    const MonitorBuffer &buffer = _state.buffer();
    const int side = buffer.viewedFileName() ? backToLiveSide : buffer.frozen() ? unfreezeSide : freezeSide;
    if (side == _freezeSide)
        return;
    _freezeSide = side;
    const AppLocalizations &texts = l10n(&_header);
    HeaderActionOptions options;
    switch (side) {
    case backToLiveSide:
        options = {.icon = Icon::broadcast,
                   .label = texts.monitorCloseFile(),
                   .onPressed = [this] { _state.buffer().closeFile(); },
                   .tooltip = texts.monitorCloseFileTooltip(),
                   .key = QStringLiteral("monitor-close-file")};
        break;
    case unfreezeSide:
        options = {.icon = Icon::play,
                   .label = texts.monitorUnfreeze(),
                   .onPressed = [this] { _state.buffer().setFrozen(false); },
                   .tooltip = texts.monitorResumeTooltip(),
                   .key = QStringLiteral("monitor-freeze"),
                   .labelWeight = fontWeightSemibold,
                   .tint = [](const Palette &palette) { return readable::warningText(palette); }};
        break;
    default:
        options = {.icon = Icon::pause,
                   .label = texts.monitorFreeze(),
                   .onPressed = [this] { _state.buffer().setFrozen(true); },
                   .tooltip = texts.monitorFreezeTooltip(),
                   .key = QStringLiteral("monitor-freeze")};
        break;
    }
    _freeze->setOptions(std::move(options));
}

void MonitorToolbar::retranslate()
{
    const AppLocalizations &texts = l10n(&_header);
    const AppTheme &theme = AppTheme::current();
    _header.setTitle(texts.navMonitor());
    _header.setSubtitle(texts.monitorSubtitle());
    _save->setToolTip(withShortcut(texts.monitorSaveTooltip(), QStringLiteral("S")));
    _save->setAccessibleName(texts.monitorSaveTooltip());
    _open->setToolTip(withShortcut(texts.monitorOpenTooltip(), QStringLiteral("O")));
    _open->setAccessibleName(texts.monitorOpenTooltip());
    const QList<QAction *> entries = _saveMenu->actions();
    entries[0]->setText(texts.monitorSaveLog());
    entries[1]->setText(texts.monitorSaveCsv());
    // Tall entries, as in a touch-friendly menu: the padding fills each row to its height.
    const int padding = std::max(0, theme.px(saveMenuItemHeight) - _saveMenu->fontMetrics().height());
    _saveMenu->setStyleSheet(QStringLiteral("QMenu::item { padding-top: %1px; padding-bottom: %2px; }")
                                 .arg(padding / 2)
                                 .arg(padding - padding / 2));
    _statusLabel->parentWidget()->layout()->setSpacing(theme.px(statusIconGap));
    _panic->setOptions({.icon = Icon::panic,
                        .label = texts.monitorPanic(),
                        .onPressed = [this] { _run(_state.feed().panic()); },
                        .tooltip = texts.monitorPanicTooltip(),
                        .key = QStringLiteral("monitor-panic"),
                        .style = HeaderActionStyle::danger});
    _clear->setOptions({.icon = Icon::clear,
                        .label = texts.monitorClear(),
                        .onPressed = [this] { _state.clearAll(); },
                        .tooltip = withShortcut(texts.monitorClearTooltip(), QStringLiteral("K")),
                        .key = QStringLiteral("monitor-clear")});
    _freezeSide = -1;
    refresh();
}

void MonitorToolbar::_run(QCoro::Task<> task)
{
    runDetached(std::move(task), _onError);
}
