#pragma once
// The Monitor's toolbar: the panel header's title, its status line and its
// commands — Save (log or CSV), Open, Freeze ↔ Unfreeze or Back to live while
// a file is viewed, Panic and Clear. Below 860 logical pixels the commands
// turn into icon buttons; below 420 the status line is hidden.
//
// Threading: UI thread. The file commands run detached; the state checks it
// still exists after each dialog.
#include "core/diagnostics/detached_task.h"

#include <QObject>
#include <QString>

#include <optional>

class HeaderAction;
class IconButton;
class IconView;
class MonitorPanelState;
class PanelHeader;
class QMenu;
class ThemedLabel;

class MonitorToolbar : public QObject
{
    Q_OBJECT
public:
    static constexpr double compactWidth = 860;

    // Fills `header` (title, status line, commands) and keeps it in step with `state`.
    MonitorToolbar(PanelHeader &header, MonitorPanelState &state, UncaughtErrorHandler onError,
                   QObject *parent = nullptr);

    // The status line, decided in this order: the viewed file; the status
    // message; "waiting for engine…"; the statistics with tempo and filter count.
    QString statusText() const;

    // Re-reads the state: status line and the freeze toggle's side.
    void refresh();
    void retranslate();

    QMenu &saveMenu() const { return *_saveMenu; }
    IconButton &saveButton() const { return *_save; }
    IconButton &openButton() const { return *_open; }
    HeaderAction &freezeToggle() const { return *_freeze; }
    HeaderAction &panicButton() const { return *_panic; }
    HeaderAction &clearButton() const { return *_clear; }
    ThemedLabel &statusLabel() const { return *_statusLabel; }
    IconView &statusIcon() const { return *_statusIcon; }

private:
    // The status line with `message` as the state's message.
    QString _statusText(const std::optional<QString> &message) const;
    void _run(QCoro::Task<> task);
    void _applyFreezeSide();

    PanelHeader &_header;
    MonitorPanelState &_state;
    UncaughtErrorHandler _onError;
    IconView *_statusIcon;
    ThemedLabel *_statusLabel;
    IconButton *_save, *_open;
    QMenu *_saveMenu;
    HeaderAction *_freeze, *_panic, *_clear;
    // Which side the toggle shows: 0 Freeze, 1 Unfreeze, 2 Back to live (-1 not yet set).
    int _freezeSide = -1;
};
