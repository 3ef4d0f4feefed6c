#include "features/monitor/monitor_column_filter.h"

#include "l10n/app_localizations.h"
#include "theme/contrast.h"
#include "theme/app_theme.h"
#include "theme/icon_view.h"
#include "theme/style_properties.h"
#include "theme/themed_label.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

void MonitorFilterCombo::showPopup()
{
    emit aboutToShowPopup();
    QComboBox::showPopup();
    QAbstractItemView *list = view();
    QWidget *popup = list->window();
    // Measured in the list's font and in the box's, which the entries may be drawn in.
    const QFontMetrics listMetrics(list->font()), ownMetrics(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max({widest, listMetrics.horizontalAdvance(itemText(i)), ownMetrics.horizontalAdvance(itemText(i))});
    // What the rows' delegate needs for the widest entry (its check mark and
    // margins too), and the frame and any scroll bar around the rows.
    const int rows = std::max(list->sizeHintForColumn(0), widest + AppTheme::current().px(40));
    const int chrome = popup->width() - list->viewport()->width();
    const QRect area(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    const int width = std::min(std::max(popup->width(), rows + chrome), area.width());
    if (width == popup->width())
        return;
    // Kept inside the window: moved left as far as it grew past the right edge.
    const int left = std::max(area.left(), std::min(popup->x(), area.right() + 1 - width));
    popup->setGeometry(left, popup->y(), width, popup->height());
}

MonitorColumnFilter::MonitorColumnFilter(MonitorPanelState &state, FilterColumn column, QWidget *parent)
    : QWidget(parent), _state(state), _column(column),
      _label(new ThemedLabel(QString(), TextLook{.size = 11.5, .weight = 600, .tone = TextTone::muted}, this)),
      _selector(new MonitorFilterCombo(this)), _icon(new IconView(Icon::filter, 14, TextTone::muted, _selector))
{
    const QString key = column == FilterColumn::source ? QStringLiteral("source") : QStringLiteral("destination");
    setObjectName(QStringLiteral("monitor-filter-header-") + key);
    _selector->setObjectName(QStringLiteral("monitor-filter-") + key);
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _selector->installEventFilter(this);
    _selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _selector->setMinimumContentsLength(1);
    // The header draws the funnel; the box shows only the chosen name, and
    // its list is drawn like every other drop-down list.
    _selector->setProperty(StyleProperty::bareCombo, true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(_label);
    layout->addWidget(_selector, 1);

    connect(_selector, &MonitorFilterCombo::aboutToShowPopup, this, &MonitorColumnFilter::_fillEntries);
    connect(_selector, &QComboBox::activated, this,
            [this](int index) {
                _state.filterModel().setColumnFilter(_column, _selector->itemData(index).toString());
            });
    connect(&state, &MonitorPanelState::filtersChanged, this, &MonitorColumnFilter::refresh);
    connect(&state, &MonitorPanelState::bufferReset, this, &MonitorColumnFilter::refresh);
    connect(&state, &MonitorPanelState::cycleApplied, this, [this] {
        if (_state.filterModel().filters().columnFilters.contains(_column))
            refresh();
    });
    refresh();
}

void MonitorColumnFilter::setLabel(const QString &label)
{
    _label->setText(label);
    _selector->setToolTip(l10n(this).monitorFilterBy(label));
}

void MonitorColumnFilter::_fillEntries()
{
    const QSignalBlocker blocker(_selector);
    _selector->clear();
    _selector->addItem(l10n(this).monitorFilterAll(), QString());
    for (const QString &value : _state.filterModel().uniqueValues(_column))
        _selector->addItem(value, value);
    _selector->setCurrentIndex(_selector->findData(_state.filterModel().filters().columnFilters.value(_column)));
    if (!_state.filterModel().filters().columnFilters.contains(_column))
        _selector->setCurrentIndex(-1);
}

bool MonitorColumnFilter::showsIcon() const
{
    return _icon->isVisible();
}

void MonitorColumnFilter::refresh()
{
    const QMap<FilterColumn, QString> &filters = _state.filterModel().filters().columnFilters;
    const std::optional<QString> value =
        filters.contains(_column) ? std::optional<QString>(filters.value(_column)) : std::nullopt;
    const bool present = value && _state.filterModel().hasValue(_column, *value);
    {
        const QSignalBlocker blocker(_selector);
        _selector->clear();
        if (present)
            _selector->addItem(*value, *value);
        _selector->setCurrentIndex(present ? 0 : -1);
    }
    const Palette &palette = AppTheme::current().palette();
    _label->setColorOverride(value ? std::optional<QColor>(readable::accentText(palette)) : std::nullopt);
    _filtered = value.has_value();
    _icon->setIcon(value ? Icon::filterFilled : Icon::filter);
    _tintIcon();
    _placeIcon();
    _icon->setVisible(!present);
}

void MonitorColumnFilter::_tintIcon()
{
    const Palette &palette = AppTheme::current().palette();
    // Under the pointer the funnel darkens, so it reads as something to click.
    _icon->setColorOverride(_filtered  ? std::optional<QColor>(palette.accent)
                            : _hovered ? std::optional<QColor>(palette.text)
                                       : std::nullopt);
}

void MonitorColumnFilter::_placeIcon()
{
    _icon->resize(_icon->sizeHint());
    _icon->move(2, (_selector->height() - _icon->height()) / 2);
}

bool MonitorColumnFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _selector && event->type() == QEvent::Resize)
        _placeIcon();
    if (watched == _selector && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        _hovered = event->type() == QEvent::Enter;
        _tintIcon();
    }
    return QWidget::eventFilter(watched, event);
}
