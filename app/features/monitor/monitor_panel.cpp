#include "features/monitor/monitor_panel.h"

#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "core/midi/midi_display.h"
#include "core/prefs/preferences_controller.h"
#include "features/monitor/monitor_column_filter.h"
#include "features/monitor/monitor_detail_pane.h"
#include "features/monitor/monitor_empty_hint.h"
#include "features/monitor/monitor_event_model.h"
#include "features/monitor/monitor_filter_bar.h"
#include "features/monitor/monitor_filter_section.h"
#include "features/monitor/monitor_header_row.h"
#include "features/monitor/monitor_live_section.h"
#include "features/monitor/monitor_row_delegate.h"
#include "features/monitor/monitor_table_view.h"
#include "features/monitor/monitor_toolbar.h"
#include "features/shell/monitor_actions.h"
#include "features/shell/port_change_notifier.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/divider.h"
#include "theme/panel_header.h"
#include "theme/theme_follower.h"
#include "theme/themed_label.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QFrame>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
QWidget *divider(QWidget *parent)
{
    return new Divider(Qt::Horizontal, parent);
}

// A column of the top area that the next controls fill; hidden while empty.
QVBoxLayout *slotIn(QVBoxLayout *column, const QString &key, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(key);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    slot->hide();
    column->addWidget(slot);
    return layout;
}
} // namespace

MonitorPanel::MonitorPanel(const PanelContext &context, QWidget *parent, bool startPolling)
    : QWidget(parent), _context(context),
      _state(new MonitorPanelState(context.client, context.fileDialogs, context.preferences.prefs().monitor,
                                   context.log, this)),
      _model(new MonitorEventModel(*_state, this)), _top(new QScrollArea(this)),
      _toolbar(new PanelHeader(QString())),
      _toolbarView(new MonitorToolbar(*_toolbar, *_state, uncaughtErrorLogger(context.log), this)),
      _headerRow(new MonitorHeaderRow), _body(new QStackedWidget(this)),
      _table(new MonitorTableView(*_state, *_model, _body)), _emptyHint(new MonitorEmptyHint(_body)),
      _detailDivider(divider(this)), _detail(new MonitorDetailPane(*_state, this))
{
    setObjectName(QStringLiteral("panel-monitor"));
    _toolbar->setObjectName(QStringLiteral("monitor-toolbar"));

    auto *topContent = new QWidget;
    auto *topColumn = new QVBoxLayout(topContent);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);
    auto *toolbarBox = new QWidget(topContent);
    auto *toolbarLayout = new QVBoxLayout(toolbarBox);
    toolbarLayout->addWidget(_toolbar);
    topColumn->addWidget(toolbarBox);
    topColumn->addWidget(divider(topContent));
    _filterBarSlot = slotIn(topColumn, QStringLiteral("monitor-filter-bar-slot"), topContent);
    _liveSectionSlot = slotIn(topColumn, QStringLiteral("monitor-live-slot"), topContent);
    _filterBar = new MonitorFilterBar(*_state, context.windows, context.log);
    _filterBarSlot->addWidget(_filterBar);
    _filterSection = new MonitorFilterSection(*_state);
    _filterBarSlot->addWidget(_filterSection);
    _filterBarSlot->parentWidget()->show();
    setSearchField(&_filterBar->searchField());
    // Made inside its slot: it sets its own visibility while it is built, and a
    // widget without a parent would show as a window of its own.
    _liveSection = new MonitorLiveSection(*_state, _liveSectionSlot->parentWidget());
    _liveSectionSlot->addWidget(_liveSection);
    _liveSectionSlot->parentWidget()->show();
    _headerRow->setCellWidget(MonitorEventModel::source, new MonitorColumnFilter(*_state, FilterColumn::source));
    _headerRow->setCellWidget(MonitorEventModel::dest, new MonitorColumnFilter(*_state, FilterColumn::destination));
    _top->setObjectName(QStringLiteral("monitor-top"));
    _top->setWidget(topContent);
    _top->setWidgetResizable(true);
    _top->setFrameShape(QFrame::NoFrame);
    _top->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    _body->addWidget(_table);
    _body->addWidget(_emptyHint);
    // The rows may shrink to nothing in a short panel, so the top area's share holds.
    _body->setMinimumHeight(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The top area's height is fitted to the panel's, never the other way round:
    // a top area fitted while the panel was taller must not hold it tall.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(_top);
    // The column header stays outside the scrolling top area: however short
    // the panel, the rows below keep their header.
    layout->addWidget(_headerRow);
    layout->addWidget(divider(this));
    layout->addWidget(_body, 1);
    layout->addWidget(_detailDivider);
    layout->addWidget(_detail);

    connect(_state, &MonitorPanelState::changed, this, &MonitorPanel::_redraw);
    connect(_state, &MonitorPanelState::selectionChanged, this, &MonitorPanel::_redraw);
    connect(_state, &MonitorPanelState::columnsChanged, this, &MonitorPanel::_relayout);
    connect(_state, &MonitorPanelState::prefsChanged, this, &MonitorPanel::_restyle);
    connect(_model, &QAbstractItemModel::modelReset, this, &MonitorPanel::_redraw);
    connect(_headerRow, &MonitorHeaderRow::columnDragged, _state, &MonitorPanelState::resizeColumn);
    connect(_table, &MonitorTableView::rowMenuRequested, this, [this](int row, const QPoint &pos) {
        if (const MonitorEntry *event = _model->eventAt(row))
            _showRowMenu(*event, pos);
    });
    connect(_detail, &MonitorDetailPane::copyRequested, this, &MonitorPanel::copySelected);
    connect(_table, &MonitorTableView::copyRequested, this, &MonitorPanel::copySelected);
    connect(_detail, &MonitorDetailPane::saveSysexRequested, this, [this] {
        if (const RecordedEvent *event = _state->selectedEvent())
            _saveSysex(*event);
    });
    // Every stored change comes here, each step of a scale drag too: the texts
    // are made anew only for a new language.
    _language = context.preferences.prefs().language;
    connect(&context.preferences, &PreferencesController::prefsChanged, this, [this](const AppPreferences &prefs) {
        if (prefs.language != _language) {
            _language = prefs.language;
            _retranslate();
        }
        _state->setPrefs(prefs.monitor);
    });
    followTheme(this, &MonitorPanel::_restyle);
    // Ports may have come or been renamed while the application was in the background.
    connect(&context.portChanges, &PortChangeNotifier::changed, this, [this] {
        runDetached(_state->feed().loadPortNames(), uncaughtErrorLogger(_context.log));
    });
    _table->viewport()->installEventFilter(this);
    _body->installEventFilter(this);
    // Controls that come and go in the top area (filters, live views) resize it.
    topContent->installEventFilter(this);

    // The # column grows with the numbers, drawn in the rows' own font.
    _state->setSeqWidth([this](int chars) {
        const QFontMetricsF metrics(_table->rowDelegate().monoFont());
        return std::ceil(metrics.horizontalAdvance(QString(chars, u'0')) / AppTheme::current().dp(1.0)) + 1;
    });
    _installActions(context.monitorActions);
    _retranslate();
    _restyle();
    if (startPolling)
        _state->start();
}

