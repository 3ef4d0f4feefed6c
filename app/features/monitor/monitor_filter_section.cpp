/*
 * Draws the Monitor's filter controls and keeps them in step with the filter settings held by the
 * panel state. Each channel toggle and type chip is a checkable button that paints itself from the
 * current theme. A click calls the matching setter on the state's filter model, and the resulting
 * filtersChanged or sectionsChanged makes refresh copy the settings back onto every control and
 * show or hide the section. retranslate sets every text and then refreshes; _restyle reapplies
 * sizes and margins when the theme changes.
 */
#include "features/monitor/monitor_filter_section.h"

#include "features/monitor/monitor_looks.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/contrast.h"
#include "theme/event_colors.h"
#include "theme/themed_label.h"
#include "theme/wrap_layout.h"
#include "theme/theme_follower.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

MonitorChannelToggle::MonitorChannelToggle(int channel, QWidget *parent) : QAbstractButton(parent), _channel(channel)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("monitor-channel-%1").arg(channel));
}

QSize MonitorChannelToggle::sizeHint() const
{
    // theme.px scales the 20-unit side, so the square grows with the theme's scale.
    const int side = AppTheme::current().px(20);
    return {side, side};
}

void MonitorChannelToggle::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette &palette = theme.palette();
    const QColor color = EventColors::channel(_channel);
    const QColor fill = withOpacity(color, 0.85);
    // The half-pixel inset lets the one-pixel antialiased outline fall inside the widget instead
    // of being clipped at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Checked shows the channel's colour as the outline over an 85 % fill of the same colour;
    // unchecked shows a neutral outline over a transparent box.
    painter.setPen(isChecked() ? color : readable::controlOutline(palette));
    painter.setBrush(isChecked() ? fill : QColor(Qt::transparent));
    painter.drawRoundedRect(box, theme.px(4), theme.px(4));
    painter.setFont(theme.font(10, fontWeightSemibold));
    // The channel hues range from pastel to deep: the digit takes whichever of
    // white and near-black reads on the fill as it shows on this surface.
    painter.setPen(isChecked() ? contrast::textOn(contrast::over(fill, palette.surface)) : palette.textMuted);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(_channel));
}

