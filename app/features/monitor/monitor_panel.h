#pragma once
// The Monitor panel: every incoming MIDI message live in a table. From top to
// bottom: a top area (at most 60% of the panel's height) with the toolbar, the
// filter bar slot, the live section slot and the column header; the rows, or
// a hint when there are none; and the detail pane of the selected event.
//
// The panel lives as long as the shell; its state (`MonitorPanelState`) polls
// the engine also while another panel is shown. Preference changes re-render
// it and reset nothing.
#include "features/monitor/monitor_panel_state.h"
#include "features/shell/panel_context.h"

#include <QPointer>
#include <QWidget>

class MonitorDetailPane;
class MonitorEmptyHint;
class MonitorEventModel;
class MonitorFilterBar;
class MonitorFilterSection;
class MonitorHeaderRow;
class MonitorLiveSection;
class MonitorTableView;
class MonitorToolbar;
class PanelHeader;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class MonitorPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr double topAreaMaxShare = 0.6;

    // `startPolling` false leaves the timer off (tests drive `poll` themselves).
    MonitorPanel(const PanelContext &context, QWidget *parent = nullptr, bool startPolling = true);

    MonitorPanelState &state() const { return *_state; }
    MonitorTableView &table() const { return *_table; }
    MonitorEventModel &model() const { return *_model; }
    MonitorHeaderRow &headerRow() const { return *_headerRow; }
    MonitorDetailPane &detailPane() const { return *_detail; }
    MonitorFilterBar &filterBar() const { return *_filterBar; }
    MonitorFilterSection &filterSection() const { return *_filterSection; }
    MonitorToolbar &toolbar() const { return *_toolbarView; }
    MonitorLiveSection &liveSection() const { return *_liveSection; }
    QWidget &topArea() const;
    // Slots the filter and live-view controls fill: empty and hidden until then.
    QVBoxLayout &filterBarSlot() const { return *_filterBarSlot; }
    QVBoxLayout &liveSectionSlot() const { return *_liveSectionSlot; }
    // The field the "find" command focuses, once there is one.
    void setSearchField(QWidget *field) { _searchField = field; }

    // Copies every selected row's line, newest first.
    void copySelected();
    // The status line the toolbar shows.
    QString statusText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _copy(const QString &text);
    void _saveSysex(const RecordedEvent &event);
    // The row's menu at a global position: Copy, Copy hex and, for SysEx, Save SysEx….
    QMenu *_showRowMenu(const MonitorEntry &event, const QPoint &globalPos);
    void _installActions(MonitorActions &actions);
    void _relayout();
    void _restyle();
    void _retranslate();
    void _redraw();
    void _fitTopArea();

    const PanelContext _context;
    MonitorPanelState *_state;
    MonitorEventModel *_model;
    QScrollArea *_top;
    PanelHeader *_toolbar;
    MonitorToolbar *_toolbarView;
    QVBoxLayout *_filterBarSlot, *_liveSectionSlot;
    MonitorFilterBar *_filterBar;
    MonitorFilterSection *_filterSection;
    MonitorLiveSection *_liveSection;
    MonitorHeaderRow *_headerRow;
    QStackedWidget *_body;
    MonitorTableView *_table;
    MonitorEmptyHint *_emptyHint;
    QWidget *_detailDivider;
    MonitorDetailPane *_detail;
    QPointer<QWidget> _searchField;
    QString _language; // of the texts shown
};