QWidget &MonitorPanel::topArea() const
{
    return *_top;
}

void MonitorPanel::_installActions(MonitorActions &actions)
{
    // The shell may run a command after this panel is gone; each checks first.
    const QPointer<MonitorPanel> panel(this);
    auto detached = [panel](auto command) {
        return [panel, command] {
            if (panel)
                runDetached(command(panel->_state->buffer()), uncaughtErrorLogger(panel->_context.log));
        };
    };
    actions.saveLog = detached([](MonitorBuffer &buffer) { return buffer.save(false); });
    actions.saveCsv = detached([](MonitorBuffer &buffer) { return buffer.save(true); });
    actions.openLog = detached([](MonitorBuffer &buffer) { return buffer.open(); });
    actions.clear = [panel] {
        if (panel)
            panel->_state->clearAll();
    };
    actions.find = [panel] {
        if (panel && panel->_searchField)
            panel->_searchField->setFocus(Qt::ShortcutFocusReason);
    };
    actions.copy = [panel] {
        if (panel)
            panel->copySelected();
    };
}

void MonitorPanel::copySelected()
{
    if (!_state->selection().isEmpty())
        _copy(_state->selectedLines());
}

void MonitorPanel::_copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    _state->setStatusMessage(l10n(this).monitorCopied());
}

void MonitorPanel::_saveSysex(const RecordedEvent &event)
{
    // Both ways here (the detail pane and a row's menu) come from a selected row, so
    // with several rows selected every selected SysEx message goes into the one
    // file, oldest first, as they arrived.
    QList<RecordedEvent> messages;
    if (_state->selection().count() > 1) {
        const QList<const MonitorEntry *> selected = _state->selection().events();
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            if ((*it)->kind == QLatin1String("sysex"))
                messages.append(**it);
    }
    if (messages.isEmpty())
        messages.append(event);
    runDetached(_state->buffer().saveSysexMessages(std::move(messages)), uncaughtErrorLogger(_context.log));
}

