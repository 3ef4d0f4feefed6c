#pragma once
// MonitorPanelState: the Monitor panel's long-lived state. Three parts do the
// work: the feed polls the engine, the buffer holds the events and their
// modes, and the filter model picks what the table shows. This state wires
// them together and keeps what only the widgets need: the selection, the
// display options, the column widths, which sections are open and the status
// message. Widgets reach the parts through the accessors below, and hear of
// every change through this state's signals, in the order the parts make
// them, so the table updates incrementally.
//
// Threading: UI thread only.
#include "core/prefs/preferences.h"
#include "features/monitor/monitor_buffer.h"
#include "features/monitor/monitor_columns.h"
#include "features/monitor/monitor_feed.h"
#include "features/monitor/monitor_filter_model.h"
#include "features/monitor/monitor_selection.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class AppLog;
class FileDialogService;
class MIDIClient;

class MonitorPanelState : public QObject
{
    Q_OBJECT
public:
    MonitorPanelState(MIDIClient &client, FileDialogService *fileDialogs, const MonitorPrefs &prefs, AppLog &log,
                      QObject *parent);

    // Loads the port names, starts the timer and runs the first cycle at once.
    void start() { _feed.start(); }

    MonitorFeed &feed() { return _feed; }
    const MonitorFeed &feed() const { return _feed; }
    MonitorBuffer &buffer() { return _buffer; }
    const MonitorBuffer &buffer() const { return _buffer; }
    MonitorFilterModel &filterModel() { return _filterModel; }
    const MonitorFilterModel &filterModel() const { return _filterModel; }

    // Empties the buffer, the selection, the live views and the status
    // message at once, then asks the engine to forget its events too.
    void clearAll();

    // Selection; the detail pane shows its current event.
    MonitorSelection &selection() { return _selection; }
    const MonitorSelection &selection() const { return _selection; }
    const MonitorEntry *selectedEvent() const { return _selection.current(); }

    // Sections.
    bool filtersExpanded() const { return _filtersExpanded; }
    void setFiltersExpanded(bool expanded);
    bool liveViewShown() const { return _liveViewShown; }
    void setLiveViewShown(bool shown);

    // Texts of one event, with the current preferences.
    QString eventLine(const MonitorEntry &event) const;
    // The selected events' lines, or hex bytes, one a line, newest first.
    QString selectedLines() const;
    QString selectedHex() const;
    QString describe(const RecordedEvent &event) const { return describeEvent(event, _prefs); }
    // What the message meant beyond its description, in the window's language; empty when nothing.
    QString meaning(const MonitorEntry &event) const { return eventMeaning(event, this); }
    // The details column: the description and the meaning.
    QString details(const MonitorEntry &event) const { return eventDetails(event, _prefs, this); }

    const MonitorPrefs &prefs() const { return _prefs; }
    void setPrefs(const MonitorPrefs &prefs);

    const std::optional<QString> &statusMessage() const { return _statusMessage; }
    void setStatusMessage(const std::optional<QString> &message);
    // A failure's message leads the status line; `whole` is its full text for a tooltip.
    bool statusIsFailure() const { return _statusWhole.has_value(); }
    QString statusWhole() const { return _statusWhole.value_or(_statusMessage.value_or(QString())); }
    void setStatusFailure(const QString &message, const QString &whole);

    // Columns.
    const ColumnWidths &columnWidths() const { return _columnWidths; }
    // The widths the table is laid out with: the # column at least as wide as
    // `seqWidth` gives for the widest number buffered.
    ColumnWidths layoutWidths() const;
    // The most characters a buffered sequence number takes.
    int seqChars() const { return _seqChars; }
    // How wide (logical pixels) a number of `chars` characters is drawn; the panel tells its font.
    void setSeqWidth(std::function<double(int chars)> seqWidth) { _seqWidth = std::move(seqWidth); }
    // Adds `delta` to a column's width, kept within the handle's limits.
    void resizeColumn(ColumnKey key, double delta);
    const ColumnSet &visibleColumns() const { return _visibleColumns; }
    // Recomputes the optional columns that fit `width`; true when the set changed.
    bool layoutFor(double width);

signals:
    // `count` events were put at the front of the buffer.
    void eventsPrepended(int count);
    // The last `count` events are about to leave the buffer.
    void tailAboutToBeTrimmed(int count);
    // The buffer was replaced or emptied as a whole (Clear, a file).
    void bufferReset();
    void selectionChanged();
    // Anything shown may have changed: statistics, status, mode, tempo.
    void changed();
    // A polling cycle applied its answers; `received` events came from the engine.
    void cycleApplied(int received);
    void columnsChanged();
    void prefsChanged();
    // A filter changed: the shown events are recomputed as a whole.
    void filtersChanged();
    // The filter section opened or closed, or the live view was shown or hidden.
    void sectionsChanged();

private:
    // Fits the # column to the newest `count` events too, or `anew` to them alone.
    void _fitSeqColumn(std::size_t count, bool anew);

    // Declared before the parts: the filter model words its search texts with it.
    MonitorPrefs _prefs;
    MonitorFeed _feed;
    MonitorBuffer _buffer;
    MonitorFilterModel _filterModel;
    MonitorSelection _selection;
    std::optional<QString> _statusMessage;
    std::optional<QString> _statusWhole; // set for failures only
    ColumnWidths _columnWidths;
    ColumnSet _visibleColumns;
    std::function<double(int)> _seqWidth;
    int _seqChars = 1;
    bool _filtersExpanded = false;
    bool _liveViewShown = true;
};
