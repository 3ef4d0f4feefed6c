/*
 * Connects each host window to its UI engine over a method channel and manages the keyboard
 * window's life. registerWindow links a messenger and builds the pin, plus the strip or the corner
 * buttons. For the main window it also builds the menus and the app-activation notice. Calls from
 * the UI arrive in _handle. The keyboard window is created on first use with its own engine,
 * toggled by the main window's button, and destroyed on close, its engine first. Notifications to
 * the UI go through the main window's channel.
 */
#include "windows_bridge.h"

#include "frame_autosave.h"
#include "host_texts.h"
#include "keyboard_window.h"
#include "main.h"
#include "titlebar_controls.h"
#include "window_content.h"
#include "window_stacking.h"

#include "core/channel/window_service.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QUrl>

namespace {
const QString keyboardAutosaveName = QStringLiteral("TonoscopeKeyboardWindow");
// The keyboard window's default content size and minimum. Both exclude the pin strip, whose height
// resizeToContent adds.
const QSize keyboardContentSize(800, 320);
const QSize keyboardContentMinimum(400, 160);
} // namespace

WindowsBridge &WindowsBridge::shared()
{
    // Allocated once and never deleted, so the bridge stays alive for the rest of the process.
    static WindowsBridge *bridge = new WindowsBridge(); // lives until the process ends
    return *bridge;
}

void WindowsBridge::registerWindow(UiEngine &engine, QMainWindow &window, bool isKeyboard)
{
    // Each registration owns its own messenger and channel. The handler captures the raw pointer,
    // which stays valid only while the registration remains in _registrations.
    auto registration = std::make_unique<Registration>();
    registration->window = &window;
    registration->engine = &engine;
    registration->isKeyboard = isKeyboard;
    registration->messenger = std::make_unique<BinaryMessenger>();
    BinaryMessenger::link(*registration->messenger, engine.messenger());
    registration->channel = std::make_unique<MethodChannel>(windowChannelName, *registration->messenger);
    Registration *raw = registration.get();
    registration->channel->setMethodCallHandler(
        [this, raw](MethodCall call) -> QCoro::Task<MethodReply> { co_return co_await _handle(raw, std::move(call)); });

    // The pin starts as a child of the window and is moved into the strip or the corner below.
    auto *pin = new PinButton(*registration->channel, engine, &window);
    registration->pin = pin;
    // The host's texts follow the language of the window's UI, from its first
    // frame on and on every change.
    connect(&engine, &UiEngine::languageChanged, this, [this, source = &engine] { _retranslate(source); });
    if (isKeyboard) {
        // A plain strip in the window's background colour, the pin on its right.
        auto *strip = new QWidget(&window);
        strip->setObjectName(QStringLiteral("titlebar-strip"));
        auto *layout = new QHBoxLayout(strip);
        layout->setContentsMargins(0, 0, 4, 0);
        layout->addStretch(1);
        pin->setParent(strip);
        layout->addWidget(pin);
        window.setMenuWidget(strip);
    } else {
        _installMainButtons(window, engine, pin);
        // The channel of the main window registered last becomes the target of every _notifyMain.
        _mainChannel = registration->channel.get();
        // The application-state connection is made only once, however many main windows register.
        if (!_activationObserved) {
            _activationObserved = true;
            connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    _notifyMain(QStringLiteral("appBecameActive"));
            });
        }
        _installMenus(window, engine);
    }
    _registrations.push_back(std::move(registration));
}

