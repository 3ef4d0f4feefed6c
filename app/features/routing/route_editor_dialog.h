#pragma once
// The compact editor of one route's options, opened from the route's row: the
// message types and channels it passes, the channel it sends on, the transpose and
// the velocity. Done hands the values to the panel; Cancel changes nothing.
//
// Threading: UI thread.
#include "core/midi/route_options.h"

#include <QDialog>

#include <array>

class MonitorChannelToggle;
class MonitorTypeChip;
class QComboBox;
class QPushButton;
class QSpinBox;

class RouteEditorDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr double labelWidth = 150;
    static constexpr double width = 560;

    RouteEditorDialog(const QString &routeNames, int transpose, const RouteOptions &options, QWidget *parent);

    int transpose() const;
    RouteOptions options() const;

    MonitorTypeChip *typeChip(RouteType type) const { return _types[std::size_t(type)]; }
    MonitorChannelToggle *channelToggle(int channel) const { return _channels[std::size_t(channel - 1)]; }
    QComboBox *toChannel() const { return _toChannel; }
    QSpinBox *transposeBox() const { return _transpose; }
    QComboBox *velocityMode() const { return _velocityMode; }
    QSpinBox *velocityBox() const { return _velocity; }
    QPushButton *doneButton() const { return _done; }

private:
    void _followVelocityMode();
    void _restyle();

    std::array<MonitorTypeChip *, 8> _types{};
    std::array<MonitorChannelToggle *, 16> _channels{};
    QComboBox *_toChannel;
    QSpinBox *_transpose;
    QComboBox *_velocityMode;
    QSpinBox *_velocity;
    QPushButton *_cancel;
    QPushButton *_done;
    QWidget *_footer;
    int _fixedVelocity = 100;
    int _percentVelocity = 100;
};
