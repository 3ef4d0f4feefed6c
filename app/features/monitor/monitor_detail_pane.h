#pragma once
// The pane below the table for the selected event: dot, title and meta line,
// Copy, Save SysEx… (System Exclusive only) and close, a Meaning line when the
// message meant more than its description says, and a selectable hex dump of
// every byte in an area at most 120 pixels high.
#include <QWidget>

class EventDot;
class MonitorPanelState;
struct MonitorEntry;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ThemedLabel;

class MonitorDetailPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr double maxDumpHeight = 120;

    explicit MonitorDetailPane(MonitorPanelState &state, QWidget *parent = nullptr);

    // Shows the state's selected event; hidden when there is none. The hex
    // dump, up to a megabyte of text for a large SysEx, is made only when
    // another event is shown: the panel refreshes at every polling cycle.
    void refresh();

    QString title() const;
    QString meta() const;
    QString dump() const;
    // The Meaning line's text; empty (and the line hidden) when there is none.
    QString meaning() const;
    QPushButton *saveSysexButton() const { return _saveSysex; }

signals:
    void copyRequested();
    void saveSysexRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    MonitorPanelState &_state;
    EventDot *_dot;
    ThemedLabel *_title, *_meta;
    QWidget *_meaningRow;
    ThemedLabel *_meaningLabel, *_meaning;
    QPushButton *_copy, *_saveSysex;
    QToolButton *_close;
    QPlainTextEdit *_dump;
    const MonitorEntry *_dumpOf = nullptr;
    int _dumpLines = 1;
};