QCoro::Task<MethodReply> WindowsBridge::_handle(Registration *registration, MethodCall call)
{
    // openKeyboard is answered only for the main window; from the keyboard window it falls through
    // to notImplemented.
    if (call.method == QLatin1String("openKeyboard") && !registration->isKeyboard) {
        openKeyboard();
        co_return MethodReply::success();
    }
    if (call.method == QLatin1String("setAlwaysOnTop")) {
        // Both the window level and the pin image follow the UI's request. setOn sends nothing
        // back, so the request does not echo.
        const bool on = boolArgument(call.arguments, QStringLiteral("on"));
        if (registration->window)
            setWindowOnTop(registration->window, on);
        if (registration->pin)
            registration->pin->setOn(on);
        co_return MethodReply::success();
    }
    if (call.method == QLatin1String("activateApp")) {
        // In capture-hidden mode, windows are never raised or activated.
        if (registration->window && !_captureHidden)
            _bringForward(registration->window);
        co_return MethodReply::success();
    }
    co_return MethodReply::notImplemented();
}

void WindowsBridge::openKeyboard()
{
    // The first call builds the window and its engine; later calls only restore and raise the
    // existing window.
    if (!_keyboard) {
        auto window = std::make_unique<KeyboardWindow>();
        std::unique_ptr<UiEngine> engine = startTonoscopeApp({tonoscopeKeyboardWindowArg});
        QMainWindow *raw = window.get();
        installContentArea(*window, keyboardContentMinimum);
        // The root can arrive after the window is shown. The connection has the window as its
        // context, so it ends when the window is destroyed.
        connect(engine.get(), &UiEngine::rootWidgetReady, raw, [raw](QWidget *root) { setContentRoot(*raw, root); });
        registerWindow(*engine, *window, true);
        setHostWindowTitle(raw, *engine, "window.keyboard.title");
        // The File and Settings shortcuts work from the keyboard window as well,
        // and act on the main window's UI, as a global menu bar would.
        raw->addActions(_sharedShortcuts);
        // Sizing before restore gives a first-run size. A saved frame then replaces it; without
        // one, that size is centred on the primary screen.
        resizeToContent(*window, keyboardContentSize);
        auto *autosave = new FrameAutosave(*window, keyboardAutosaveName);
        if (!autosave->restore()) {
            const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect();
            window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(), screen));
        }
        // Only closedByUser tears the window down; hiding it through the toggle keeps the window
        // and its engine alive.
        connect(window.get(), &KeyboardWindow::closedByUser, this, [this, raw] { keyboardWindowClosed(raw); });
        // The bridge now owns the window and the engine, while the registration holds only raw
        // pointers to them.
        _keyboard = OpenKeyboard{std::move(window), std::move(engine)};
        if (!_captureHidden) {
            _bringForward(raw);
        } else {
            // Laid out at its real size like a window on screen, so its screenshot
            // is too, but invisible, untouchable and never made active.
            raw->setWindowOpacity(0.0);
            raw->setWindowFlag(Qt::WindowTransparentForInput, true);
            // Shown anyway so that it lays out, but without taking focus from the main window.
            raw->setAttribute(Qt::WA_ShowWithoutActivating, true);
            raw->show();
        }
        return;
    }
    QMainWindow *window = _keyboard->window.get();
    if (window->isMinimized())
        window->showNormal();
    if (!_captureHidden)
        _bringForward(window);
}

void WindowsBridge::toggleKeyboard()
{
    // The covered state sampled at mouse-down is used once and then cleared. A toggle that comes
    // without a press therefore measures coverage at the time of the toggle.
    const std::optional<bool> coveredAtClick = std::exchange(_coveredAtClick, std::nullopt);
    bool visible = true;
    if (!_keyboard) {
        openKeyboard();
    } else {
        QMainWindow *window = _keyboard->window.get();
        // A hidden or minimised window is brought back, a visible but covered one is raised, and
        // only a visible, uncovered one is hidden. For example, a keyboard window that lay behind
        // the main window at mouse-down is raised, not hidden.
        if (!window->isVisible() || window->isMinimized()) {
            if (window->isMinimized())
                window->showNormal();
            if (!_captureHidden)
                _bringForward(window);
        } else if (coveredAtClick.value_or(isCovered(window))) {
            if (!_captureHidden)
                _bringForward(window);
        } else {
            window->hide();
            visible = false;
        }
    }
    // visible stays true in every branch except hiding, and the main UI hears the result even when
    // nothing changed.
    _notifyMain(QStringLiteral("keyboardVisibility"), QVariantMap{{QStringLiteral("visible"), visible}});
}

