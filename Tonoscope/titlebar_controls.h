#pragma once
// The buttons the host adds to a window's title area. Linux window managers
// own the real title bar, so they sit in the menu bar's corner (main window)
// or in a slim strip at the top (keyboard window).
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class MethodChannel;

// The always-on-top pin of one window.
class PinButton : public QToolButton
{
    Q_OBJECT
public:
    PinButton(MethodChannel &channel, QWidget *window, QWidget *parent = nullptr);
    bool isOn() const { return _on; }
    // Set by the UI library's "setAlwaysOnTop": shows the state without sending anything.
    void setOn(bool on);

private:
    void _tapped();
    void _applyIcon();

    MethodChannel &_channel;
    QPointer<QWidget> _window;
    bool _on = false;
};

// The main window's keyboard button: remembers, as the mouse goes down, whether
// the keyboard window was covered, so the toggle judges the windows as they
// were before the click raised anything.
class KeyboardButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;

signals:
    void pressedBeforeRaise();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// Sets a window's level: on top of other windows or normal.
void setWindowOnTop(QWidget *window, bool on);
