#pragma once
// The host's one coordinator of windows: for every UI engine it opens the
// window channel and answers the UI's window requests; it creates, shows, hides
// and closes the keyboard window, installs the menus and the title-bar buttons,
// and tells the main window's UI when the keyboard window's visibility changes
// and when the application becomes active.
//
// Threading: the main thread only, like all of the host.
#include "core/channel/binary_messenger.h"
#include "core/channel/method_channel.h"
#include "main.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class PinButton;
class UiEngine;

class WindowsBridge : public QObject
{
    Q_OBJECT
public:
    static WindowsBridge &shared();

    // Whether the command line holds "--capture-hidden": windows never come forward.
    void setCaptureHidden(bool hidden) { _captureHidden = hidden; }

    // Opens the window channel of `engine`, adds the title-bar buttons and, for
    // the main window, the keyboard and settings buttons, the menus and the
    // activation notice.
    void registerWindow(UiEngine &engine, QMainWindow &window, bool isKeyboard);

    void openKeyboard();
    void toggleKeyboard();
    // True when another visible window overlaps `window` by more than 4 × 4 pixels.
    bool isCovered(QWidget *window) const;
    // The keyboard window's close button: the window goes, its UI engine shuts down.
    void keyboardWindowClosed(QMainWindow *window);

    QMainWindow *keyboardWindow() const;
    PinButton *pinOf(QWidget *window) const;

private:
    struct Registration {
        QPointer<QMainWindow> window;
        QPointer<UiEngine> engine;
        std::unique_ptr<BinaryMessenger> messenger;
        std::unique_ptr<MethodChannel> channel;
        QPointer<PinButton> pin;
        bool isKeyboard = false;
    };
    struct OpenKeyboard {
        std::unique_ptr<QMainWindow> window;
        std::unique_ptr<UiEngine> engine;
    };

    WindowsBridge() = default;
    QCoro::Task<MethodReply> _handle(Registration *registration, MethodCall call);
    void _installMenus(QMainWindow &window, const UiEngine &engine);
    void _installMainButtons(QMainWindow &window, const UiEngine &engine, PinButton *pin);
    void _retranslate(const UiEngine *engine);
    void _bringForward(QWidget *window);
    void _notifyMain(const QString &method, const QVariant &arguments = {});
    void _forget(QWidget *window);

    std::vector<std::unique_ptr<Registration>> _registrations;
    std::optional<OpenKeyboard> _keyboard;
    MethodChannel *_mainChannel = nullptr;
    bool _activationObserved = false;
    std::optional<bool> _coveredAtClick;
    // The main window's Settings and File actions, shared with the keyboard window.
    QList<QAction *> _sharedShortcuts;
    bool _captureHidden = false;
};