bool WindowsBridge::isCovered(QWidget *window) const
{
    return windowIsCovered(window);
}

void WindowsBridge::keyboardWindowClosed(QMainWindow *window)
{
    // Returns at once if the keyboard state was already cleared or belongs to another window.
    if (!_keyboard || _keyboard->window.get() != window)
        return;
    // The state is moved out and cleared first, so any code run during teardown sees no keyboard
    // window.
    OpenKeyboard closing = std::move(*_keyboard);
    _keyboard.reset();
    // Dropping the registration means _retranslate and pinOf no longer see this window.
    _forget(window);
    // The UI engine shuts down first (its screens use its channel), then the
    // window goes once the close event has been handled.
    closing.engine.reset();
    // release hands the window to Qt's deferred deletion, because the window is still inside its
    // own closeEvent.
    closing.window.release()->deleteLater();
    _notifyMain(QStringLiteral("keyboardVisibility"), QVariantMap{{QStringLiteral("visible"), false}});
}

QMainWindow *WindowsBridge::keyboardWindow() const
{
    return _keyboard ? _keyboard->window.get() : nullptr;
}

PinButton *WindowsBridge::pinOf(QWidget *window) const
{
    // A linear search over the registrations; returns null for a window that was never registered
    // or was already forgotten.
    for (const auto &registration : _registrations) {
        if (registration->window == window)
            return registration->pin;
    }
    return nullptr;
}

void WindowsBridge::_installMainButtons(QMainWindow &window, const UiEngine &engine, PinButton *pin)
{
    auto *corner = new QWidget(&window);
    corner->setObjectName(QStringLiteral("titlebar-buttons"));
    auto *layout = new QHBoxLayout(corner);
    // The last button keeps clear of the window's edge, where the frame's resize handle starts.
    layout->setContentsMargins(0, 0, 10, 0);
    layout->setSpacing(4);
    auto *keyboard = new KeyboardButton(corner);
    keyboard->setObjectName(QStringLiteral("titlebar-keyboard"));
    setHostLabels(keyboard, engine, "titlebar.keyboard", "titlebar.keyboard.tooltip");
    auto *settings = new TitlebarButton(HostIcon::settings, corner);
    settings->setObjectName(QStringLiteral("titlebar-settings"));
    setHostLabels(settings, engine, "titlebar.settings", "titlebar.settings.tooltip");
    pin->setParent(corner);
    layout->addWidget(pin);
    layout->addWidget(keyboard);
    layout->addWidget(settings);

    // Judged as the mouse goes down, before the click raises any window.
    connect(keyboard, &KeyboardButton::pressedBeforeRaise, this, [this] {
        QMainWindow *keyboardShown = keyboardWindow();
        // Set to false when the keyboard window is absent, hidden or minimised; toggleKeyboard's
        // other branches handle those cases.
        _coveredAtClick = keyboardShown && keyboardShown->isVisible() && !keyboardShown->isMinimized() &&
                          isCovered(keyboardShown);
    });
    // pressedBeforeRaise fires on mouse-down, before clicked fires on release, so for a
    // left-button click _coveredAtClick is set before toggleKeyboard reads it.
    connect(keyboard, &QToolButton::clicked, this, &WindowsBridge::toggleKeyboard);
    connect(settings, &QToolButton::clicked, this, [this] { _notifyMain(QStringLiteral("openPreferences")); });
    window.menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
}

