/*
 * Lays out the main window content as a navigation rail, a divider and a stack of panels, and owns
 * the helpers that panels receive through PanelContext. Preference changes rebuild the rail and
 * add or drop the Sender and Routing panels with the UI mode. The rail, Ctrl+digit keys and native
 * calls select a panel, and the choice is stored in preferences. An application-wide event filter
 * turns Ctrl shortcuts into panel selection and Monitor actions. Native method calls arriving on
 * the channel are answered by handleNativeCall.
 */
#include "shell.h"

#include "core/channel/method_channel.h"
#include "core/channel/window_service.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "core/prefs/preferences_controller.h"
#include "features/preferences/preferences_dialog.h"
#include "features/promo/chordnest_rail_button.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/panel_factories.h"
#include "features/shell/panel_placeholder.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/route_keeper.h"
#include "features/shell/port_watcher.h"
#include "features/shell/virtual_source_controller.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/divider.h"
#include "theme/snack_bar.h"
#include "theme/theme_follower.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>

namespace {
const QString shellTag = QStringLiteral("shell");

// Widgets that handle Ctrl+C themselves, so the shell leaves that key to them.
bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}
} // namespace

Shell::Shell(Services services, QWidget *parent)
    : QWidget(parent), _services(services), _portChanges(new PortChangeNotifier(this)),
      _virtualSource(new VirtualSourceController(services.client, services.preferences, services.log, this)),
      _autoConnector(new InputAutoConnector(
          services.client, [this](const QString &error) { _reportUncaught(error); }, this)),
      _routeKeeper(new RouteKeeper(
          services.client, services.preferences, services.log,
          [this](const QString &error) { _reportUncaught(error); }, this)),
      _portWatcher(new PortWatcher(services.client, *_portChanges, services.log, this)),
      _rail(new NavigationRail(this)), _stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("shell"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *divider = new Divider(Qt::Vertical, this);
    divider->setObjectName(QStringLiteral("rail-divider"));
    layout->addWidget(_rail);
    layout->addWidget(divider);
    layout->addWidget(_stack, 1);

    // Collects the four panel labels in every supported language and passes them all to the rail
    // as samples, not just the active language's.
    QStringList everyLabel;
    for (const QString &code : supportedLanguageCodes()) {
        const AppLocalizations &texts = AppLocalizations::forLanguage(code);
        everyLabel << texts.navDevices() << texts.navMonitor() << texts.navSender() << texts.navRouting();
    }
    _rail->setLabelSamples(everyLabel);

    // Read before _build, which shows the panel it names through shownIndex.
    _selectedPanel = services.preferences.prefs().selectedPanel;
    connect(_rail, &NavigationRail::destinationChosen, this, &Shell::_select);
    connect(&services.preferences, &PreferencesController::prefsChanged, this, &Shell::_build);
    _build(services.preferences.prefs());

    // The handler holds only a weak pointer: a call arriving after the shell is gone is answered
    // with success and does nothing.
    _services.channel.setMethodCallHandler([alive = QPointer<Shell>(this)](MethodCall call) -> QCoro::Task<MethodReply> {
        if (!alive)
            co_return MethodReply::success();
        co_return co_await alive->handleNativeCall(std::move(call));
    });
    // Installed on the whole application so shortcuts reach the shell whatever widget has focus;
    // eventFilter narrows it to key presses in this window.
    qApp->installEventFilter(this);
    connect(&_services.preferences, &PreferencesController::saveFailed, this, &Shell::_showSaveFailure);
    runDetached(_applyInitialTopmost(), [this](const QString &error) { _reportUncaught(error); });
    // Deferred to the event loop, so the dialog opens after the constructor has returned.
    if (_services.openSettingsAtStart)
        QTimer::singleShot(0, this, &Shell::_openPreferences);
    _autoConnector->start();
    followTheme(this, &Shell::_applyMinimumSize);
    _applyMinimumSize();
    _routeKeeper->start();
    _portWatcher->start();
    runDetached(_virtualSource->restore(), [this](const QString &error) { _reportUncaught(error); });
}

Shell::~Shell()
{
    // Clears the handler so the channel keeps no callback into a destroyed shell.
    _services.channel.setMethodCallHandler({});
}

int Shell::destinationCount() const
{
    // Basic mode shows Devices and Monitor; advanced mode adds Sender and Routing.
    return _advanced ? 4 : 2;
}

int Shell::shownIndex() const
{
    // For example, a stored 3 (Routing) after switching to basic mode, where the count is 2, shows
    // panel 0 while _selectedPanel keeps 3.
    return _selectedPanel >= 0 && _selectedPanel < destinationCount() ? _selectedPanel : 0;
}

