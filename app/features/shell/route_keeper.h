#pragma once
// Keeps the routes the user made across runs. Each route made, switched, edited or
// removed in the Routing panel is written to the preferences here; at start, and every
// second while some saved route is not in the engine, the keeper makes the saved
// routes whose two ports are listed (by id, else by the name they last had).
// Saved routes still waiting for a port are `pending`: the Routing panel lists them.
//
// Threading: UI thread only. A pass never overlaps the next; after each awaited call
// it checks it still exists.
#include "core/diagnostics/detached_task.h"
#include "core/midi/midi_records.h"
#include "core/prefs/saved_route.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

class AppLog;
class MIDIClient;
class PreferencesController;

class RouteKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int intervalMs = 1000;

    RouteKeeper(MIDIClient &client, PreferencesController &preferences, AppLog &log, UncaughtErrorHandler onError,
                QObject *parent = nullptr);

    // Runs the first pass; later passes follow while routes are pending.
    void start();
    QCoro::Task<> runPass();

    // Saved routes that no route in `live` stands for.
    QList<SavedRoute> pending(const QList<RouteInfo> &live) const;

    void remember(SavedRoute route);
    void forget(const QString &fromId, const QString &toId);
    void setEnabled(const QString &fromId, const QString &toId, bool enabled);
    void setTransform(const QString &fromId, const QString &toId, int transpose, const RouteOptions &options);

signals:
    // The keeper made routes in the engine, or changed what it keeps.
    void changed();

private:
    QList<SavedRoute> saved() const;
    void store(QList<SavedRoute> routes);
    void changeOne(const QString &fromId, const QString &toId, const std::function<void(SavedRoute &)> &change);

    MIDIClient &_client;
    PreferencesController &_preferences;
    AppLog &_log;
    UncaughtErrorHandler _onError;
    QTimer _timer;
    bool _running = false;
    // Routes the engine refused this run (a loop, say): said once in the log, not retried.
    QSet<QString> _refused;
};