void WindowsBridge::_installMenus(QMainWindow &window, const UiEngine &engine)
{
    QMenuBar *bar = window.menuBar();
    // There is one main window; a new one (in tests) brings its own actions.
    _sharedShortcuts.clear();
    // The application menu: a macOS build moves these items to its own app menu by their roles.
    QMenu *appMenu = bar->addMenu(QStringLiteral("Tonoscope"));
    QAction *settings = appMenu->addAction(QString());
    setHostText(settings, engine, "menu.settings");
    settings->setObjectName(QStringLiteral("menu-settings"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, [this] { _notifyMain(QStringLiteral("openPreferences")); });
    // Settings and the File actions are collected so that openKeyboard can add them to the
    // keyboard window too; Quit is not collected.
    _sharedShortcuts.append(settings);
    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(QString());
    setHostText(quit, engine, "menu.file.quit");
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Quit closes all windows, and because quitOnLastWindowClosed is set, the program then ends.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    QMenu *file = bar->addMenu(QString());
    setHostTitle(file, engine, "menu.file");
    file->setObjectName(QStringLiteral("menu-file"));
    struct FileEntry {
        const char *titleKey;
        const char *action;
        const char *keys;
    };
    // A null entry stands for a separator. Action names reach the main UI as the "name" of a
    // menuAction notification.
    const FileEntry entries[] = {{"menu.file.open", "openLog", "Ctrl+O"},
                                 {"menu.file.save", "saveLog", "Ctrl+S"},
                                 {"menu.file.csv", "saveCsv", "Ctrl+Shift+S"},
                                 {nullptr, nullptr, nullptr},
                                 {"menu.file.clear", "clear", "Ctrl+K"}};
    for (const FileEntry &entry : entries) {
        if (entry.titleKey == nullptr) {
            file->addSeparator();
            continue;
        }
        QAction *action = file->addAction(QString());
        setHostText(action, engine, entry.titleKey);
        action->setObjectName(QStringLiteral("menu-") + QString::fromLatin1(entry.action));
        action->setShortcut(QKeySequence(QString::fromLatin1(entry.keys)));
        action->setData(QString::fromLatin1(entry.action));
        connect(action, &QAction::triggered, this, [this, action] {
            if (action->data().typeId() == QMetaType::QString)
                _notifyMain(QStringLiteral("menuAction"), QVariantMap{{QStringLiteral("name"), action->data()}});
        });
        _sharedShortcuts.append(action);
    }

    QMenu *help = bar->addMenu(QString());
    setHostTitle(help, engine, "menu.help");
    help->setObjectName(QStringLiteral("menu-help"));
    // tonoscopeHelpLinks uses the same null-title convention for separators.
    for (const auto &[titleKey, address] : tonoscopeHelpLinks()) {
        if (titleKey == nullptr) {
            help->addSeparator();
            continue;
        }
        QAction *action = help->addAction(QString());
        setHostText(action, engine, titleKey);
        action->setData(address);
        connect(action, &QAction::triggered, this, [action] {
            // StrictMode rejects malformed addresses, and those are then ignored rather than
            // opened.
            const QUrl url(action->data().toString(), QUrl::StrictMode);
            if (url.isValid())
                QDesktopServices::openUrl(url);
        });
    }
}

void WindowsBridge::_retranslate(const UiEngine *engine)
{
    for (const auto &registration : _registrations) {
        // Only windows of the engine whose language changed are retranslated, so the main window
        // and the keyboard window can each follow their own engine.
        if (registration->engine == engine && registration->window)
            retranslateHostTexts(registration->window, *engine);
    }
}

void WindowsBridge::_bringForward(QWidget *window)
{
    // The window is shown first, so that raising and activating apply to a mapped window.
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowsBridge::_notifyMain(const QString &method, const QVariant &arguments)
{
    // Until a main window registers, notifications are dropped.
    if (_mainChannel == nullptr)
        return;
    _mainChannel->notify(method, arguments);
}

void WindowsBridge::_forget(QWidget *window)
{
    // Removes every registration of the window; destroying a registration frees its channel and
    // messenger.
    std::erase_if(_registrations, [window](const std::unique_ptr<Registration> &registration) {
        return registration->window == window;
    });
}