QWidget *Shell::panelAt(int index) const
{
    return _stack->widget(index);
}

PanelContext Shell::panelContext()
{
    return PanelContext{_services.client,  _services.preferences, _services.windows,   _services.fileDialogs,
                        _services.urlLauncher, _services.log,     _monitorActions,     *_portChanges,
                        *_virtualSource,   *_autoConnector,       _routeKeeper};
}

void Shell::_build(const AppPreferences &prefs)
{
    const bool advanced = prefs.uiMode == UiMode::advanced;
    const AppLocalizations &texts = l10n(this);
    QList<NavigationRail::Destination> destinations{
        {Icon::devices, texts.navDevices(), QStringLiteral("nav-devices")},
        {Icon::monitor, texts.navMonitor(), QStringLiteral("nav-monitor")},
    };
    if (advanced) {
        destinations.append({Icon::send, texts.navSender(), QStringLiteral("nav-sender")});
        destinations.append({Icon::routing, texts.navRouting(), QStringLiteral("nav-routing")});
    }
    // Every stored change (a panel choice too) reaches here; the buttons are made
    // anew only when the mode or the language changes their set.
    if (destinations != _destinations) {
        _destinations = destinations;
        _rail->setDestinations(destinations);
        // Made anew with the destinations, so its texts follow the language.
        if (_services.urlLauncher)
            _rail->setFooter(new ChordnestRailButton(*_services.urlLauncher, _rail->isCompact(), _rail));
    }

    // Devices and Monitor live as long as the shell; Sender and Routing come
    // and go with the advanced mode.
    if (_stack->count() == 0) {
        _stack->addWidget(createDevicesPanel(panelContext(), _stack));
        _stack->addWidget(createMonitorPanel(panelContext(), _stack));
    }
    // A count of 2 means Sender and Routing are absent; returning to advanced mode after leaving
    // it makes them anew.
    if (advanced && _stack->count() == 2) {
        _stack->addWidget(createSenderPanel(panelContext(), _stack));
        _stack->addWidget(createRoutingPanel(panelContext(), _stack));
    } else if (!advanced) {
        // Removing from the end keeps indexes 0 and 1 as Devices and Monitor; removeWidget does
        // not delete the widget, hence the delete.
        while (_stack->count() > 2) {
            QWidget *panel = _stack->widget(_stack->count() - 1);
            _stack->removeWidget(panel);
            delete panel;
        }
    }
    // Placeholder panels take the rail label at the same index, so their titles follow the
    // language.
    for (int i = 0; i < _stack->count(); ++i) {
        if (auto *placeholder = qobject_cast<PanelPlaceholder *>(_stack->widget(i)))
            placeholder->setTitle(destinations[i].label);
    }
    // Set before shownIndex, which bounds the index by the new destination count.
    _advanced = advanced;
    _stack->setCurrentIndex(shownIndex());
    _rail->setCurrentIndex(shownIndex());
    // The rail turns compact when the logical height is below compactRailBelowHeight; resizeEvent
    // repeats this check.
    _rail->setCompact(AppTheme::current().logical(height()) < compactRailBelowHeight);
}

void Shell::_select(int index)
{
    // Stored as given; shownIndex bounds it for display, and the preference is written in the
    // background.
    _selectedPanel = index;
    _stack->setCurrentIndex(shownIndex());
    _rail->setCurrentIndex(shownIndex());
    runDetached(_services.preferences.setSelectedPanel(index), [this](const QString &e) { _reportUncaught(e); });
}

bool Shell::_onKey(QKeyEvent *event, int count)
{
    // Auto-repeat is ignored, so holding Ctrl+K clears once.
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Only Ctrl combinations without Alt are taken; Shift is allowed and turns Ctrl+S into
    // saveCsv.
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4: {
        // Key_1 to Key_4 are consecutive, so Ctrl+3 gives index 2; in basic mode the count is 2
        // and that key is passed on.
        const int index = event->key() - Qt::Key_1;
        if (index >= count)
            return false;
        _select(index);
        return true;
    }
    case Qt::Key_S:
        _runMonitorAction((modifiers & Qt::ShiftModifier) ? QStringLiteral("saveCsv") : QStringLiteral("saveLog"));
        return true;
    case Qt::Key_O:
        _runMonitorAction(QStringLiteral("openLog"));
        return true;
    case Qt::Key_K:
        _runMonitorAction(QStringLiteral("clear"));
        return true;
    case Qt::Key_F:
        _runMonitorAction(QStringLiteral("find"));
        return true;
    case Qt::Key_C:
        // Ctrl+C is taken only on the Monitor panel and outside text fields, which keep their own
        // copy.
        if (isTextField(QApplication::focusWidget()) || _selectedPanel != 1)
            return false;
        _runMonitorAction(QStringLiteral("copy"));
        return true;
    default:
        return false;
    }
}

