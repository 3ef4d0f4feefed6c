#pragma once
// The Routing panel: the engine's routes (what arrives at one input is forwarded
// to one output, shaped by the route's options), a form to add one, and per route
// an options editor, a switch and a delete button. The engine blocks loops and says
// why it refuses a route; the panel shows that text where its help text stands.
// With a route keeper, every change is kept for the next start, and saved routes
// still waiting for a port are listed too, by the names their ports last had.
//
// Threading: UI thread. Operations are not serialised; each ends with a fresh
// load, so the list converges on the engine's state. After every awaited call
// the state checks that it still exists.
#include "core/diagnostics/detached_task.h"
#include "core/midi/midi_records.h"
#include "core/prefs/saved_route.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppLog;
class FormGroup;
class MIDIClient;
class PanelBody;
class PanelHeader;
class PortChangeNotifier;
class PreferencesController;
class QComboBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class RouteKeeper;
class RouteTile;
class RoutingPanelState;
class ThemedLabel;

struct RoutingPanelServices {
    MIDIClient &client;
    PortChangeNotifier &portChanges;
    UncaughtErrorHandler onUncaught;
    // Followed for language changes; none keeps the texts of the first build.
    PreferencesController *preferences = nullptr;
    // Keeps routes across runs; none keeps nothing.
    RouteKeeper *keeper = nullptr;
    // Where refusals leave the engine's own words; none in tests that read no log.
    AppLog *log = nullptr;
};

class RoutingPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RoutingPanel(RoutingPanelServices services, QWidget *parent = nullptr);
    RoutingPanelState &state() const { return *_state; }

private:
    RoutingPanelState *_state;
};

// _RoutingPanelState: the panel's bookkeeping and its screen, behind the
// plain widget the shell holds.
class RoutingPanelState : public QWidget
{
    Q_OBJECT
public:
    static constexpr double compactHeaderWidth = 640;
    static constexpr double labelWidth = 150;
    static inline const QString arrow = QStringLiteral(" → ");

    explicit RoutingPanelState(RoutingPanelServices services, QWidget *parent = nullptr);

    const QList<PortInfo> &inputs() const { return _inputs; }
    const QList<PortInfo> &outputs() const { return _outputs; }
    const QList<RouteInfo> &routes() const { return _routes; }
    // Saved routes whose ports are not both listed yet.
    const QList<SavedRoute> &pending() const { return _pending; }
    std::optional<PortInfo> source() const { return _source; }
    std::optional<PortInfo> target() const { return _target; }
    bool loading() const { return _loading; }
    // The engine's text of the last refusal; the screen shows it in the user's language.
    std::optional<QString> errorText() const { return _errorText; }
    QString shownErrorText() const;

    PanelHeader *header() const { return _header; }
    QComboBox *sourceDropdown() const { return _sourceDropdown; }
    QComboBox *targetDropdown() const { return _targetDropdown; }
    ThemedLabel *sourceHint() const { return _sourceHint; }
    ThemedLabel *targetHint() const { return _targetHint; }
    ThemedLabel *messageLabel() const { return _message; }
    QPushButton *addButton() const { return _add; }
    FormGroup *routesGroup() const { return _routesGroup; }
    QList<RouteTile *> routeTiles() const;
    // "source → target", each port by its label when listed, else by its raw id.
    QString routeNames(const RouteInfo &route) const;

    QCoro::Task<> load();
    QCoro::Task<> addRoute();
    // Opens the options editor for the route; Done applies what it holds.
    void editRoute(const RouteInfo &route);
    QCoro::Task<> applyTransform(RouteInfo route, int transpose, RouteOptions options);

private:
    QCoro::Task<> _toggleRoute(RouteInfo route, bool on);
    QCoro::Task<> _removeRoute(RouteInfo route);

    // routing_panel_view.cpp
    void _build();
    // Forgets the parts of the screen just dropped and makes it anew.
    void _retranslate();
    void _restyle();
    void _rebuild();
    void _rebuildForm();
    void _rebuildRoutes();
    QWidget *_portDropdown(bool sources, QComboBox **dropdown, ThemedLabel **hint);
    void _detach(QCoro::Task<> task);
    void _refused(const QString &action);

    RoutingPanelServices _services;

    QList<PortInfo> _inputs;
    QList<PortInfo> _outputs;
    QList<RouteInfo> _routes;
    QList<SavedRoute> _pending;
    std::optional<PortInfo> _source;
    std::optional<PortInfo> _target;
    bool _loading = true;
    std::optional<QString> _errorText;

    QStackedWidget *_pages = nullptr; // the progress indicator, then the screen
    QProgressBar *_progress = nullptr;
    QWidget *_screen = nullptr;
    PanelHeader *_header = nullptr;
    ThemedLabel *_summary = nullptr;
    PanelBody *_body = nullptr;
    FormGroup *_newGroup = nullptr;
    QWidget *_sourceSlot = nullptr;
    QWidget *_targetSlot = nullptr;
    QComboBox *_sourceDropdown = nullptr;
    QComboBox *_targetDropdown = nullptr;
    ThemedLabel *_sourceHint = nullptr;
    ThemedLabel *_targetHint = nullptr;
    ThemedLabel *_message = nullptr;
    QPushButton *_add = nullptr;
    QWidget *_routesSlot = nullptr;
    FormGroup *_routesGroup = nullptr;
    QList<PortInfo> _inputsShown;
    QList<PortInfo> _outputsShown;
    QList<QString> _routesShown; // what each shown row says, to make rows anew only on a change
};