QMenu *MonitorPanel::_showRowMenu(const MonitorEntry &event, const QPoint &globalPos)
{
    // A row of a selection of several keeps them all, for the copy commands.
    if (!_state->selection().contains(event))
        _state->selection().select(&event);
    const AppLocalizations &texts = l10n(this);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("monitor-row-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString line = _state->selectedLines();
    const QString hex = _state->selectedHex();
    menu->addAction(texts.monitorCopy(), this, [this, line] { _copy(line); })->setObjectName("menu-copy");
    menu->addAction(texts.monitorCopyHex(), this, [this, hex] { _copy(hex); })->setObjectName("menu-copy-hex");
    if (event.kind == QLatin1String("sysex")) {
        menu->addAction(texts.monitorSaveSysex(), this, [this, event] { _saveSysex(event); })
            ->setObjectName("menu-save-sysex");
    }
    menu->popup(globalPos);
    return menu;
}

QString MonitorPanel::statusText() const
{
    return _toolbarView->statusText();
}

void MonitorPanel::_redraw()
{
    const std::size_t total = _state->buffer().size();
    const bool empty = _model->rowCount() == 0;
    if (empty) {
        const AppLocalizations &texts = l10n(this);
        _emptyHint->setText(total > 0 ? texts.monitorNoEventsFiltered(qint64(total)) : texts.monitorNoEvents());
    }
    QWidget *page = empty ? static_cast<QWidget *>(_emptyHint) : _table;
    if (_body->currentWidget() != page) {
        _body->setCurrentWidget(page);
        _relayout();
    }
    _detail->refresh();
    _detailDivider->setVisible(_detail->isVisibleTo(this));
}

void MonitorPanel::_relayout()
{
    // The stack sizes only its current page: while the empty hint shows, the
    // table's viewport keeps a stale width, so the header follows the body.
    const int pixels = _body->currentWidget() == _table ? _table->viewport()->width() : _body->contentsRect().width();
    const double width = AppTheme::current().logical(pixels);
    _state->layoutFor(width);
    const MonitorColumnLayout layout =
        MonitorColumnLayout::compute(width, _state->visibleColumns(), _state->layoutWidths(), _state->prefs().fontSize,
                                     _table->rowDelegate().typeColumnWanted());
    _headerRow->applyLayout(layout);
    _table->applyLayout(layout);
}

void MonitorPanel::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    auto *toolbarLayout = static_cast<QVBoxLayout *>(_toolbar->parentWidget()->layout());
    // The title sits as far from the top as every other panel's title.
    toolbarLayout->setContentsMargins(theme.px(16), theme.px(12), theme.px(12), theme.px(8));
    QPalette palette = _top->palette();
    palette.setColor(QPalette::Window, theme.palette().surface);
    _top->widget()->setAutoFillBackground(true);
    _top->widget()->setPalette(palette);
    _table->restyle();
    _relayout();
    _redraw();
    _fitTopArea();
}

void MonitorPanel::_retranslate()
{
    _toolbarView->retranslate();
    _headerRow->retranslate();
    _filterBar->retranslate();
    _filterSection->retranslate();
    _liveSection->retranslate();
    _redraw();
}

void MonitorPanel::_fitTopArea()
{
    // The filter section wraps when narrow, so its height depends on the width.
    // The area scrolls only when its content is taller than the share of the
    // panel it may take: a scroll bar shown otherwise narrows the content,
    // which then wraps taller and keeps the scroll bar up.
    const QWidget *widget = _top->widget();
    const auto contentHeight = [&] {
        return widget->hasHeightForWidth() ? widget->heightForWidth(_top->width()) : widget->sizeHint().height();
    };
    const int limit = int(height() * topAreaMaxShare);
    // The live views give way first: with them the rest would have to scroll.
    if (_liveSection->wanted()) {
        const int live = _liveSection->heightForWidth(_top->width());
        const int without = contentHeight() - (_liveSection->isHidden() ? 0 : live);
        _liveSection->setCollapsed(without + live > limit);
    }
    const int content = contentHeight();
    const bool fits = content <= limit;
    _top->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    _top->setFixedHeight(fits ? content : limit);
}

void MonitorPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _fitTopArea();
}

bool MonitorPanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == _table->viewport() || watched == _body) && event->type() == QEvent::Resize)
        _relayout();
    else if (watched == _top->widget() && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, &MonitorPanel::_fitTopArea);
    return QWidget::eventFilter(watched, event);
}