void Shell::_runMonitorAction(const QString &name)
{
    // Switches to Monitor (index 1) first, storing that choice, then has _monitorActions run the
    // named action.
    if (_selectedPanel != 1)
        _select(1);
    _monitorActions.run(name);
}

QCoro::Task<MethodReply> Shell::handleNativeCall(MethodCall call)
{
    const QString &method = call.method;
    if (method == QLatin1String("openPreferences")) {
        _openPreferences();
    } else if (method == QLatin1String("toggleAlwaysOnTop")) {
        const bool on = boolArgument(call.arguments, QStringLiteral("on"));
        _services.log.add(shellTag, QStringLiteral("always-on-top(main) via titlebar = ") +
                                        (on ? QStringLiteral("true") : QStringLiteral("false")));
        runDetached(_services.preferences.setMainOnTop(on), [this](const QString &e) { _reportUncaught(e); });
    } else if (method == QLatin1String("keyboardVisibility")) {
        const bool visible = boolArgument(call.arguments, QStringLiteral("visible"));
        runDetached(_services.preferences.setKeyboardOpen(visible), [this](const QString &e) { _reportUncaught(e); });
    } else if (method == QLatin1String("menuAction")) {
        // The arguments must be a map with a string "name"; anything else is ignored and still
        // answered with success.
        const QVariant name = call.arguments.typeId() == QMetaType::QVariantMap
                                  ? call.arguments.toMap().value(QStringLiteral("name"))
                                  : QVariant();
        if (name.typeId() == QMetaType::QString)
            _runMonitorAction(name.toString());
    } else if (method == QLatin1String("appBecameActive")) {
        _services.log.add(shellTag, QStringLiteral("app became active → refresh MIDI ports"));
        // Raising the counter makes panels reload their port lists, as PortWatcher does on a
        // change.
        _portChanges->increment();
    }
    co_return MethodReply::success();
}

void Shell::_openPreferences()
{
    _services.log.add(shellTag, QStringLiteral("open preferences"));
    emit preferencesRequested();
    if (_services.urlLauncher) {
        // Without a URL launcher no dialog opens, though the request is still logged and
        // signalled.
        showPreferencesDialog(this, _services.preferences, *_services.urlLauncher, _services.log,
                              [this](const QString &error) { _reportUncaught(error); });
    }
}

QCoro::Task<> Shell::_applyInitialTopmost()
{
    // Only a stored on needs applying at start; off leaves the window as it is.
    if (!_services.preferences.prefs().mainOnTop)
        co_return;
    const QPointer<Shell> alive(this);
    try {
        co_await _services.windows.setAlwaysOnTop(true);
        // Logs only while the shell exists, since the await may outlast it.
        if (alive)
            _services.log.add(shellTag, QStringLiteral("always-on-top(main) restored = true"));
    } catch (const std::exception &error) {
        if (alive)
            _services.log.add(shellTag, QStringLiteral("always-on-top(main) restore FAILED: ") +
                                            QString::fromUtf8(error.what()));
    }
}

void Shell::_showSaveFailure(const QString &error)
{
    // Over the settings dialog while it is open: that is where the change was made.
    QWidget *host = findChild<PreferencesDialog *>(QString(), Qt::FindDirectChildrenOnly);
    // A dialog that exists but is hidden falls back to the shell.
    if (!host || !host->isVisible())
        host = this;
    SnackBar::showMessage(host, l10n(this).prefsSaveFailed(error));
}

void Shell::_reportUncaught(const QString &error)
{
    logUncaughtError(_services.log, error);
}

bool Shell::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses aimed at widgets in this shell's window, while the shell is visible; a
    // separate top-level window such as a dialog has its own window() and is left alone.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == window() && isVisible()) {
        // Returning true consumes the key, so the focused widget never receives it.
        return _onKey(static_cast<QKeyEvent *>(event), destinationCount());
    }
    return QWidget::eventFilter(watched, event);
}

void Shell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _rail->setCompact(AppTheme::current().logical(height()) < compactRailBelowHeight);
}

void Shell::_applyMinimumSize()
{
    const AppTheme &theme = AppTheme::current();
    QSize minimum(theme.px(minimumContentWidth), theme.px(minimumContentHeight));
    // Falls back to the primary screen while the widget is not yet on a screen.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // A frame and a menu bar sit around the content: leave them room on screen.
    if (screen)
        minimum = minimum.boundedTo(screen->availableGeometry().size() * 0.9);
    setMinimumSize(minimum);
}

void Shell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes focus when shown, so no child field holds it at first.
    setFocus(Qt::OtherFocusReason);
}
