#include "features/monitor/monitor_header_row.h"

#include "features/monitor/monitor_column_filter.h"
#include "features/monitor/column_resize_handle.h"
#include "features/monitor/monitor_looks.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/themed_label.h"
#include "theme/theme_follower.h"

namespace {
constexpr TextLook headerLook{.size = 11.5, .weight = fontWeightSemibold, .tone = TextTone::muted};
constexpr double paddingY = 3;

// The resizable column a header cell belongs to, if any.
std::optional<ColumnKey> keyOf(int column)
{
    switch (column) {
    case MonitorEventModel::time: return ColumnKey::time;
    case MonitorEventModel::delta: return ColumnKey::delta;
    case MonitorEventModel::seq: return ColumnKey::seq;
    case MonitorEventModel::kind: return ColumnKey::kind;
    case MonitorEventModel::source: return ColumnKey::source;
    case MonitorEventModel::dest: return ColumnKey::dest;
    case MonitorEventModel::hex: return ColumnKey::hex;
    default: return std::nullopt;
    }
}
} // namespace

MonitorHeaderRow::MonitorHeaderRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monitor-header"));
    for (int column = 0; column < MonitorEventModel::columnCount_; ++column) {
        auto *label = new ThemedLabel(QString(), headerLook, this);
        label->setElided(true);
        _cells[std::size_t(column)] = label;
    }
    for (ColumnKey key : allColumnKeys) {
        auto *handle = new ColumnResizeHandle(columnKeyName(key), this);
        connect(handle, &ColumnResizeHandle::dragged, this, [this, key](double delta) { emit columnDragged(key, delta); });
        _handles[std::size_t(key)] = handle;
    }
    retranslate();
    followTheme(this, [this] {
        updateGeometry();
        _place();
    });
}

void MonitorHeaderRow::retranslate()
{
    const AppLocalizations &texts = l10n(this);
    const QString labels[] = {texts.monitorColTime(),        QStringLiteral("Δ"),       QStringLiteral("#"),
                              texts.monitorColChannel(),
                              texts.monitorColType(),        texts.routingSource(),     texts.monitorColDestination(),
                              texts.monitorColDetails(),     QStringLiteral("Hex")};
    for (int column = 0; column < MonitorEventModel::columnCount_; ++column) {
        if (auto *label = qobject_cast<ThemedLabel *>(_cells[std::size_t(column)]))
            label->setText(labels[column]);
        else if (auto *filter = qobject_cast<MonitorColumnFilter *>(_cells[std::size_t(column)]))
            filter->setLabel(labels[column]);
    }
}

void MonitorHeaderRow::setCellWidget(int column, QWidget *widget)
{
    delete _cells[std::size_t(column)];
    widget->setParent(this);
    _cells[std::size_t(column)] = widget;
    widget->show();
    _place();
}

void MonitorHeaderRow::applyLayout(const MonitorColumnLayout &layout)
{
    _layout = layout;
    _place();
}

QSize MonitorHeaderRow::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    int content = 0;
    for (QWidget *cell : _cells)
        content = std::max(content, cell->sizeHint().height());
    return QSize(0, content + 2 * theme.px(paddingY));
}

void MonitorHeaderRow::paintEvent(QPaintEvent *)
{
    paintMonitorBand(*this);
}

void MonitorHeaderRow::resizeEvent(QResizeEvent *)
{
    _place();
}

void MonitorHeaderRow::_place()
{
    const AppTheme &theme = AppTheme::current();
    const int top = theme.px(paddingY);
    const int cellHeight = std::max(0, height() - 2 * top);
    const int handleWidth = theme.px(ColumnResizeHandle::logicalWidth);
    for (ColumnResizeHandle *handle : _handles)
        handle->hide();
    for (int column = 0; column < MonitorEventModel::columnCount_; ++column) {
        const MonitorColumnLayout::Cell &cell = _layout[column];
        QWidget *widget = _cells[std::size_t(column)];
        widget->setVisible(cell.visible);
        if (!cell.visible)
            continue;
        const int left = theme.px(cell.x + cell.contentX);
        widget->setGeometry(left, top, theme.px(cell.x + cell.contentX + cell.contentWidth) - left, cellHeight);
        const std::optional<ColumnKey> key = keyOf(column);
        if (!key)
            continue;
        // Hex keeps its handle on its left edge, in the gap before it.
        const double handleX = *key == ColumnKey::hex ? cell.x : cell.x + cell.contentX + cell.contentWidth;
        ColumnResizeHandle *handle = _handles[std::size_t(*key)];
        handle->setGeometry(theme.px(handleX), 0, handleWidth, height());
        handle->show();
        handle->raise();
    }
}
