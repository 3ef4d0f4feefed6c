#include "features/monitor/monitor_event_model.h"

#include "core/midi/midi_display.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <cstdlib>

MonitorEventModel::MonitorEventModel(MonitorPanelState &state, QObject *parent)
    : QAbstractTableModel(parent), _state(state)
{
    connect(&state, &MonitorPanelState::eventsPrepended, this, &MonitorEventModel::_prepend);
    connect(&state, &MonitorPanelState::tailAboutToBeTrimmed, this, &MonitorEventModel::_trimTail);
    connect(&state, &MonitorPanelState::bufferReset, this, &MonitorEventModel::reload);
    connect(&state, &MonitorPanelState::filtersChanged, this, &MonitorEventModel::reload);
    reload();
}

int MonitorEventModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

int MonitorEventModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

const MonitorEntry *MonitorEventModel::eventAt(int row) const
{
    return row >= 0 && std::size_t(row) < _rows.size() ? _rows[std::size_t(row)] : nullptr;
}

int MonitorEventModel::rowOf(const MonitorEntry *event) const
{
    const auto found = std::find(_rows.cbegin(), _rows.cend(), event);
    return found == _rows.cend() || event == nullptr ? -1 : int(found - _rows.cbegin());
}

QString MonitorEventModel::text(const MonitorEntry &event, int column) const
{
    switch (column) {
    case time: return event.clockText();
    case seq: return QString::number(event.seq);
    case channel: return event.channel ? QString::number(*event.channel + 1) : QString();
    case kind: return eventLabel(event.kind, event.raw);
    case source: return _state.feed().resolveName(event.source);
    case dest: return event.destination.isEmpty() ? missingValue.toString() : event.destination;
    case details: return _state.details(event);
    case hex: return hexCell(event, hexTextBytes);
    default: return {};
    }
}

QString MonitorEventModel::hexCell(const MonitorEntry &event, int maxBytes) const
{
    auto found = _hexCells.find(&event);
    if (found != _hexCells.end() && found->maxBytes == maxBytes)
        return found->text;
    const std::size_t shown = std::min(event.raw.size(), std::size_t(std::max(1, maxBytes)));
    QString text = hexText(std::span<const std::uint8_t>(event.raw.data(), shown));
    if (shown < event.raw.size())
        text += u'\u2026';
    _hexCells.insert(&event, HexCell{maxBytes, text});
    return text;
}

QString MonitorEventModel::deltaCell(int row) const
{
    const MonitorEntry *event = eventAt(row);
    const MonitorEntry *previous = eventAt(row + 1);
    if (event == nullptr || previous == nullptr || !event->time || !previous->time ||
        event->time->isUtc() != previous->time->isUtc())
        return {};
    return deltaText((event->time->sinceEpoch() - previous->time->sinceEpoch()).count());
}

QString MonitorEventModel::deltaText(std::int64_t micros)
{
    const bool seconds = std::abs(micros) >= 10'000'000;
    const double value = double(micros) / (seconds ? 1e6 : 1e3);
    // U+2212 for the rare negative step (joined takes), a real minus sign.
    const QString sign = micros < 0 ? QStringLiteral("\u2212") : QStringLiteral("+");
    return sign + QString::number(std::abs(value), 'f', 3) + (seconds ? QStringLiteral(" s") : QStringLiteral(" ms"));
}

QVariant MonitorEventModel::data(const QModelIndex &index, int role) const
{
    const MonitorEntry *event = eventAt(index.row());
    if (event == nullptr)
        return {};
    if (role == Qt::DisplayRole && index.column() == delta)
        return deltaCell(index.row());
    if (role == Qt::DisplayRole)
        return text(*event, index.column());
    if (role == Qt::ToolTipRole && index.column() == channel && event->channel)
        return l10n(this).monitorChannelTooltip(*event->channel + 1);
    return {};
}

void MonitorEventModel::reload()
{
    beginResetModel();
    _rows.clear();
    _hexCells.clear();
    for (const MonitorEntry *event : _state.filterModel().filteredEvents())
        _rows.push_back(event);
    endResetModel();
}

void MonitorEventModel::_prepend(int count)
{
    const MonitorBuffer &buffer = _state.buffer();
    QList<const MonitorEntry *> shown;
    for (int i = count - 1; i >= 0; --i) {
        if (_state.filterModel().passesFilters(buffer[std::size_t(i)]))
            shown.append(&buffer[std::size_t(i)]);
    }
    if (shown.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(shown.size()) - 1);
    // Oldest new event first, so the newest ends up in row 0.
    for (const MonitorEntry *event : shown)
        _rows.push_front(event);
    endInsertRows();
}

void MonitorEventModel::_trimTail(int count)
{
    // The rows are the buffer's passing events in buffer order, so the rows of
    // the trimmed events are a suffix of the rows.
    const MonitorBuffer &buffer = _state.buffer();
    std::size_t rowsLeft = _rows.size();
    for (std::size_t i = buffer.size(); i > buffer.size() - std::size_t(count) && rowsLeft > 0; --i) {
        if (_rows[rowsLeft - 1] == &buffer[i - 1])
            --rowsLeft;
    }
    if (rowsLeft == _rows.size())
        return;
    for (std::size_t row = rowsLeft; row < _rows.size(); ++row)
        _hexCells.remove(_rows[row]);
    beginRemoveRows(QModelIndex(), int(rowsLeft), int(_rows.size()) - 1);
    _rows.erase(_rows.begin() + std::ptrdiff_t(rowsLeft), _rows.end());
    endRemoveRows();
}
