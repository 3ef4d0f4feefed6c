/*
 * Accepts each close and emits closedByUser for whoever tears the window down.
 */
#include "keyboard_window.h"

#include <QCloseEvent>

void KeyboardWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closedByUser();
}
