#pragma once
// The Monitor's collapsible filter section: the channel toggles with their
// "All" box and the event-type chips, in two groups that wrap onto a second
// line when the panel is narrow.
#include "features/monitor/monitor_panel_state.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>

class QCheckBox;
class ThemedLabel;

// A 20 × 20 box with a channel number, filled in the channel's colour while enabled.
class MonitorChannelToggle : public QAbstractButton
{
    Q_OBJECT
public:
    MonitorChannelToggle(int channel, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _channel;
};

// A rounded chip with an event type's label, in the primary colour while enabled.
class MonitorTypeChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MonitorTypeChip(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class MonitorFilterSection : public QWidget
{
    Q_OBJECT
public:
    explicit MonitorFilterSection(MonitorPanelState &state, QWidget *parent = nullptr);

    void refresh();
    void retranslate();
    QCheckBox &allChannels() const { return *_all; }
    MonitorChannelToggle &channelToggle(int channel) const { return *_channels[std::size_t(channel - 1)]; }
    MonitorTypeChip &typeChip(EventType type) const { return *_chips[std::size_t(type)]; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _restyle();

    MonitorPanelState &_state;
    ThemedLabel *_channelsLabel, *_eventsLabel;
    QCheckBox *_all;
    std::array<MonitorChannelToggle *, 16> _channels{};
    std::array<MonitorTypeChip *, allEventTypes.size()> _chips{};
};
