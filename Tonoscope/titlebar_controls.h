#pragma once
// The buttons the host adds to a window's title area. Linux window managers
// own the real title bar, so they sit in the menu bar's corner (main window)
// or in a slim strip at the top (keyboard window).
#include "main.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class MethodChannel;
class UiEngine;

// A title-bar button: an image only, drawn in the colour the theme gives icon
// buttons, and drawn again whenever the theme changes.
class TitlebarButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int minimumTarget = 28;

    TitlebarButton(HostIcon icon, QWidget *parent = nullptr);
    void setHostIcon(HostIcon icon);
    HostIcon hostIcon() const { return _icon; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void _applyIcon();

    HostIcon _icon;
};

// The always-on-top pin of one window.
class PinButton : public TitlebarButton
{
    Q_OBJECT
public:
    PinButton(MethodChannel &channel, UiEngine &engine, QWidget *window, QWidget *parent = nullptr);
    bool isOn() const { return _on; }
    // Set by the UI library's "setAlwaysOnTop": shows the state without sending anything.
    void setOn(bool on);
    // The state's image description in the window's language.
    void retranslate();

private:
    void _tapped();
    void _applyState();

    MethodChannel &_channel;
    QPointer<UiEngine> _engine;
    QPointer<QWidget> _window;
    bool _on = false;
};

// The main window's keyboard button: remembers, as the mouse goes down, whether
// the keyboard window was covered, so the toggle judges the windows as they
// were before the click raised anything.
class KeyboardButton : public TitlebarButton
{
    Q_OBJECT
public:
    explicit KeyboardButton(QWidget *parent = nullptr) : TitlebarButton(HostIcon::keyboard, parent) {}

signals:
    void pressedBeforeRaise();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// Sets a window's level: on top of other windows or normal.
void setWindowOnTop(QWidget *window, bool on);