MonitorTypeChip::MonitorTypeChip(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize MonitorTypeChip::sizeHint() const
{
    const AppTheme &theme = AppTheme::current();
    const QFontMetrics metrics(theme.font(11, fontWeightSemibold));
    // The text is always measured in the semibold font the checked state paints with, so the hint
    // is the same in both states and toggling never resizes the chip. The width adds 20 units of
    // padding.
    return {metrics.horizontalAdvance(text()) + theme.px(20), theme.px(22)};
}

void MonitorTypeChip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::current();
    const Palette &palette = theme.palette();
    const QColor accent = palette.accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(isChecked() ? accent : readable::controlOutline(palette));
    // A 14 % tint of the accent fills a checked chip; an unchecked one has only its outline.
    painter.setBrush(isChecked() ? withOpacity(accent, 0.14) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, theme.px(10), theme.px(10));
    painter.setFont(theme.font(11, isChecked() ? fontWeightSemibold : fontWeightRegular));
    painter.setPen(isChecked() ? readable::accentText(palette) : palette.textMuted);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

namespace {
// One group of the section: its controls side by side, 16 pixels from the next group.
QHBoxLayout *group(WrapLayout *wrap, QWidget *parent)
{
    // The box belongs to parent. Its right margin of 12 separates the group from the one after it
    // in the wrap layout.
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(4);
    wrap->addWidget(box);
    return row;
}
} // namespace

MonitorFilterSection::MonitorFilterSection(MonitorPanelState &state, QWidget *parent)
    : QWidget(parent), _state(state),
      _channelsLabel(new ThemedLabel(QString(), TextLook{.size = 11, .tone = TextTone::muted})),
      _eventsLabel(new ThemedLabel(QString(), TextLook{.size = 11, .tone = TextTone::muted})),
      _all(new QCheckBox)
{
    setObjectName(QStringLiteral("monitor-filter-section"));
    _all->setObjectName(QStringLiteral("monitor-channels-all"));
    auto *wrap = new WrapLayout(4, this);
    QHBoxLayout *channels = group(wrap, this);
    channels->addWidget(_channelsLabel);
    channels->addSpacing(4);
    channels->addWidget(_all);
    // Channels are numbered 1 to 16 to match enabledChannels, and each toggle is stored at index
    // channel − 1, where channelToggle reads it.
    for (int channel = 1; channel <= 16; ++channel) {
        auto *toggle = new MonitorChannelToggle(channel);
        channels->addWidget(toggle);
        _channels[std::size_t(channel - 1)] = toggle;
        // clicked comes only from user clicks, not from setChecked, so refresh setting the checked
        // state never loops back into the model.
        connect(toggle, &QAbstractButton::clicked, this,
                [this, channel](bool checked) { _state.filterModel().setChannelEnabled(channel, checked); });
    }
    QHBoxLayout *events = group(wrap, this);
    events->addWidget(_eventsLabel);
    events->addSpacing(4);
    for (EventType type : allEventTypes) {
        auto *chip = new MonitorTypeChip;
        chip->setObjectName(QStringLiteral("monitor-type-%1").arg(int(type)));
        events->addWidget(chip);
        _chips[std::size_t(type)] = chip;
        connect(chip, &QAbstractButton::clicked, this,
                [this, type](bool checked) { _state.filterModel().setTypeEnabled(type, checked); });
    }
    // The All box changes every channel in a single filter change, with one signal instead of
    // sixteen.
    connect(_all, &QCheckBox::clicked, this, [this](bool checked) { _state.filterModel().setAllChannels(checked); });
    // Both signals end in refresh, which covers the checked states and the section's visibility.
    connect(&_state, &MonitorPanelState::filtersChanged, this, &MonitorFilterSection::refresh);
    connect(&_state, &MonitorPanelState::sectionsChanged, this, &MonitorFilterSection::refresh);
    followTheme(this, &MonitorFilterSection::_restyle);
    // Styling comes first, then the texts. retranslate ends in refresh, so the controls start out
    // matching the current filters.
    _restyle();
    retranslate();
}

void MonitorFilterSection::refresh()
{
    const MonitorFilters &filters = _state.filterModel().filters();
    // All is checked only when all 16 channels are enabled; any partial set leaves it unchecked.
    _all->setChecked(filters.enabledChannels.size() == 16);
    for (int channel = 1; channel <= 16; ++channel)
        channelToggle(channel).setChecked(filters.enabledChannels.contains(channel));
    for (EventType type : allEventTypes)
        typeChip(type).setChecked(filters.enabledTypes.contains(type));
    setVisible(_state.filtersExpanded());
}

void MonitorFilterSection::retranslate()
{
    const AppLocalizations &texts = l10n(this);
    _channelsLabel->setText(texts.monitorChannels());
    _channelsLabel->setToolTip(texts.monitorChannelsTooltip());
    _eventsLabel->setText(texts.monitorEvents());
    _eventsLabel->setToolTip(texts.monitorEventsTooltip());
    _all->setText(texts.monitorFilterAll());
    for (int channel = 1; channel <= 16; ++channel)
        channelToggle(channel).setToolTip(texts.monitorChannelTooltip(channel));
    // The labels are indexed by the enum's value, so their order follows the EventType
    // declaration: note, cc, pc, pb, aftertouch, sysex, clock, system.
    const std::array<QString, allEventTypes.size()> labels{
        texts.monitorTypeNote(), QStringLiteral("CC"),    QStringLiteral("PC"),    texts.monitorTypePitch(),
        QStringLiteral("Aftertouch"), QStringLiteral("SysEx"), QStringLiteral("Clock"), QStringLiteral("System")};
    for (EventType type : allEventTypes) {
        typeChip(type).setText(labels[std::size_t(type)]);
        // New text changes the chip's size hint; updateGeometry makes the layout ask again and
        // reflow.
        typeChip(type).updateGeometry();
    }
    refresh();
}

void MonitorFilterSection::_restyle()
{
    const AppTheme &theme = AppTheme::current();
    layout()->setContentsMargins(theme.px(14), 0, theme.px(12), theme.px(6));
    _all->setFont(theme.font(11));
    // Fixing each toggle to its hint keeps it square at the theme's current scale.
    for (MonitorChannelToggle *toggle : _channels)
        toggle->setFixedSize(toggle->sizeHint());
    update();
}

void MonitorFilterSection::paintEvent(QPaintEvent *)
{
    paintMonitorBand(*this);
}
