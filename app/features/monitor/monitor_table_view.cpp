#include "features/monitor/monitor_table_view.h"

#include "features/monitor/monitor_event_model.h"
#include "features/monitor/monitor_row_delegate.h"
#include "theme/app_theme.h"

#include <QHeaderView>
#include <QMouseEvent>

MonitorTableView::MonitorTableView(MonitorPanelState &state, MonitorEventModel &model, QWidget *parent)
    : QTableView(parent), _state(state), _model(model), _delegate(new MonitorRowDelegate(state, this))
{
    setObjectName(QStringLiteral("monitor-table"));
    setModel(&model);
    setItemDelegate(_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    connect(&state, &MonitorPanelState::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&state, &MonitorPanelState::changed, viewport(), qOverload<>(&QWidget::update));
    restyle();
}

void MonitorTableView::restyle()
{
    _delegate->restyle();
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
    const int row = indexAt(event->position().toPoint()).row();
    const RecordedEvent *clicked = _model.eventAt(row);
    if (clicked == nullptr)
        return;
    if (event->button() == Qt::LeftButton) {
        _state.setSelectedSeq(_state.selectedSeq() == clicked->seq ? std::nullopt
                                                                    : std::optional<std::int64_t>(clicked->seq));
    } else if (event->button() == Qt::RightButton) {
        _state.setSelectedSeq(clicked->seq);
        emit rowMenuRequested(row, event->globalPosition().toPoint());
    }
}

// A double click is two clicks on the same row; the table has no edit or drag.
void MonitorTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void MonitorTableView::mouseMoveEvent(QMouseEvent *) {}

void MonitorTableView::mouseReleaseEvent(QMouseEvent *) {}
