#pragma once
// The row under the Monitor's toolbar: the filter toggle with the number of
// active filters, the reset button while filters are active, the search
// field, the number of sounding notes and the Live toggle. Below 640 logical
// pixels the note count and the Live label make room.
#include "features/monitor/monitor_panel_state.h"

#include <QWidget>

class AppLog;
class IconButton;
class IconView;
class QLineEdit;
class ThemedLabel;
class WindowService;

// A row of icons and labels that acts as one flat button.
class MonitorBarToggle : public QWidget
{
    Q_OBJECT
public:
    explicit MonitorBarToggle(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class MonitorFilterBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr double wideFrom = 640;

    // `log` hears when the window could not be brought forward for typing.
    MonitorFilterBar(MonitorPanelState &state, WindowService &windows, AppLog &log, QWidget *parent = nullptr);

    QLineEdit &searchField() const { return *_search; }
    bool isWide() const { return _wide; }
    void refresh();
    void retranslate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _restyle();

    MonitorPanelState &_state;
    WindowService &_windows;
    AppLog &_log;
    MonitorBarToggle *_filterToggle;
    IconView *_filterIcon, *_arrow;
    ThemedLabel *_filterLabel, *_activeCount;
    IconButton *_reset;
    QLineEdit *_search;
    ThemedLabel *_activeNotes;
    MonitorBarToggle *_liveToggle;
    IconView *_liveIcon;
    ThemedLabel *_liveLabel;
    bool _wide = true;
};
