/*
 * Shows the event model through a row delegate, with Qt's own selection, editing, headers and
 * horizontal scrollbar turned off, so every selection goes through the panel state's
 * MonitorSelection. Mouse presses and keys become select, toggle or range calls; a range is built
 * from the model rows between the anchor's row and the target. The view repaints when the state
 * reports a selection change or any change. applyLayout hands one column layout to both the
 * delegate and the header sections, so painting and section widths agree.
 */
#include "features/monitor/monitor_table_view.h"

#include "features/monitor/monitor_event_model.h"
#include "features/monitor/monitor_row_delegate.h"
#include "theme/app_theme.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

MonitorTableView::MonitorTableView(MonitorPanelState &state, MonitorEventModel &model, QWidget *parent)
    : QTableView(parent), _state(state), _model(model), _delegate(new MonitorRowDelegate(state, this))
{
    setObjectName(QStringLiteral("monitor-table"));
    setModel(&model);
    setItemDelegate(_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Section sizes are fixed: widths come only from applyLayout, heights from the delegate's row
    // height.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setWordWrap(false);
    // Qt's selection is off; rows are highlighted only by the delegate checking the panel
    // selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicked rows take the focus from the search field or the hex dump, or
    // those would swallow the copy key.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    // The selection lives outside Qt's model, so the view repaints on the state's signals instead
    // of on model changes.
    connect(&state, &MonitorPanelState::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&state, &MonitorPanelState::changed, viewport(), qOverload<>(&QWidget::update));
    restyle();
}

void MonitorTableView::restyle()
{
    _delegate->restyle();
    // Every row takes the delegate's height, so the delegate is restyled first.
    verticalHeader()->setDefaultSectionSize(_delegate->rowHeight());
    viewport()->update();
}

void MonitorTableView::applyLayout(const MonitorColumnLayout &layout)
{
    const AppTheme &theme = AppTheme::current();
    _delegate->setLayout(layout);
    // Sections are placed from rounded edges so their pixel widths add up exactly.
    for (int column = 0; column < MonitorEventModel::columnCount_; ++column) {
        const MonitorColumnLayout::Cell &cell = layout[column];
        setColumnHidden(column, !cell.visible);
        if (cell.visible)
            setColumnWidth(column, theme.px(cell.x + cell.sectionWidth) - theme.px(cell.x));
    }
    viewport()->update();
}

void MonitorTableView::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken even when the click lands below the last row.
    setFocus(Qt::MouseFocusReason);
    const int row = indexAt(event->position().toPoint()).row();
    const MonitorEntry *clicked = _model.eventAt(row);
    // A click on empty space leaves the selection unchanged.
    if (clicked == nullptr)
        return;
    MonitorSelection &selection = _state.selection();
    if (event->button() == Qt::LeftButton) {
        // Shift wins over Ctrl when both are held.
        if (event->modifiers() & Qt::ShiftModifier)
            _moveTo(row, true);
        else if (event->modifiers() & Qt::ControlModifier)
            selection.toggle(clicked);
        else if (selection.count() == 1 && selection.contains(*clicked))
            selection.clear();
        else
            selection.select(clicked);
    } else if (event->button() == Qt::RightButton) {
        // A right click asks for the menu without changing the selection.
        emit rowMenuRequested(row, event->globalPosition().toPoint());
    }
}

// The second click of a double click opens the row's details, whatever the
// first one did.
void MonitorTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Any other double click is handled as a press, so Shift or Ctrl still extend or toggle.
    if (event->button() != Qt::LeftButton || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A plain double click always selects: the first click may have cleared this same row, and
    // this selects it again.
    if (const MonitorEntry *clicked = _model.eventAt(indexAt(event->position().toPoint()).row()))
        _state.selection().select(clicked);
}

void MonitorTableView::keyPressEvent(QKeyEvent *event)
{
    // Copy is checked before navigation, so it works whatever the selection.
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested();
        return;
    }
    const int rows = _model.rowCount();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // When the current event has no row (below zero), every relative move key goes to the first
    // row.
    const int current = _model.rowOf(_state.selectedEvent());
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: target = current < 0 ? 0 : current + 1; break;
    case Qt::Key_PageUp: target = current < 0 ? 0 : current - _rowsPerPage(); break;
    case Qt::Key_PageDown: target = current < 0 ? 0 : current + _rowsPerPage(); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = rows - 1; break;
    default: QTableView::keyPressEvent(event); return;
    }
    // Targets are clamped, e.g. Page Down from row 95 of 100 with 20 rows a page lands on 99; an
    // empty table moves nothing but still accepts the key.
    if (rows > 0)
        _moveTo(std::clamp(target, 0, rows - 1), extend);
    event->accept();
}

void MonitorTableView::_moveTo(int row, bool extend)
{
    const MonitorEntry *target = _model.eventAt(row);
    if (target == nullptr)
        return;
    MonitorSelection &selection = _state.selection();
    // Without an anchor row, extending falls back to a single selection.
    const int anchor = extend ? _model.rowOf(selection.anchor()) : -1;
    if (anchor < 0) {
        selection.select(target);
    } else {
        QList<const MonitorEntry *> range;
        // The range is inclusive and in model order, whichever way the move went.
        for (int i = std::min(anchor, row); i <= std::max(anchor, row); ++i)
            range.append(_model.eventAt(i));
        selection.selectRange(range, target);
    }
    // Scrolling follows the moved end, not the anchor.
    scrollTo(_model.index(row, 0));
}

int MonitorTableView::_rowsPerPage() const
{
    // A page is one row fewer than fit, never under one: a 400-pixel viewport with 20-pixel rows
    // pages 19 rows.
    return std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
}

// Empty handlers keep the base view from acting on drags and releases.
void MonitorTableView::mouseMoveEvent(QMouseEvent *) {}

void MonitorTableView::mouseReleaseEvent(QMouseEvent *) {}

QVariantList MonitorTableView::screenshotParts() const
{
    QVariantList parts;
    const QRect shown = viewport()->rect();
    // Rows are walked from the first visible one until a row falls out of view.
    for (int row = rowAt(0); row >= 0 && row < _model.rowCount(); ++row) {
        const QRect cell = visualRect(_model.index(row, MonitorEventModel::kind));
        if (!cell.intersects(shown))
            break;
        // A row cut at the foot may show only the room above its text.
        if (cell.top() < shown.top() || cell.bottom() > shown.bottom())
            continue;
        const MonitorEntry *event = _model.eventAt(row);
        // A hidden type column gives no parts; rows without an event are skipped.
        if (event == nullptr || isColumnHidden(MonitorEventModel::kind))
            continue;
        // The label rect is clipped to the viewport, then moved by the viewport's position into
        // this widget's coordinates.
        const QRect text = _delegate->typeTextRect(cell).intersected(shown);
        parts.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("monitor-type-text")},
                                 {QStringLiteral("kind"), event->kind},
                                 {QStringLiteral("rect"), text.translated(viewport()->pos())}});
    }
    return parts;
}
